/*
 * Runs the desktop program: a loop that goes between the library and games in one window. Run
 * takes the next path from its argument, from a dropped game or from the library's choice, and
 * Play prepares and runs that game and returns its exit status. The window, overlay and player
 * keys outlive each game, so Library and Play reset what the one before left on them. Handlers set
 * up once read gameId_ and gameName_ when they are called and so follow the game being played.
 */
#include "desktop/desktop_player.h"

#include <cstdio>

#include "app/app.h"
#include "base/log.h"
#include "base/version.h"
#include "desktop/library_screen.h"
#include "graphics/png_writer.h"
#include "graphics/surface.h"
#include "input/key_codes.h"
#include "platform/directory_watch.h"
#include "platform/files.h"
#include "platform/player_folders.h"
#include "platform/single_instance.h"
#include "platform/stop_signals.h"
#include "programs/entry_support.h"
#include "programs/play_setup.h"
#include "programs/program_text.h"
#include "session/scripted_shell.h"
#include "shell/save_reload.h"
#include "storage/game_source.h"

namespace zub {

// router_ and library_ are built from options_, since the parameter has been moved from by then;
// options_ must therefore be declared before them.
DesktopPlayer::DesktopPlayer(DesktopWindow& window, DesktopOptions options)
    : window_(window), options_(std::move(options)), router_(options_.messages), library_(options_.places) {
  if (!options_.now) options_.now = WallClockSeconds;
  settings_.Load(SettingsPath());
}

void DesktopPlayer::Say(const std::string& text) const { std::fprintf(stderr, "zub: %s\n", text.c_str()); }

// To be called once, after libraryMode_ is set: a second call would insert the menu entries again.
void DesktopPlayer::SetUpWindow() {
  window_.SetOverlay(&overlay_);
  window_.SetControllerMappings(options_.configFolder + "gamecontrollerdb.txt");
  window_.SetDropHandler([this](const std::string& path) {
    const GameSource dropped = ProbeGame(GameDirectoryArgument(path));
    if (!dropped.Playable()) {
      Emit(MessageKind::kNotice, "not a game: %s", dropped.reason.c_str());
      return false;
    }
    // Only remembered here; Run opens it after the current game or library has ended. A refused
    // path leaves dropped_ as it was.
    dropped_ = path;
    return true;
  });
  window_.SetScreenshotHandler([this](const Surface& frame, const std::string&) { ScreenshotSaved(frame); });

  PlayerKeys& keys = window_.Keys();
  keys.AddFeature(PlayerAction::kControls, "Controls", [this, &keys](std::vector<ShellEvent>& out) {
    // F9 over the controls screen does not open another.
    if (keys.Menu().Shown() && keys.Menu().Current().title.starts_with("controls for")) return;
    // Each opening makes a new screen, which reads the controls file again and takes the game of
    // the moment. The assignment destroys the screen before it, so the check above must refuse
    // while that one's page is showing.
    controls_ = std::make_unique<ControlsScreen>(
        keys.Menu(), ControlsScreen::Options{ControlsPath(), gameId_, gameName_,
                                             [this](const Controls& controls) { window_.SetControls(controls); }});
    controls_->Open();
    keys.OpenMenu(out);
  });
  std::vector<PauseMenu::Entry>& entries = keys.Menu().Main().entries;
  // Beside Screenshot: at what size F12 saves.
  PauseMenu::Entry scale{"Screenshots", "", [this](std::vector<ShellEvent>&) {
                           settings_.screenshotsAtWindowScale = !settings_.screenshotsAtWindowScale;
                           int error = 0;
                           // The new setting holds for this run even when it cannot be saved.
                           if (!settings_.Save(SettingsPath(), &error))
                             Emit(MessageKind::kNotice, "the screenshot size is not kept: %s: %s",
                                  SettingsPath().c_str(), FileErrorText(error).c_str());
                         }};
  // A function and not a fixed text, so that the label can follow the setting.
  scale.currentLabel = [this] {
    return std::string(settings_.screenshotsAtWindowScale ? "Screenshots: 1x and window size" : "Screenshots: 1x");
  };
  // Without a Screenshot entry the new one goes before the last, so the menu must not be empty.
  // The insertion may move the entries, and the iterators are not used after it.
  auto at = entries.end() - 1;
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->label == "Screenshot") at = it + 1;
  entries.insert(at, std::move(scale));
  if (libraryMode_)
    entries.insert(entries.end() - 1, {"Library", "", [this](std::vector<ShellEvent>& out) {
                                         // Tells Run that this close leads to the library and does
                                         // not end the program.
                                         toLibrary_ = true;
                                         out.push_back(ShellEvent{ShellEvent::kClose});
                                       }});
}

