// The desktop shell on SDL's dummy video driver: the player's own keys,
// game controllers and screenshots.
#include "backends/sdl/sdl_shell.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "platform/game_files.h"

namespace zub {
namespace {

class SdlShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    char pattern[] = "/tmp/zub-sdl-XXXXXX";
    dir = mkdtemp(pattern);
    shell = std::make_unique<SdlShell>();
    shell->screenshotDirectory = dir + "/";
    ASSERT_TRUE(shell->CreateWindow("ZUB 0.2462", 240, 320, 0));
    Drain();
  }
  void TearDown() override {
    shell.reset();
    std::filesystem::remove_all(dir);
  }
  std::vector<ShellEvent> Drain() {
    std::vector<ShellEvent> events;
    ShellEvent e;
    while (shell->PollEvent(e)) events.push_back(e);
    return events;
  }
  void PushKey(SDL_Keycode key, bool down, uint16_t mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  void PushPad(uint32_t type, uint8_t button, int16_t axisValue = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_CONTROLLERAXISMOTION) {
      e.caxis.which = 7;
      e.caxis.axis = button;
      e.caxis.value = axisValue;
    } else {
      e.cbutton.which = 7;
      e.cbutton.button = button;
    }
    SDL_PushEvent(&e);
  }
  std::string dir;
  std::unique_ptr<SdlShell> shell;
};

TEST_F(SdlShellTest, KeysArriveAsVirtualKeyCodes) {
  PushKey(SDLK_LEFT, true);
  PushKey(SDLK_a, true, KMOD_NONE, true);
  PushKey(SDLK_SPACE, false);
  const auto events = Drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, ShellEvent::kKeyDown);
  EXPECT_EQ(events[0].code, 37);
  EXPECT_EQ(events[1].code, 65);
  EXPECT_TRUE(events[1].repeat);
  EXPECT_EQ(events[2].kind, ShellEvent::kKeyUp);
  EXPECT_EQ(events[2].code, 32);
}

TEST_F(SdlShellTest, F5AsksForAReloadAndNeverReachesTheGame) {
  PushKey(SDLK_F5, true);
  PushKey(SDLK_F5, true, KMOD_NONE, true);
  PushKey(SDLK_F5, false);
  const auto events = Drain();
  ASSERT_EQ(events.size(), 1u) << "one reload per press; no key event for the game";
  EXPECT_EQ(events[0].kind, ShellEvent::kReload);
}

TEST_F(SdlShellTest, FullScreenTogglesAreThePlayersOwn) {
  EXPECT_FALSE(shell->GetWindowPreferences().fullscreen);
  PushKey(SDLK_F11, true);
  PushKey(SDLK_F11, false);
  EXPECT_TRUE(Drain().empty()) << "F11 never reaches the game";
  EXPECT_TRUE(shell->GetWindowPreferences().fullscreen);
  PushKey(SDLK_RETURN, true, KMOD_LALT);
  EXPECT_TRUE(Drain().empty());
  EXPECT_FALSE(shell->GetWindowPreferences().fullscreen);
  PushKey(SDLK_RETURN, true);
  const auto events = Drain();
  ASSERT_EQ(events.size(), 1u) << "plain Return is a game key";
  EXPECT_EQ(events[0].code, 13);
}

TEST_F(SdlShellTest, ControllersActAsTheButtons) {
  PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
  PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START);
  PushPad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
  PushPad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  const auto events = Drain();
  std::string seen;
  for (const ShellEvent& e : events) seen += (e.kind == ShellEvent::kKeyDown ? "+" : "-") + std::to_string(e.code) + " ";
  EXPECT_EQ(seen, "+32 +13 -32 +38 +39 ");
}

TEST_F(SdlShellTest, F12SavesTheNextShownFrame) {
  auto frame = Surface::Create(240, 320);
  frame->Row(0)[0] = 0xF800;
  PushKey(SDLK_F12, true);
  EXPECT_TRUE(Drain().empty());
  shell->Present(*frame);
  shell->Present(*frame);
  EXPECT_TRUE(std::filesystem::exists(dir + "/screenshot-0001.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/screenshot-0002.png")) << "one key press, one screenshot";
  PushKey(SDLK_F12, true);
  Drain();
  shell->Present(*frame);
  EXPECT_TRUE(std::filesystem::exists(dir + "/screenshot-0002.png"));
}

TEST_F(SdlShellTest, ScreenshotsGoWhereTheGamesNewFilesGo) {
  std::filesystem::create_directory(dir + "/game");
  std::fclose(std::fopen((dir + "/game/zub.dat").c_str(), "w"));
  GameFiles files(dir + "/game", dir + "/saves");
  files.ForceSavesFolder();  // as for a game played from its source folder
  shell->SetGameFiles(&files);
  shell->screenshotDirectory.clear();
  auto frame = Surface::Create(240, 320);
  PushKey(SDLK_F12, true);
  Drain();
  shell->Present(*frame);
  shell->SetGameFiles(nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir + "/saves/screenshot-0001.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/game/screenshot-0001.png"));
}

}  // namespace
}  // namespace zub
