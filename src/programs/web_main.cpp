// zub in a web page (see backends/web/index.html). main() only takes the
// game directory the page has filled (its first argument) and routes the
// logs to the browser's console (telling the page when there is no game to
// play); the page calls zub_play() on the user's first click, key or touch,
// and again for "play again", and zub_control_key() for its on-screen
// controls. The browser calls one
// frame step per animation frame instead of the player looping, and the page
// is told the run's exit status when the game has ended.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/game_loader.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_shell.h"
#include "base/game_layout.h"
#include "base/log.h"
#include "platform/files.h"
#include "programs/message_router.h"
#include "programs/program_text.h"
#include "storage/game_source.h"
#include "shell/overlay.h"

namespace {

std::string gGameDirectory = "/game/";
std::unique_ptr<zub::MessageRouter> gRouter;

struct Session {
  explicit Session(const std::string& directory) : loader(directory) {}
  zub::GameLoader loader;
  zub::Overlay overlay;
  zub::WebShell shell;
  std::unique_ptr<zub::App> app;
};

std::unique_ptr<Session> gSession;

EM_JS(void, zub_page_ended, (int status), {
  if (Module.zubEnded) Module.zubEnded(status);
});

void End(int status, bool looping) {
  if (looping) emscripten_cancel_main_loop();
  gRouter->NewRun();  // the run's repeat counts, and "play again" tells its errors anew
  gRouter->SetOverlay(nullptr, nullptr);
  gSession.reset();  // the mixer and the page's audio stop
  zub_page_ended(status);
}

void Step() {
  if (!gSession->app->Tick()) End(gSession->app->Status(), true);
}

// Why the page's game cannot be played, in a visitor's words: the page's
// file, not the player's folder in the browser's storage.
std::string NoGameText(const zub::GameSource& game) {
  std::string reason = game.reason;
  const std::string folder = game.shown + "/";
  for (size_t at; (at = reason.find(folder)) != std::string::npos;) reason.erase(at, folder.size());
  if (!zub::FileExists(game.directory + std::string(zub::layout::kArchive))) reason = "zub.dat is missing";
  return "this page has no game: " + reason;
}

EM_JS(void, zub_page_no_game, (const char* text), {
  if (Module.zubNoGame) Module.zubNoGame(UTF8ToString(text));
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zub_control_key(int code, int down) {
  if (gSession) gSession->shell.ControlKey(code, down != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void zub_play() {
  if (gSession) return;
  gSession = std::make_unique<Session>(gGameDirectory);
  // Probed anew at each play: the page may have been given a game since.
  std::unique_ptr<zub::GameContext> game = gSession->loader.Load();
  gSession->shell.SetOverlay(&gSession->overlay);
  zub::AppOptions options;
  options.gameName = game->Name();
  options.game = std::move(game);
  options.noGameHelp = {"this page has no game: it plays the zub.dat beside it", "",
                        "zubpack web GAME_DIR -o SITE makes a game's page"};
  options.overlay = &gSession->overlay;
  options.loader = &gSession->loader;
  options.newRun = [] { gRouter->NewRun(); };
  // A page cannot ask while a script runs: a step that runs too long is
  // stopped, as by the headless runner.
  options.stepLimitMs = zub::kDefaultStepLimitMs;
  gSession->app = std::make_unique<zub::App>(gSession->shell, std::make_unique<zub::WebAudioOutput>(),
                                             std::move(options));
  zub::App* app = gSession->app.get();
  gRouter->SetOverlay(&gSession->overlay, [app] {
    return app->Host() ? app->Host()->TakeTraceback() : std::vector<std::string>();
  });
  if (int code = 0; !app->Start(code)) {
    End(code < 0 ? zub::kExitNoGame : app->Status(), false);
    return;
  }
  // 0: at the browser's animation frames; the governor decides which run a frame.
  emscripten_set_main_loop(Step, 0, false);
}

int main(int argc, char** argv) {
  if (argc > 1) gGameDirectory = argv[1];
  // Both logs to the console, as they come, but each repeated line once
  // with its count (an error of every frame would bury the rest).
  zub::MessageOptions messages;
  messages.verbose = true;
  messages.repeatsOnce = true;
  gRouter = std::make_unique<zub::MessageRouter>(messages, stdout);
  std::string problem;
  if (!gRouter->Open(&problem)) std::fprintf(stderr, "zub: %s\n", problem.c_str());
  gRouter->Install();
  // The page offers no play when there is nothing to play.
  if (const zub::GameSource game = zub::ProbeGame(gGameDirectory); !game.Playable())
    zub_page_no_game(NoGameText(game).c_str());
  return 0;
}