void DesktopPlayer::ScreenshotSaved(const Surface& frame) {
  if (gameId_.empty()) return;
  // Keeps the game's last frame from replacing this picture as the thumbnail when the play ends.
  screenshotThisPlay_ = true;
  KeepThumbnail(frame);
  if (!settings_.screenshotsAtWindowScale) return;
  const int zoom = window_.WindowZoom();
  // The parts are joined as they stand, so the data folder must end in a slash: "/d/" and the id
  // g1 give "/d/screenshots/g1/". Without a data folder the name stays empty, and the first check
  // below stops before a directory is made.
  const std::string folder = options_.places.dataFolder.empty()
                                 ? std::string()
                                 : options_.places.dataFolder + "screenshots/" + gameId_ + "/";
  int error = 0;
  std::string cause;
  const auto zoomed = ZoomedCopy(frame, zoom);
  if (folder.empty() || !MakeDirectories(folder, 0755, &error)) {
    Emit(MessageKind::kNotice, "cannot save the zoomed screenshot in %s: %s", folder.c_str(),
         FileErrorText(error).c_str());
  } else if (!zoomed) {
    Emit(MessageKind::kNotice, "no zoomed screenshot: %dx is too large", zoom);
  } else if (const auto path = window_.SaveScreenshotIn(*zoomed, folder, &cause)) {
    Emit(MessageKind::kNotice, "zoomed screenshot (%dx) saved: %s", zoom, path->c_str());
  } else {
    Emit(MessageKind::kNotice, "cannot save the zoomed screenshot in %s: %s", folder.c_str(), cause.c_str());
  }
}

// A thumbnail is an extra: with no path for it or no PNG bytes nothing is written, and the result
// of the write is not looked at.
void DesktopPlayer::KeepThumbnail(const Surface& frame) {
  const std::string path = library_.ThumbnailPath(gameId_);
  if (path.empty()) return;
  const std::vector<uint8_t> png = PngBytes(frame);
  if (!png.empty()) WritePlayerFile(path, std::string(png.begin(), png.end()));
}

int DesktopPlayer::Run(std::optional<std::string> game) {
  // Before anything is said: whoever reads the first line may close the
  // player at once, and a signal before this would end it unhandled.
  InstallStopSignals();
  IgnoreFileSizeSignal();
  // Decided once: a game dropped later does not change whether the program returns to the library.
  libraryMode_ = !game;
  std::string problem;
  if (!router_.Open(&problem)) {
    Say(problem);
    return kExitUsage;
  }
  // The overlay first: the notices from here on are toasts in the window too.
  router_.SetOverlay(&overlay_, nullptr);
  overlay_.SetProfile(&profile_);
  router_.Install();
  SetUpWindow();
  library_.Load();

  int status = kExitFinished;
  std::optional<std::string> next = std::move(game);
  for (;;) {
    if (!next) {
      if (!libraryMode_) break;
      next = Library();
      if (!next) break;
    }
    const std::string path = *next;
    next.reset();
    status = Play(path);
    // Taken even when a dropped game comes next, so that the request does not carry over to it.
    const bool closed = window_.TakeCloseAsked();
    if (dropped_) {
      next = std::move(dropped_);
      // A moved-from optional still counts as holding a value; without the reset the next pass
      // would take it for another drop.
      dropped_.reset();
      continue;
    }
    // In library mode a game that ended by itself leads back to the library, while closing its
    // window ends the program, unless the Library entry did the closing. Running out of memory
    // ends the program either way.
    if (libraryMode_ && (toLibrary_ || !closed) && status != kExitOutOfMemory) {
      toLibrary_ = false;
      continue;
    }
    break;
  }
  router_.SetOverlay(nullptr, nullptr);
  router_.Finish();
  MessageRouter::Uninstall();
  // In library mode the program reports success whatever the last game's status was, running out
  // of memory excepted. Otherwise the last game's status is the program's.
  return libraryMode_ && status != kExitOutOfMemory ? kExitFinished : status;
}

