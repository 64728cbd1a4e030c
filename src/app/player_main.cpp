// zub: the desktop player. With no argument it plays the game beside the
// executable; `zub DIR` or `zub DIR/zub.dat` plays the game in DIR.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/entry_support.h"
#include "app/game_source.h"
#include "app/message_router.h"
#include "app/program_text.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_shell.h"
#include "base/log.h"
#include "platform/files.h"
#include "platform/game_files.h"
#include "platform/single_instance.h"
#include "platform/stop_signals.h"
#include "shell/overlay.h"

namespace {

constexpr const char* kUsageLine = "usage: zub [options] [GAME]";

constexpr const char* kHelp =
    "usage: zub [options] [GAME]\n"
    "Plays a game packed as zub.dat. GAME is the game's directory or its zub.dat;\n"
    "without it, the game beside this program is played.\n"
    "\n"
    "  -h, --help       show this help\n"
    "  -v, --version    show the version\n"
    "  --verbose        print both logs on the terminal\n"
    "  --log FILE       write every message to FILE ('-' for the terminal)\n"
    "  --data-dir DIR   keep saves in DIR where the game directory cannot take\n"
    "                   them (default ~/.local/share/zub/NAME-HASH)\n"
    "  --memory-limit MB  memory the game's scripts may use (default 1024)\n"
    "\n"
    "Keys: arrows, Space, Ctrl, Shift and Return are the device's buttons; the\n"
    "mouse is the stylus. Game controllers work as the buttons. The player's own\n"
    "keys never reach the game: F1 shows the log, F5 is kept for reloading, F8\n"
    "mutes the sound, F11 or Alt+Enter toggles full screen, F12 saves a screenshot\n"
    "into the game's directory (or its saves folder), Pause pauses. Over an error, Esc or a click hides\n"
    "it and Ctrl+C copies it. While the game does not respond, closing the window,\n"
    "holding Esc for a second, Ctrl+C in the terminal or SIGTERM stops it.\n";

struct Arguments {
  zub::MessageOptions messages;
  std::string game;
  bool gameGiven = false;
  std::string dataDir;
  size_t memoryLimit = zub::MemoryBudget::kDefaultLimit;
};

// Returns -1 when the arguments are good, else the exit code.
int ParseArguments(int argc, char** argv, Arguments& args) {
  auto bad = [](const std::string& problem) {
    std::fprintf(stderr, "zub: %s\n%s\n%s", problem.c_str(), kHelp, zub::kExitStatusHelp);
    return static_cast<int>(zub::kExitUsage);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::printf("%s\n%s", kHelp, zub::kExitStatusHelp);
      return zub::kExitFinished;
    } else if (arg == "-v" || arg == "--version") {
      std::printf("%s\n", zub::kTitle);
      return zub::kExitFinished;
    } else if (arg == "--verbose") {
      args.messages.verbose = true;
    } else if (arg == "--log") {
      if (i + 1 >= argc) return bad("--log takes a file");
      args.messages.logFile = argv[++i];
    } else if (arg == "--data-dir") {
      if (i + 1 >= argc || !*argv[i + 1]) return bad("--data-dir takes a directory");
      args.dataDir = argv[++i];
    } else if (arg == "--memory-limit") {
      if (i + 1 >= argc || !zub::ParseMegabytes(argv[++i], args.memoryLimit))
        return bad("--memory-limit takes a number of megabytes");
    } else if (!arg.empty() && arg[0] == '-') {
      return bad("unknown option " + arg);
    } else if (args.gameGiven) {
      return bad("only one GAME may be given");
    } else {
      args.game = arg;
      args.gameGiven = true;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const int code = ParseArguments(argc, argv, args); code >= 0) return code;

  zub::IgnoreFileSizeSignal();
  const zub::GameSource game =
      zub::ProbeGame(args.gameGiven ? zub::GameDirectoryArgument(args.game) : zub::ExecutableDirectory());
  std::unique_ptr<zub::SingleInstance> instance;
  if (!game.Playable()) std::fprintf(stderr, "zub: %s\n", game.reason.c_str());
  if (game.Playable()) {
    zub::SetGameDirectory(game.directory, args.dataDir);
    // One player per game: a second start for the same game raises it.
    instance = zub::SingleInstance::Acquire(zub::InstanceName(zub::kTitle, game.directory));
    if (!instance) {
      std::fprintf(stderr, "zub: %s is already running; raised its window\n", game.shown.c_str());
      return zub::kExitFinished;
    }
  }

  zub::MessageRouter router(args.messages);
  std::string problem;
  if (!router.Open(&problem)) {
    std::fprintf(stderr, "zub: %s\n", problem.c_str());
    return zub::kExitUsage;
  }
  router.Install();
  zub::InstallStopSignals();
  if (game.Playable()) zub::AnnounceSavesFolder();

  zub::Overlay overlay;
  zub::SdlShell shell;
  shell.SetOverlay(&overlay);
  if (instance) shell.raiseRequested = [&instance] { return instance->TakeRaiseRequest(); };

  zub::AppOptions options;
  options.game = game;
  options.noGameHelp = {kUsageLine, "  zub DIR    plays DIR/zub.dat", "  zub --help for more", "",
                        "close the window to quit"};
  options.gameName = zub::GameName(game.directory);
  options.overlay = &overlay;
  options.stepLimitMs = zub::kDesktopNotRespondingMs;
  options.askShell = true;
  options.memoryLimit = args.memoryLimit;
  const int status = zub::PlayGuarded("zub", [&] {
    zub::App app(shell, std::make_unique<zub::SdlAudioOutput>(!args.messages.verbose), std::move(options));
    router.SetOverlay(&overlay, [&app] {
      return app.Host() ? app.Host()->TakeTraceback() : std::vector<std::string>();
    });
    const int code = app.Main();
    router.SetOverlay(nullptr, nullptr);
    return code < 0 ? zub::kExitNoGame : app.Status();
  });
  router.SetOverlay(nullptr, nullptr);
  router.Finish();
  zub::MessageRouter::Uninstall();
  return status;
}
