#pragma once
// Where the mixer's samples go. The desktop player opens the sound device
// (backends/sdl), the browser a Web Audio context (backends/web); the headless
// runner and the tests use the offline output (backends/headless), which
// opens nothing and lets the owner render on its own thread.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zub {

struct AudioFormat {
  uint32_t frequency = 44100;  // frames per second
  uint32_t bits = 16;          // 8 (unsigned) or 16 (signed, native order)
  uint32_t channels = 2;       // 1 or 2, interleaved

  size_t BytesPerFrame() const { return static_cast<size_t>(bits / 8) * channels; }
};

class AudioOutput {
 public:
  // Fills `frames` frames at `bytes`; runs on the output's own thread.
  using Source = std::function<void(uint8_t* bytes, size_t frames)>;

  virtual ~AudioOutput() = default;
  // Opens the output for exactly `format`, paused. False when there is none.
  virtual bool Open(const AudioFormat& format, Source source) = 0;
  // Stops the output; when it returns the source is no longer called.
  virtual void Close() = 0;
  virtual void SetPaused(bool paused) = 0;
};

}  // namespace zub
