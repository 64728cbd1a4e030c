#pragma once
// The audio mixer. Until it has an output it refuses to start, and games run
// silent.
#include <cstdint>

namespace zub {

class SoundSystem {
 public:
  SoundSystem() = default;
  virtual ~SoundSystem() { Shutdown(); }
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // 0 on success, negative when the mixer cannot start.
  int Init(uint32_t frequency, uint32_t bits, bool stereo, uint32_t musicChannels,
           uint32_t effectChannels);
  void Shutdown();
  bool Initialised() const { return initialised_; }

  void PauseOutput();
  void ResumeOutput();
  void StopAllEffects();
  void StopAllMusic();

 private:
  bool initialised_ = false;
};

}  // namespace zub