// Takes the last game's settings off the window before its own page opens. With gameId_ empty, a
// screenshot made here leaves no thumbnail and no zoomed copy.
std::optional<std::string> DesktopPlayer::Library() {
  library_.Load();
  gameId_.clear();
  gameName_.clear();
  PlayerKeys& keys = window_.Keys();
  keys.Reset();
  overlay_.ClearErrors();
  overlay_.ShowNoGame({});
  ControlsFile controls;
  controls.Load(ControlsPath());
  window_.SetControls(controls.ForAll());
  window_.SetScreenshotDirectory("");
  window_.SetRaiseRequest(nullptr);
  window_.SetGameFiles(nullptr);

  LibraryScreen screen(library_, keys.Menu());
  screen.Open(options_.now());
  // The pause key and a reload mean nothing here.
  PauseMenu::Page& page = keys.Menu().Top();
  // own is a copy of the page's handler, made before the assignment replaces it, so the other keys
  // still reach it.
  page.key = [own = page.key](int32_t code, std::vector<ShellEvent>& out) {
    if (code == KeyCode("pause") || code == KeyCode("f10") || code == KeyCode("f5")) return true;
    return own(code, out);
  };
  // No App is running yet to take these events, so they are dropped.
  std::vector<ShellEvent> ignored;
  keys.OpenMenu(ignored);

  AppOptions options;
  GameSource none;
  none.kind = GameSource::kNone;
  options.game = std::make_unique<GameContext>(none);
  options.showNoGame = false;
  options.gameName = "your games";
  options.overlay = &overlay_;
  // An App without a game keeps the window and the menu going until the person chooses or leaves.
  const int code = PlayGuarded("zub", [&] {
    App app(window_, nullptr, std::move(options));
    return app.Main() < 0 ? kExitNoGame : kExitFinished;
  });
  keys.Reset();
  // Returning nothing ends Run's loop, so a failure here does not open the library again and
  // again.
  if (code != kExitFinished) return std::nullopt;
  return screen.TakeChosen();
}

