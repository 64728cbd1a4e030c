// zub: the desktop player. With no argument it plays the game beside the
// executable; `zub DIR` or `zub DIR/zub.dat` plays the game in DIR.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/entry_support.h"
#include "app/exit_status.h"
#include "platform/files.h"
#include "platform/game_files.h"
#include "platform/log.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_shell.h"
#include "platform/single_instance.h"

namespace {

constexpr const char* kHelp =
    "usage: zub [options] [GAME]\n"
    "Plays a game packed as zub.dat. GAME is the game's directory or its zub.dat;\n"
    "without it, the game beside this program is played.\n"
    "\n"
    "  -h, --help           show this help\n"
    "  -v, --version        show the version\n"
    "  --data-dir DIR       keep saves in DIR where the game directory cannot take\n"
    "                       them (default ~/.local/share/zub/NAME-HASH)\n"
    "  --memory-limit MB    memory the game's scripts may use (default 1024)\n"
    "\n"
    "Keys: arrows, Space, Ctrl, Shift and Return are the device's buttons; the\n"
    "mouse is the stylus. F11 or Alt+Enter toggles full screen, F12 saves a\n"
    "screenshot into the game's directory (or its saves folder). Game controllers\n"
    "work as the buttons.\n";

// The game directory named by the argument: a directory, or a file's directory.
std::string GameDirectoryOf(const std::string& arg) {
  struct stat st {};
  if (stat(arg.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const size_t slash = arg.rfind('/');
    return slash == std::string::npos ? "./" : arg.substr(0, slash + 1);
  }
  return arg;
}

struct Arguments {
  std::string game, dataDir;
  size_t memoryLimit = zub::MemoryBudget::kDefaultLimit;
};

int Usage(const std::string& problem) {
  std::fprintf(stderr, "zub: %s\n%s", problem.c_str(), kHelp);
  return zub::kExitUsage;
}

// 0 when the arguments are good, -1 when the program is done, else the exit code.
int ParseArguments(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kHelp, stdout);
      return -1;
    }
    if (arg == "-v" || arg == "--version") {
      std::printf("%s\n", zub::kTitle);
      return -1;
    }
    if (arg == "--data-dir") {
      if (i + 1 >= argc || !*argv[i + 1]) return Usage("--data-dir takes a directory");
      args.dataDir = argv[++i];
    } else if (arg == "--memory-limit") {
      if (i + 1 >= argc || !zub::ParseMegabytes(argv[++i], args.memoryLimit))
        return Usage("--memory-limit takes a number of megabytes");
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (args.game.empty()) {
      args.game = arg;
    } else {
      return Usage("only one GAME may be given");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const int code = ParseArguments(argc, argv, args); code != 0) return code < 0 ? 0 : code;
  zub::IgnoreFileSizeSignal();
  zub::SetGameDirectory(args.game.empty() ? zub::ExecutableDirectory() : GameDirectoryOf(args.game), args.dataDir);

  auto instance = zub::SingleInstance::Acquire(zub::kTitle);
  if (!instance) return 0;  // the running player raises its window

  zub::SetLogSink({[](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); },
                   [](int level, const std::string& text) {
                     std::fprintf(stderr, "[host %d] %s\n", level, text.c_str());
                   }});
  zub::AnnounceSavesFolder("zub");
  zub::SdlShell shell;
  shell.raiseRequested = [&instance] { return instance->TakeRaiseRequest(); };
  return zub::PlayGuarded("zub", [&] {
    zub::App app(shell, std::make_unique<zub::SdlAudioOutput>());
    app.SetMemoryLimit(args.memoryLimit);
    return app.Main();
  });
}
