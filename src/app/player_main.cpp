// zub: the desktop player. With no argument it plays the game beside the
// executable; `zub DIR` or `zub DIR/zub.dat` plays the game in DIR, and a
// DIR with main.zub but no zub.dat is played as a folder.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/exit_status.h"
#include "app/play_setup.h"
#include "platform/files.h"
#include "base/log.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_shell.h"
#include "platform/single_instance.h"
#include "shell/scripted_shell.h"

namespace {

constexpr const char* kHelp =
    "usage: zub [options] [GAME]\n"
    "Plays a game. GAME is the game's directory or its zub.dat; a directory with\n"
    "main.zub and no zub.dat is played as it is, packed in memory as zubpack would\n"
    "pack it (what it writes goes to GAME/.zub/). Without GAME, the game beside\n"
    "this program is played.\n"
    "\n"
    "  --record FILE      record the session (input, clock, date, files) into FILE\n"
    "  --play FILE        play an events file or a recording; your input is ignored\n"
    "                     until its last event\n"
    "  --dump-frames DIR  write every shown frame as DIR/frame-NNNNN.png\n"
    "  -h, --help         show this help\n"
    "  -v, --version      show the version\n"
    "\n"
    "Keys: arrows, Space, Ctrl, Shift and Return are the device's buttons; the\n"
    "mouse is the stylus. F5 reloads the game, F11 or Alt+Enter toggles full\n"
    "screen, F12 saves a screenshot. Game controllers work as the buttons.\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "zub: %s\n%s", problem.c_str(), kHelp);
  return zub::kExitUsage;
}

void Notice(const std::string& text) { std::fprintf(stderr, "zub: %s\n", text.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  zub::PlaySetup setup;
  std::string dumpDirectory, game;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "-v" || arg == "--version") {
      std::printf("%s\n", zub::kTitle);
      return 0;
    }
    if (arg == "--record") {
      if (!value(setup.recordFile)) return Usage("--record takes a file");
    } else if (arg == "--play") {
      if (!value(setup.eventsFile)) return Usage("--play takes a file");
    } else if (arg == "--dump-frames") {
      if (!value(dumpDirectory)) return Usage("--dump-frames takes a directory");
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (game.empty()) {
      game = arg;
    } else {
      return Usage("only one GAME may be given");
    }
  }
  if (!dumpDirectory.empty() && !zub::MakeDirectories(dumpDirectory)) {
    Notice("cannot make " + dumpDirectory);
    return zub::kExitNoGame;
  }

  auto instance = zub::SingleInstance::Acquire(zub::kTitle);
  if (!instance) return 0;  // the running player raises its window

  setup.gameDirectory = game.empty() ? zub::ExecutableDirectory() : zub::GameDirectoryOf(game);
  setup.notice = Notice;
  if (const int code = setup.Prepare(); code != 0) return code;

  zub::SetLogSink({[](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); },
                   [](int level, const std::string& text) {
                     std::fprintf(stderr, "[host %d] %s\n", level, text.c_str());
                   }});
  zub::SdlShell desktop;
  desktop.raiseRequested = [&instance] { return instance->TakeRaiseRequest(); };
  desktop.screenshotDirectory = setup.OwnFilesDirectory();
  zub::ScriptedShell scripted(desktop, setup.script.events, dumpDirectory);
  const bool useScripted = !setup.script.events.empty() || !dumpDirectory.empty();
  int code = 0;
  {
    zub::App app(useScripted ? static_cast<zub::Shell&>(scripted) : desktop,
                 std::make_unique<zub::SdlAudioOutput>());
    app.SetGameSource(setup.game.get());
    if (setup.usesSession) app.SetSession(&setup.session);
    app.SetNotice(Notice);
    code = app.Main();
  }
  zub::SetLogSink({});
  if (!setup.session.Finish()) {
    Notice("cannot write the recording " + setup.recordFile);
    code = zub::CombineExitStatus(code, zub::kExitNoGame);
  }
  if (!scripted.FinishDump()) {
    Notice("cannot write frames to " + dumpDirectory);
    code = zub::CombineExitStatus(code, zub::kExitNoGame);
  }
  return code;
}