// Each early return comes before the window is given a callback that refers to this function's
// locals, so there is nothing to take back on those paths.
int DesktopPlayer::Play(const std::string& path) {
  const std::string& dumpDirectory = options_.dumpDirectory;
  if (!dumpDirectory.empty() && !MakeDirectories(dumpDirectory)) {
    Say("cannot make " + dumpDirectory);
    return kExitNoGame;
  }
  PlaySetup setup;
  setup.gamePath = path;
  setup.dataDirectory = options_.dataDir;
  setup.eventsFile = options_.playFile;
  setup.recordFile = options_.recordFile;
  setup.dumpDirectory = dumpDirectory;
  setup.notice = [this](const std::string& text) { Say(text); };
  if (const int code = setup.Prepare(); code != 0) return code;
  const GameSource game = setup.game->Source();
  std::unique_ptr<SingleInstance> instance;
  // A path that is no game does not end the play: the reason is said and the App still runs, with
  // no instance held and an empty gameId_.
  if (!game.Playable()) Say(game.reason);
  if (game.Playable()) {
    // One player per game: a second start for the same game raises it.
    instance = SingleInstance::Acquire(InstanceName(kTitle, game.directory));
    if (!instance) {
      Say(game.shown + " is already running; raised its window");
      return kExitFinished;
    }
  }
  // Comes after the instance is held, so a second start that only raises the first one's window
  // never gets here.
  if (const int code = setup.StartRecording(); code != 0) return code;

  window_.TakeCloseAsked();  // from the window before (the library's)
  router_.SetScriptPlace(game.kind == GameSource::kFolder ? game.directory : "");
  router_.NewRun();
  overlay_.ClearErrors();
  overlay_.ShowNoGame({});
  window_.Keys().Reset();
  // The id, the name and the library entry come from the original where it is playable; the
  // instance name and the directory watch go by the directory that runs.
  const GameSource& original = setup.Original().Playable() ? setup.Original() : game;
  gameId_ = game.Playable() ? GameIdentity(original.directory) : "";
  gameName_ = GameName(original.directory);
  screenshotThisPlay_ = false;
  setup.Announce();
  if (game.Playable()) {
    if (setup.script.events.empty()) {  // a replay is no play of the person's
      library_.Played(original.directory, options_.now());
      library_.Save();
    }
  }
  ControlsFile controls;
  controls.Load(ControlsPath());
  window_.SetControls(gameId_.empty() ? controls.ForAll() : controls.ForGame(gameId_));
  // The function refers to the local instance, and the reload request further down to saveReload;
  // both are taken back after the App has ended, before these locals go.
  window_.SetRaiseRequest(instance ? std::function<bool()>([&instance] { return instance->TakeRaiseRequest(); })
                                   : std::function<bool()>());
  window_.SetScreenshotDirectory(game.Playable() ? setup.OwnFilesDirectory() : "");
  // A folder played as it is reloads a moment after one of its files is
  // saved (not while a recording plays).
  std::unique_ptr<SaveReload> saveReload;
  if (game.kind == GameSource::kFolder && !options_.noWatch && setup.script.events.empty()) {
    std::string why;
    if (auto watch = DirectoryWatch::Open(game.directory, &why)) {
      saveReload = std::make_unique<SaveReload>(std::move(watch));
      window_.SetReloadRequest([&saveReload, this] { return saveReload->Due(window_.GetClock().NowMs()); });
    } else {
      Say(why + "; saving a file does not reload the game (F5 does)");
    }
  }
  ScriptedShell scripted(window_, setup.script.events, dumpDirectory);
  // A frame dump needs the scripted shell even without events. Such a run also leaves the
  // thumbnail alone.
  const bool useScripted = !setup.script.events.empty() || !dumpDirectory.empty();

  AppOptions options;
  // The context moves to the App, but the loader and the session stay in setup and are lent as
  // pointers, so setup must outlive the App.
  options.game = std::move(setup.context);
  options.noGameHelp = options_.noGameHelp;
  options.gameName = gameName_;
  options.overlay = &overlay_;
  options.profile = &profile_;
  options.stepLimitMs = kDesktopNotRespondingMs;
  options.askShell = true;
  options.loader = setup.game.get();
  if (setup.usesSession) options.session = &setup.session;
  options.memoryLimit = options_.memoryLimit;
  options.rewind = options_.rewind;
  options.fastForwardMax = options_.fastForwardMax;
  options.newRun = [this] { router_.NewRun(); };
  options.keepWindowWhenStopped = game.kind == GameSource::kFolder;
  // The library's thumbnail: the last frame, unless a screenshot was taken.
  if (game.Playable() && !useScripted)
    options.ended = [this](const Surface& frame) {
      if (!screenshotThisPlay_) KeepThumbnail(frame);
    };
  int status = PlayGuarded("zub", [&] {
    // The App is local to this function, so it is gone before the recording is finished below.
    // options_ belongs to the program; options is the App's and is used up here.
    App app(useScripted ? static_cast<Shell&>(scripted) : window_, options_.audio ? options_.audio() : nullptr,
            std::move(options));
    // Error tracebacks come from the running App, so the function refers to app and is replaced as
    // soon as Main returns. Without a host the traceback is empty.
    router_.SetOverlay(&overlay_,
                       [&app] { return app.Host() ? app.Host()->TakeTraceback() : std::vector<std::string>(); });
    const int code = app.Main();
    router_.SetOverlay(&overlay_, nullptr);
    return code < 0 ? kExitNoGame : app.Status();
  });
  window_.SetRaiseRequest(nullptr);
  window_.SetReloadRequest(nullptr);
  // The recording and the frames are both finished whatever the game's status, and a failure of
  // either is combined into it.
  if (!setup.session.Finish()) {
    Say("cannot write the recording " + setup.recordFile);
    status = CombineExitStatus(status, kExitNoGame);
  }
  if (!scripted.FinishDump()) {
    Say("cannot write frames to " + dumpDirectory);
    status = CombineExitStatus(status, kExitNoGame);
  }
  return status;
}

}  // namespace zub
