#pragma once
// The application object: reads the startup settings, owns the mixer and the
// script host, and runs one script step per frame.
#include <memory>
#include <string>

#include "app/frame_governor.h"
#include "app/startup_settings.h"
#include "platform/audio_output.h"
#include "platform/game.h"
#include "platform/sound_system.h"
#include "script/script_host.h"

namespace zub {

constexpr const char* kTitle = "ZUB 0.2462";

class App : public Game {
 public:
  // `audio` is the mixer's output; without one the game runs silent.
  explicit App(Shell& shell, std::unique_ptr<AudioOutput> audio = nullptr);
  ~App() override;

  ScriptHost* Host() { return host_.get(); }
  // The interpreter's memory budget in bytes (before the first frame).
  void SetMemoryLimit(size_t bytes) { memoryLimit_ = bytes; }
  SoundSystem& Sound() { return sound_; }
  const StartupSettings& Settings() const { return settings_; }
  uint16_t FramePeriodMs() const { return governor_.Period(); }

 protected:
  void OnFocusLost() override;
  void OnFocusGained() override;
  bool OnInit() override;
  void OnEnd() override;
  void OnFrame() override;
  void OnKeyPressed(int32_t code) override;
  void OnKeyReleased(int32_t code) override;
  void OnPenDown(int32_t x, int32_t y) override;
  void OnPenMove(int32_t x, int32_t y) override;
  void OnPenUp(int32_t x, int32_t y) override;

 private:
  void CreateHost(Display& display);

  SoundSystem sound_;
  StartupSettings settings_;
  FrameGovernor governor_;
  std::unique_ptr<ScriptHost> host_;
  WindowPreferences windowPreferences_;
  bool firstFrame_ = true;
  bool hostCreated_ = false;
  size_t memoryLimit_ = MemoryBudget::kDefaultLimit;
};

}  // namespace zub
