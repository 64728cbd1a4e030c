// zub in a web page (see backends/web/index.html). main() only takes the
// game directory the page has filled (its first argument); the page calls
// zub_play() on the user's first click or key, and again for "play again".
// The browser calls one frame step per animation frame instead of the
// player looping, and the page is told when the game has ended.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>

#include "app/app.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_shell.h"
#include "platform/files.h"
#include "base/log.h"

namespace {

struct Session {
  zub::WebShell shell;
  std::unique_ptr<zub::App> app;
};

std::unique_ptr<Session> gSession;

EM_JS(void, zub_page_ended, (int code), {
  if (Module.zubEnded) Module.zubEnded(code);
});

void End(int code) {
  emscripten_cancel_main_loop();
  gSession.reset();  // the mixer and the page's audio stop
  zub_page_ended(code);
}

void Step() {
  if (!gSession->app->Tick()) End(0);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zub_play() {
  if (gSession) return;
  gSession = std::make_unique<Session>();
  gSession->app = std::make_unique<zub::App>(gSession->shell, std::make_unique<zub::WebAudioOutput>());
  if (int code = 0; !gSession->app->Start(code)) {
    gSession.reset();
    zub_page_ended(code);
    return;
  }
  // 0: at the browser's animation frames; the governor decides which run a frame.
  emscripten_set_main_loop(Step, 0, false);
}

int main(int argc, char** argv) {
  zub::SetGameDirectory(argc > 1 ? argv[1] : "/game/");
  zub::SetLogSink({[](const std::string& text) { std::printf("%s\n", text.c_str()); },
                   [](int level, const std::string& text) { std::printf("[host %d] %s\n", level, text.c_str()); }});
  return 0;
}
