#pragma once
// The application object: reads the startup settings, owns the mixer and the
// script host, and runs one script step per frame.
#include <functional>
#include <memory>
#include <string>

#include "app/frame_governor.h"
#include "app/game_source.h"
#include "app/session.h"
#include "app/startup_settings.h"
#include "audio/audio_output.h"
#include "audio/sound_system.h"
#include "base/version.h"
#include "script/script_host.h"
#include "shell/game.h"

namespace zub {

class App : public Game {
 public:
  // `audio` is the mixer's output; without one the game runs silent.
  explicit App(Shell& shell, std::unique_ptr<AudioOutput> audio = nullptr);
  ~App() override;

  // The game that a reload reads again; without one, a reload reads zub.dat
  // and zub.ini of the game directory again.
  void SetGameSource(GameSource* game) { game_ = game; }
  // Records or replays the session; set before Main.
  void SetSession(Session* session) { session_ = session; }
  // Where the player's own notices go (a reload done, or why it failed).
  void SetNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

  ScriptHost* Host() { return host_.get(); }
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
  void OnReload() override;
  void OnEventTaken(const ShellEvent& event) override;

 private:
  void CreateHost(Display& display);
  // Reads zub.ini's startup settings, (re)starts the mixer with them and
  // writes the file back, as every start does.
  void ReadSettings(bool atStart);
  void Notice(const std::string& text) {
    if (notice_) notice_(text);
  }

  SoundSystem sound_;
  StartupSettings settings_;
  FrameGovernor governor_;
  std::unique_ptr<ScriptHost> host_;
  WindowPreferences windowPreferences_;
  bool firstFrame_ = true;
  bool hostCreated_ = false;
  GameSource* game_ = nullptr;
  Session* session_ = nullptr;
  std::function<void(const std::string&)> notice_;
};

}  // namespace zub
