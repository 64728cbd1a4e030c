// zub: the desktop player. With no argument it plays the game beside the
// executable; `zub DIR` plays the game in DIR.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_shell.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: zub [GAME_DIR]\n");
    return 2;
  }
  if (argc == 2) zub::SetGameDirectory(argv[1]);

  auto instance = zub::SingleInstance::Acquire(zub::kTitle);
  if (!instance) return 0;  // the running player raises its window

  zub::SetLogSink({[](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); },
                   [](int level, const std::string& text) { std::fprintf(stderr, "[%d] %s\n", level, text.c_str()); }});
  zub::SdlShell shell;
  shell.raiseRequested = [&instance] { return instance->TakeRaiseRequest(); };
  int code = 0;
  {
    zub::App app(shell, std::make_unique<zub::SdlAudioOutput>());
    code = app.Main();
  }
  return code;
}
