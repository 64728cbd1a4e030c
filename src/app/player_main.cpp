// zub: the desktop player. With no argument it plays the game beside the
// executable; `zub DIR` or `zub DIR/zub.dat` plays the game in DIR.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_shell.h"
#include "base/log.h"
#include "platform/files.h"
#include "platform/single_instance.h"

namespace {

constexpr const char* kHelp =
    "usage: zub [GAME]\n"
    "Plays a game packed as zub.dat. GAME is the game's directory or its zub.dat;\n"
    "without it, the game beside this program is played.\n"
    "\n"
    "  -h, --help       show this help\n"
    "  -v, --version    show the version\n"
    "\n"
    "Keys: arrows, Space, Ctrl, Shift and Return are the device's buttons; the\n"
    "mouse is the stylus. F11 or Alt+Enter toggles full screen, F12 saves a\n"
    "screenshot into the game's directory. Game controllers work as the buttons.\n";

// The game directory named by the argument: a directory, or a file's directory.
std::string GameDirectoryOf(const std::string& arg) {
  struct stat st {};
  if (stat(arg.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const size_t slash = arg.rfind('/');
    return slash == std::string::npos ? "./" : arg.substr(0, slash + 1);
  }
  return arg;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  if (argc == 2) {
    const std::string arg = argv[1];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "-v" || arg == "--version") {
      std::printf("%s\n", zub::kTitle);
      return 0;
    }
    if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "zub: unknown option %s\n%s", arg.c_str(), kHelp);
      return 2;
    }
    zub::SetGameDirectory(GameDirectoryOf(arg));
  }

  auto instance = zub::SingleInstance::Acquire(zub::kTitle);
  if (!instance) return 0;  // the running player raises its window

  zub::SetLogSink({[](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); },
                   [](int level, const std::string& text) {
                     std::fprintf(stderr, "[host %d] %s\n", level, text.c_str());
                   }});
  zub::SdlShell shell;
  shell.raiseRequested = [&instance] { return instance->TakeRaiseRequest(); };
  shell.screenshotDirectory = zub::GameDirectory();
  int code = 0;
  {
    zub::App app(shell, std::make_unique<zub::SdlAudioOutput>());
    code = app.Main();
  }
  return code;
}
