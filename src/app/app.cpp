#include "app/app.h"

#include <new>

#include "platform/log.h"

namespace zub {

App::App(Shell& shell, std::unique_ptr<AudioOutput> audio) : Game(shell), governor_(shell.GetClock()) {
  sound_.SetOutput(std::move(audio));
  std::unique_ptr<SettingsFile> startup = OpenStartupSettings();
  title_ = kTitle;
  settings_ = ReadStartupSettings(*startup);
  orientation_ = settings_.orientation;
  windowPreferences_ = ReadWindowPreferences(*startup);
  shell.SetWindowPreferences(windowPreferences_);
  sound_.Init(settings_.frequency, settings_.bits, settings_.stereo, settings_.musicChannels,
              settings_.effectChannels);
  startup->Close();  // zub.ini is written back at every start
  startup.reset();
  firstFrame_ = true;
}

App::~App() {
  sound_.Shutdown();
  // The window's zoom and full-screen state persist when the user changed
  // them; memory that ran out (this may run while that unwinds) loses them.
  try {
    const WindowPreferences now = GetShell().GetWindowPreferences();
    if (now.scale != windowPreferences_.scale || now.fullscreen != windowPreferences_.fullscreen)
      SaveWindowPreferences(now);
  } catch (const std::bad_alloc&) {
  }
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
  inputs.clock = &GetClock();
  inputs.measuredRate = [this] { return governor_.MeasuredRate(); };
  inputs.memoryLimit = memoryLimit_;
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
  if (!hostCreated_) {
    hostCreated_ = true;
    CreateHost(*display);
  }
  if (host_ && !host_->QuitRequested()) {
    if (firstFrame_) {
      display->Clear(settings_.backgroundColor);
      firstFrame_ = false;
    } else {
      host_->Step(*display);
    }
  }
  governor_.Wait();
  Present();
  if (host_ && host_->QuitRequested()) Shutdown();
}

void App::OnEnd() {
  if (!host_) return;
  host_->CallOnQuit();
  host_.reset();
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
