#include "app/app.h"

#include "base/log.h"
#include "lib/registry.h"
#include "platform/files.h"

namespace zub {

App::App(Shell& shell, std::unique_ptr<AudioOutput> audio) : Game(shell), governor_(shell.GetClock()) {
  sound_.SetOutput(std::move(audio));
  title_ = kTitle;
  ReadSettings(true);
  orientation_ = settings_.orientation;
  shell.SetWindowPreferences(windowPreferences_);
  firstFrame_ = true;
}

void App::ReadSettings(bool atStart) {
  std::unique_ptr<SettingsFile> startup = OpenStartupSettings();
  const StartupSettings before = settings_;
  const bool restart = !atStart && sound_.Initialised();
  settings_ = ReadStartupSettings(*startup);
  if (atStart) windowPreferences_ = ReadWindowPreferences(*startup);  // the window stays as it is on a reload
  const bool soundChanged = before.frequency != settings_.frequency || before.bits != settings_.bits ||
                            before.stereo != settings_.stereo || before.musicChannels != settings_.musicChannels ||
                            before.effectChannels != settings_.effectChannels;
  if (restart && soundChanged) sound_.Shutdown();
  if (!sound_.Initialised())
    sound_.Init(settings_.frequency, settings_.bits, settings_.stereo, settings_.musicChannels,
                settings_.effectChannels);
  startup->Close();  // zub.ini is written back at every start
}

App::~App() {
  sound_.Shutdown();
  // The window's zoom and full-screen state persist when the user changed them.
  const WindowPreferences now = GetShell().GetWindowPreferences();
  if (now.scale != windowPreferences_.scale || now.fullscreen != windowPreferences_.fullscreen)
    SaveWindowPreferences(now);
}

bool App::OnInit() {
  governor_.Setup(settings_.frameRate);
  SystemLog("FIXING FPS: %d", settings_.frameRate);
  return true;
}

void App::CreateHost(Display& display) {
  HostInputs inputs;
  inputs.transparentColor = settings_.transparentColor;
  inputs.display = &display;
  inputs.sound = &sound_;
  inputs.keys = &Keys();
  inputs.ignoredIncludes = &settings_.ignoredIncludes;
  inputs.functions = Registry();
  inputs.clock = &GetClock();
  inputs.measuredRate = [this] { return governor_.MeasuredRate(); };
  inputs.outside = session_;
  host_ = std::make_unique<ScriptHost>(inputs);
  if (!host_->Ready()) {
    host_.reset();  // frames go on without a script
    return;
  }
  host_->LoadMainScript();
}

void App::OnFrame() {
  Display* display = GetDisplay();
  if (!display) return;
  display->BeginFrame();
  // The host is made lazily, in the first frame rather than at start-up, as
  // the handheld player does: the window and display exist by then, and the
  // events that arrive before it find no host and are dropped.
  if (!hostCreated_) {
    hostCreated_ = true;
    CreateHost(*display);
  }
  if (host_ && !host_->QuitRequested()) {
    // The first frame only clears to the background colour; the main chunk
    // runs at the start of the second. Games count their frames from this
    // handheld behaviour, so it is kept.
    if (firstFrame_) {
      display->Clear(settings_.backgroundColor);
      firstFrame_ = false;
    } else {
      host_->Step(*display);
    }
  }
  governor_.Wait();
  Present();
  if (session_) session_->FrameShown();
  if (host_ && host_->QuitRequested()) Shutdown();
}

void App::OnEnd() {
  if (!host_) return;
  host_->CallOnQuit();
  host_.reset();
}

void App::OnEventTaken(const ShellEvent& event) {
  if (session_) session_->EventTaken(event);
}

// Ends the game as at a normal end and starts it again as at launch: the
// archive (or the folder) and zub.ini are read again, the first frame is
// cleared. The window and its zoom stay.
void App::OnReload() {
  OnEnd();
  sound_.StopAllEffects();
  sound_.StopAllMusic();
  std::string why;
  const bool loaded = !game_ || game_->Load(&why);
  const int orientation = settings_.orientation;
  ReadSettings(false);
  if (settings_.orientation != orientation)
    Notice("the orientation of zub.ini takes effect at the next start");
  governor_.Setup(settings_.frameRate);
  SystemLog("FIXING FPS: %d", settings_.frameRate);
  firstFrame_ = true;
  // A game that cannot be read is not started: the frames stay empty until
  // the next reload.
  hostCreated_ = !loaded;
  Notice(loaded ? "reloaded " + GameDirectory() : "reload failed: " + why);
}

void App::OnFocusLost() {
  sound_.PauseOutput();
  if (host_) host_->FocusLost();
}

void App::OnFocusGained() {
  sound_.ResumeOutput();
  if (host_) host_->FocusGained();
}

void App::OnKeyPressed(int32_t code) {
  if (host_) host_->KeyPressed(code);
}

void App::OnKeyReleased(int32_t code) {
  if (host_) host_->KeyReleased(code);
}

void App::OnPenDown(int32_t x, int32_t y) {
  if (host_) host_->PenDown(x, y);
}

void App::OnPenMove(int32_t x, int32_t y) {
  if (host_) host_->PenMove(x, y);
}

void App::OnPenUp(int32_t x, int32_t y) {
  if (host_) host_->PenUp(x, y);
}

}  // namespace zub
