#include "app/app.h"

#include <algorithm>
#include <new>

#include "base/log.h"
#include "lib/registry.h"
#include "platform/files.h"
#include "shell/frame_profile.h"
#include "shell/overlay.h"

namespace zub {

App::App(Shell& shell, std::unique_ptr<AudioOutput> audio, AppOptions options)
    : loop_(shell, *this),
      game_(options.game ? std::move(options.game) : std::make_unique<GameContext>(ExecutableDirectory())),
      gameClock_(shell.GetClock()),
      governor_(gameClock_),
      options_(std::move(options)) {
  fastForwardMax_ = std::max<uint32_t>(2, options_.fastForwardMax);
  loop_.title = kTitle;
  if (!options_.gameName.empty()) loop_.title += " - " + options_.gameName;
  sound_.SetOutput(std::move(audio));
  shell.SetGameFiles(&game_->Files());
  if (!HasGame()) {
    // Nothing is read or written where there is no game (the context
    // writes nothing): not in the game directory, not in a saves folder.
    status_ = kExitNoGame;
    ShowNoGame();
    return;
  }
  ReadSettings();
  loop_.orientation = settings_.orientation;
  shell.SetWindowPreferences(windowPreferences_);
  firstFrame_ = true;
}

void App::ShowNoGame(bool afterReload) {
  if (!options_.overlay || !options_.showNoGame) return;
  std::vector<std::string> lines;
  if (!HasGame()) {
    lines = {kTitle, "", "no game to play", "", "game: " + game_->Source().shown, game_->Source().reason, ""};
    if (afterReload) lines.insert(lines.end(), {"fix the game and press F5", ""});
    lines.insert(lines.end(), options_.noGameHelp.begin(), options_.noGameHelp.end());
  }
  options_.overlay->ShowNoGame(std::move(lines));
}

void App::ReadSettings() {
  std::unique_ptr<SettingsFile> startup = OpenStartupSettings(game_->Files());
  const StartupSettings before = settings_;
  settings_ = ReadStartupSettings(*startup);
  if (!settingsRead_) windowPreferences_ = ReadWindowPreferences(*startup);  // a reload keeps the window
  const bool soundChanged = before.frequency != settings_.frequency || before.bits != settings_.bits ||
                            before.stereo != settings_.stereo || before.musicChannels != settings_.musicChannels ||
                            before.effectChannels != settings_.effectChannels;
  if (settingsRead_ && soundChanged) sound_.Shutdown();
  if (!sound_.Initialised())
    sound_.Init(settings_.frequency, settings_.bits, settings_.stereo, settings_.musicChannels,
                settings_.effectChannels);
  startup->Close();  // zub.ini is written back at every start
  settingsRead_ = true;
}

App::~App() {
  RemoveMenuEntries();
  loop_.GetShell().SetGameFiles(nullptr);
  sound_.Shutdown();
  if (!settingsRead_) return;
  // The window's zoom and full-screen state persist when the user changed
  // them; memory that ran out (this may run while that unwinds) loses them.
  try {
    const WindowPreferences now = loop_.GetShell().GetWindowPreferences();
    if (now.scale != windowPreferences_.scale || now.fullscreen != windowPreferences_.fullscreen)
      SaveWindowPreferences(game_->Files(), now);
  } catch (const std::bad_alloc&) {
  }
}

bool App::Started() {
  NoteMenuEntries();
  if (HasGame()) AddSlotEntries();
  governor_.Setup(settings_.frameRate);
  Emit(MessageKind::kLogged, "FIXING FPS: %d", settings_.frameRate);
  AddTimeMenuEntries();
  ArmRewind(options_.rewind, options_.rewindAsked);
  // A state to load: checked as a file first, so that a state that is
  // refused there leaves the start as it always is. The host is made now, so
  // that the events before the state's next frame reach it.
  if (!options_.loadStateFile.empty() && HasGame()) {
    if (const auto state = ReadStateFile(options_.loadStateFile); state && loop_.GetDisplay()) {
      hostCreated_ = true;
      CreateHost(*loop_.GetDisplay());
      if (host_) PutBackState(options_.loadStateFile, *state);
    }
  }
  return true;
}

void App::CreateHost(Display& display) {
  HostInputs inputs;
  inputs.transparentColor = settings_.transparentColor;
  inputs.display = &display;
  inputs.sound = &sound_;
  inputs.keys = &loop_.Keys();
  inputs.ignoredIncludes = &settings_.ignoredIncludes;
  inputs.bindings = Bindings();
  inputs.clock = &gameClock_;
  inputs.measuredRate = [this] { return governor_.MeasuredRate(); };
  inputs.memoryLimit = options_.memoryLimit;
  inputs.outside = options_.session;
  inputs.game = game_.get();
  inputs.watchdog.limitMs = options_.stepLimitMs;
  if (options_.askShell) {
    inputs.watchdog.overdue = [this](const std::string& position, uint64_t) { return Overdue(position); };
  } else {
    inputs.watchdog.stopMessage = FormatText("stopped: the script ran longer than %u ms", options_.stepLimitMs);
  }
  host_ = std::make_unique<ScriptHost>(inputs);
  if (!host_->Ready()) {
    host_.reset();  // frames go on without a script
    return;
  }
  host_->LoadMainScript();
  if (host_->MainScriptFailed()) status_ = CombineExitStatus(status_, kExitNoGame);
}

bool App::Overdue(const std::string& position) {
  if (options_.overlay) options_.overlay->SetNotResponding(position);
  return loop_.GetShell().StopRequestedWhileBusy();
}

std::string App::StoppedAt() const {
  return stoppedAt_;
}

void App::AfterScript() {
  if (!host_) return;
  if (options_.overlay) options_.overlay->SetNotResponding("");
  if (host_->MainScriptFailed()) status_ = CombineExitStatus(status_, kExitNoGame);
  if (!host_->WatchdogStopped()) return;
  status_ = CombineExitStatus(status_, kExitWatchdog);
  stoppedAt_ = host_->GetWatchdog()->StoppedAt();
  if (!options_.keepWindowWhenStopped) {
    loop_.Shutdown();
    return;
  }
  // The stopped game's onquit is not run; the window stays with its last
  // picture and the panel.
  host_.reset();
  if (options_.overlay)
    options_.overlay->ReportError("the game was stopped at " + stoppedAt_ + ": fix it and press F5", {});
}

void App::Frame() {
  Display* display = loop_.GetDisplay();
  if (!display) return;
  if (!HasGame()) {
    const Instant start = StartFrame(*display, true);
    display->Clear(0);  // the no-game screen lies over black
    governor_.Wait();
    PresentAndRecord(*display, start, std::chrono::steady_clock::now());
    return;
  }
  // The host is made lazily, in the first frame rather than at start-up, as
  // the handheld player does: the window and display exist by then, and the
  // events that arrive before it find no host and are dropped.
  if (!hostCreated_) {
    hostCreated_ = true;
    CreateHost(*display);
  }
  if (TimeControlled())
    ControlledFrame(*display);
  else
    GameFrame(*display, true);
}

bool App::GameFrame(Display& display, bool show, std::optional<uint32_t> showAt) {
  const Instant start = StartFrame(display, show);
  DeliverHeldInput();
  if (host_ && !host_->QuitRequested()) {
    // The first frame only clears to the background colour; the main chunk
    // runs at the start of the second. Games count their frames from this
    // handheld behaviour, so it is kept.
    if (firstFrame_) {
      display.Clear(settings_.backgroundColor);
      firstFrame_ = false;
    } else {
      host_->Step(display);
      AfterScript();
      if (!host_) return false;  // stopped by the watchdog
    }
  }
  const Instant stepped = std::chrono::steady_clock::now();
  // A held clock goes to the next frame's time at once (the governor of a
  // display-paced loop does not wait on it).
  if (gameClock_.Held()) gameClock_.SleepUntilMs(governor_.NextFrameTime());
  governor_.Wait();
  if (showAt) gameClock_.Shell().SleepUntilMs(*showAt);
  PresentAndRecord(display, start, stepped, show);
  if (host_ && host_->QuitRequested()) {
    loop_.Shutdown();
    return false;
  }
  return true;
}

App::Instant App::StartFrame(Display& display, bool show) {
  display.BeginFrame();
  const Instant start = std::chrono::steady_clock::now();
  const bool profiling = show && options_.profile && options_.profile->Enabled();
  display.SetTiming(profiling);
  if (profiling) display.TakeStats();  // what was drawn outside the frame is not its own
  return start;
}

void App::PresentAndRecord(Display& display, Instant start, Instant stepped, bool show) {
  const Instant presenting = std::chrono::steady_clock::now();
  ++framesShown_;  // counting the frame being shown
  if (show) loop_.Present();
  FrameDone(display);
  if (!show || !options_.profile || !options_.profile->Enabled()) return;
  auto ms = [](Instant from, Instant to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
  const Rasterizer::Stats drawn = display.TakeStats();
  FrameSample sample;
  sample.frame = framesShown_;
  sample.periodMs = governor_.Period();
  sample.drawMs = static_cast<double>(drawn.nanoseconds) / 1e6;
  sample.scriptMs = std::max(0.0, ms(start, stepped) - sample.drawMs);
  sample.presentMs = ms(presenting, std::chrono::steady_clock::now());
  sample.drawCalls = drawn.calls;
  sample.pixels = drawn.pixels;
  if (host_) {
    sample.luaBytes = host_->Memory().Used();
    sample.luaBudget = host_->Memory().Limit();
  }
  const SoundSystem::Load load = sound_.TakeLoad();
  const double soundNs = static_cast<double>(load.frames) * 1e9 / std::max<uint32_t>(1, sound_.Format().frequency);
  sample.mixerLoad = soundNs > 0 ? static_cast<double>(load.nanoseconds) / soundNs : 0;
  options_.profile->Add(sample);
}

void App::Ended() {
  if (host_ && options_.ended && loop_.GetDisplay()) options_.ended(loop_.GetDisplay()->BackBuffer());
  EndGame();
}

void App::EndGame() {
  if (!host_) return;
  host_->CallOnQuit();
  host_.reset();
}

void App::Event(const ShellEvent& event) {
  if (event.kind == ShellEvent::kToggleMute) {
    sound_.SetMuted(!sound_.Muted());
    return;
  }
  if (event.kind == ShellEvent::kPlayerAction) {
    PlayerAction(event);
    return;
  }
  if (HoldInput(event)) return;
  if (options_.session) options_.session->EventTaken(event);
  switch (event.kind) {
    case ShellEvent::kReload: Reload(); return;
    case ShellEvent::kClose: return;  // the loop ends the game
    case ShellEvent::kDeactivate:
      LetGoOfHeldControls();
      sound_.PauseOutput();
      break;
    case ShellEvent::kActivate: sound_.ResumeOutput(); break;
    default: break;
  }
  if (host_) host_->Deliver(event);
  AfterScript();
}

// Ends the game as at a normal end and starts it again as at launch: the
// archive (or the folder) and zub.ini are read again and the first frame is
// cleared. The window and its zoom stay. A game that can no longer be read
// shows the no-game screen, saying why, until the next reload.
void App::Reload() {
  EndGame();
  // The old run's errors end with it: its repeat counts are told before
  // "reloaded", and the panel is gone until a new error comes.
  if (options_.newRun) options_.newRun();
  if (options_.overlay) options_.overlay->ClearErrors();
  sound_.StopAllEffects();
  sound_.StopAllMusic();
  ArmRewind(static_cast<bool>(rewind_), rewindChosen_);  // the states of the run that ends go
  heldInput_.clear();
  std::unique_ptr<GameContext> next = options_.loader ? options_.loader->Load()
                                                      : std::make_unique<GameContext>(game_->Source(), game_->Files().SavesFolder());
  // The scripts' random numbers go on from where they were, as in one run.
  next->Random() = game_->Random();
  game_ = std::move(next);
  loop_.GetShell().SetGameFiles(&game_->Files());
  status_ = kExitFinished;
  ShowNoGame(true);
  if (!HasGame()) {
    status_ = kExitNoGame;
    Emit(MessageKind::kNotice, "reload failed: %s", game_->Source().reason.c_str());
    return;
  }
  const bool firstGame = !settingsRead_;
  ReadSettings();
  if (firstGame) windowPreferences_ = loop_.GetShell().GetWindowPreferences();  // the window is open already
  if (settings_.orientation != loop_.orientation) Emit(MessageKind::kNotice, "the orientation of zub.ini takes effect at the next start");
  governor_.Setup(settings_.frameRate);
  Emit(MessageKind::kLogged, "FIXING FPS: %d", settings_.frameRate);
  firstFrame_ = true;
  hostCreated_ = false;
  // No folder named: the page's is an internal one, and each player plays one game.
  Emit(MessageKind::kNotice, "reloaded");
  for (const std::string& note : game_->Source().notes) Emit(MessageKind::kNotice, "%s", note.c_str());
}

}  // namespace zub
