// zub: the desktop player. With no argument it plays the game beside the
// executable; `zub DIR` or `zub DIR/zub.dat` plays the game in DIR, and a
// DIR with main.zub but no zub.dat is played as a folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/entry_support.h"
#include "app/game_source.h"
#include "app/message_router.h"
#include "app/play_setup.h"
#include "app/program_text.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_shell.h"
#include "base/log.h"
#include "platform/files.h"
#include "platform/single_instance.h"
#include "platform/stop_signals.h"
#include "shell/overlay.h"
#include "shell/scripted_shell.h"

namespace {

constexpr const char* kUsageLine = "usage: zub [options] [GAME]";

constexpr const char* kHelp =
    "usage: zub [options] [GAME]\n"
    "Plays a game. GAME is the game's directory or its zub.dat; a directory with\n"
    "main.zub and no zub.dat is played as it is, packed in memory as zubpack would\n"
    "pack it (what it writes goes to GAME/.zub/). Without GAME, the game beside\n"
    "this program is played.\n"
    "\n"
    "  -h, --help         show this help\n"
    "  -v, --version      show the version\n"
    "  --verbose          print both logs on the terminal\n"
    "  --log FILE         write every message to FILE ('-' for the terminal)\n"
    "  --record FILE      record the session (input, clock, date, files) into FILE\n"
    "  --play FILE        play an events file or a recording; your input is ignored\n"
    "                     until its last event\n"
    "  --dump-frames DIR  write every shown frame as DIR/frame-NNNNN.png\n"
    "  --data-dir DIR     keep saves in DIR where the game directory cannot take\n"
    "                     them (default ~/.local/share/zub/NAME-HASH)\n"
    "  --memory-limit MB  memory the game's scripts may use (default 1024)\n"
    "\n"
    "Keys: arrows, Space, Ctrl, Shift and Return are the device's buttons; the\n"
    "mouse is the stylus. Game controllers work as the buttons. The player's own\n"
    "keys never reach the game: F1 shows the log, F5 reloads the game, F8 mutes\n"
    "the sound, F11 or Alt+Enter toggles full screen, F12 saves a screenshot into\n"
    "the game's directory (or its saves folder), Pause pauses. Over an error, Esc or a click hides it\n"
    "and Ctrl+C copies it. While the game does not respond, closing the window,\n"
    "holding Esc for a second, Ctrl+C in the terminal or SIGTERM stops it.\n";

// An empty string stands for an option that was not given. `gameGiven` is separate, so that an
// empty GAME argument still counts as one and a second GAME is refused.
struct Arguments {
  zub::MessageOptions messages;
  std::string game, recordFile, playFile, dumpDirectory, dataDir;
  bool gameGiven = false;
  size_t memoryLimit = zub::MemoryBudget::kDefaultLimit;
};

// Returns -1 when the arguments are good, else the exit code.
int ParseArguments(int argc, char** argv, Arguments& args) {
  // Prints the problem, the help and the exit statuses to stderr, and returns the code so that a
  // caller can report and leave in one statement. Asking for --help prints the same text to stdout
  // instead.
  auto bad = [](const std::string& problem) {
    std::fprintf(stderr, "zub: %s\n%s\n%s", problem.c_str(), kHelp, zub::kExitStatusHelp);
    return static_cast<int>(zub::kExitUsage);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like, which lets "--log -" through; it also means
    // that "--record --verbose" records into a file called "--verbose". Moving `i` here keeps the
    // loop from reading the value again as an option. With no argument left, `out` and `i` stay as
    // they were.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    // Help and version leave at once, so arguments after them are not checked, while a bad
    // argument before them has already ended the parse.
    if (arg == "-h" || arg == "--help") {
      std::printf("%s\n%s", kHelp, zub::kExitStatusHelp);
      return zub::kExitFinished;
    } else if (arg == "-v" || arg == "--version") {
      std::printf("%s\n", zub::kTitle);
      return zub::kExitFinished;
    } else if (arg == "--verbose") {
      args.messages.verbose = true;
    } else if (arg == "--log") {
      if (!value(args.messages.logFile)) return bad("--log takes a file");
    } else if (arg == "--record") {
      if (!value(args.recordFile)) return bad("--record takes a file");
    } else if (arg == "--play") {
      if (!value(args.playFile)) return bad("--play takes a file");
    } else if (arg == "--dump-frames") {
      if (!value(args.dumpDirectory)) return bad("--dump-frames takes a directory");
    } else if (arg == "--data-dir") {
      if (!value(args.dataDir) || args.dataDir.empty()) return bad("--data-dir takes a directory");
    } else if (arg == "--memory-limit") {
      // The bound is tested first, so `++i` runs only when there is an argument to read.
      if (i + 1 >= argc || !zub::ParseMegabytes(argv[++i], args.memoryLimit))
        return bad("--memory-limit takes a number of megabytes");
    } else if (!arg.empty() && arg[0] == '-') {
      // A lone "-" ends up here too; it is accepted only as the value of an option.
      return bad("unknown option " + arg);
    } else if (args.gameGiven) {
      return bad("only one GAME may be given");
    } else {
      args.game = arg;
      args.gameGiven = true;
    }
  }
  // Zero is taken: it is what main would return after --help. Good arguments therefore need a
  // negative value, and main goes on only when it sees one.
  return -1;
}

// Also handed to PlaySetup as its notice, so messages from the preparation carry the same "zub: "
// prefix as those of main.
void Say(const std::string& text) { std::fprintf(stderr, "zub: %s\n", text.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const int code = ParseArguments(argc, argv, args); code >= 0) return code;
  // Done before the game is loaded, so a directory that cannot be made ends the run early rather
  // than after playing.
  if (!args.dumpDirectory.empty() && !zub::MakeDirectories(args.dumpDirectory)) {
    Say("cannot make " + args.dumpDirectory);
    return zub::kExitNoGame;
  }

  zub::IgnoreFileSizeSignal();
  zub::PlaySetup setup;
  setup.gamePath = args.gameGiven ? args.game : zub::ExecutableDirectory();
  setup.dataDirectory = args.dataDir;
  setup.eventsFile = args.playFile;
  setup.recordFile = args.recordFile;
  setup.dumpDirectory = args.dumpDirectory;
  setup.notice = Say;
  if (const int code = setup.Prepare(); code != 0) return code;
  const zub::GameSource game = setup.game->Source();
  // Declared before `desktop`, whose raise callback refers to it, so it is destroyed later than
  // the shell. Held by main until it returns, it covers the whole run, including the writing of
  // the recording and the frames.
  std::unique_ptr<zub::SingleInstance> instance;
  // A game that cannot be played does not end the program. The shell and the app are still built,
  // with `noGameHelp` to show, but there is no instance, saves announcement or screenshot
  // directory.
  if (!game.Playable()) Say(game.reason);
  if (game.Playable()) {
    // One player per game: a second start for the same game raises it.
    instance = zub::SingleInstance::Acquire(zub::InstanceName(zub::kTitle, game.directory));
    // Null means that another player holds this game. That counts as success, and returning here
    // keeps the second start from reaching StartRecording.
    if (!instance) {
      Say(game.shown + " is already running; raised its window");
      return zub::kExitFinished;
    }
  }
  if (const int code = setup.StartRecording(); code != 0) return code;

  zub::MessageRouter router(args.messages);
  std::string problem;
  if (!router.Open(&problem)) {
    Say(problem);
    return zub::kExitUsage;
  }
  router.Install();
  zub::InstallStopSignals();
  if (game.Playable()) zub::AnnounceSavesFolder();

  zub::Overlay overlay;
  zub::SdlShell desktop;
  desktop.SetOverlay(&overlay);
  if (instance) desktop.raiseRequested = [&instance] { return instance->TakeRaiseRequest(); };
  if (game.Playable()) desktop.screenshotDirectory = setup.OwnFilesDirectory();
  // Wraps the desktop shell in every run, but the app gets it only when there are events to play
  // or frames to dump. A script that holds values and no events therefore runs on the plain
  // desktop shell, with the session doing the replay.
  zub::ScriptedShell scripted(desktop, setup.script.events, args.dumpDirectory);
  const bool useScripted = !setup.script.events.empty() || !args.dumpDirectory.empty();

  zub::AppOptions options;
  options.game = game;
  options.noGameHelp = {kUsageLine, "  zub DIR    plays DIR/zub.dat, or DIR's main.zub and files",
                        "  zub --help for more", "", "close the window to quit"};
  options.gameName = zub::GameName(game.directory);
  options.overlay = &overlay;
  options.stepLimitMs = zub::kDesktopNotRespondingMs;
  options.askShell = true;
  // A borrowed pointer: `setup` owns the loader and must outlive the app, as must the session and
  // the overlay that the options point to.
  options.loader = setup.game.get();
  if (setup.usesSession) options.session = &setup.session;
  options.memoryLimit = args.memoryLimit;
  // The app lives inside this body, so it is destroyed before the recording and the frame dump are
  // finished below.
  int status = zub::PlayGuarded("zub", [&] {
    zub::App app(useScripted ? static_cast<zub::Shell&>(scripted) : desktop,
                 std::make_unique<zub::SdlAudioOutput>(!args.messages.verbose), std::move(options));
    // The callback refers to the local `app`, so it must be taken back before the body ends. A app
    // without a host gives an empty traceback.
    router.SetOverlay(&overlay, [&app] {
      return app.Host() ? app.Host()->TakeTraceback() : std::vector<std::string>();
    });
    const int code = app.Main();
    router.SetOverlay(nullptr, nullptr);
    // A negative result from Main becomes kExitNoGame; otherwise the app's own status decides.
    return code < 0 ? zub::kExitNoGame : app.Status();
  });
  // Clears the callback also when the body was left before its own call, for example by an
  // exception. Otherwise the router could still call into an app that is gone.
  router.SetOverlay(nullptr, nullptr);
  router.Finish();
  zub::MessageRouter::Uninstall();
  // Play is over by now, so a recording that cannot be written is merged into the status instead
  // of simply replacing how the game ended. The frame dump below is treated the same way.
  if (!setup.session.Finish()) {
    Say("cannot write the recording " + setup.recordFile);
    status = zub::CombineExitStatus(status, zub::kExitNoGame);
  }
  if (!scripted.FinishDump()) {
    Say("cannot write frames to " + args.dumpDirectory);
    status = zub::CombineExitStatus(status, zub::kExitNoGame);
  }
  return status;
}
