#pragma once
// What scripts learn of the world outside the game: the clock, the measured
// frame rate, the date and the memory status. The bindings ask the machine
// and pass its answer through here, so that a session can be recorded and
// replayed; without one, the machine's answer is the script's.
#include <cstdint>
#include <string>

namespace zub {

class OutsideWorld {
 public:
  virtual ~OutsideWorld() = default;
  // Each takes the machine's value and returns the one the script receives.
  virtual uint32_t Clock(uint32_t live) = 0;
  virtual uint32_t FramesPerSecond(uint32_t live) = 0;
  virtual std::string Date(std::string live) = 0;
  virtual uint32_t Memory(int32_t index, uint32_t live) = 0;
};

}  // namespace zub
