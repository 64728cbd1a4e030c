// The player's own keys and clicks, shell-neutral: what reaches the game,
// what the shell is asked to do, and where a pointer lands on the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/key_codes.h"
#include "shell/overlay.h"
#include "shell/player_keys.h"

namespace zub {
namespace {

struct RecordedActions : PlayerKeys::Actions {
  void ToggleFullScreen() override { done += "fullscreen "; }
  void RequestScreenshot() override { done += "screenshot "; }
  void CopyText(const std::string& text) override { copied = text; }
  void ShowOverlay() override { done += "overlay "; }
  std::string done;
  std::string copied;
};

// The events as "kind:code" words.
std::string Kinds(const std::vector<ShellEvent>& events) {
  std::string kinds;
  for (const ShellEvent& e : events) kinds += std::to_string(e.kind) + ":" + std::to_string(e.code) + " ";
  return kinds;
}

class PlayerKeysTest : public ::testing::Test {
 protected:
  PlayerKeysTest() { keys.SetOverlay(&overlay); }

  // A key's press and release, as a shell whose game codes are the keys' own.
  bool Press(int32_t code, bool alt = false, bool control = false) {
    PlayerKeys::Key key{code, true, false, alt, control};
    const bool down = keys.HandleKey(key, code, out);
    key.down = false;
    const bool up = keys.HandleKey(key, code, out);
    EXPECT_EQ(down, up) << "a key's release goes where its press went";
    return down;
  }
  std::string Take() {
    const std::string kinds = Kinds(out);
    out.clear();
    return kinds;
  }

  RecordedActions actions;
  Overlay overlay;
  PlayerKeys keys{actions};
  std::vector<ShellEvent> out;
};

TEST_F(PlayerKeysTest, ThePlayersKeysNeverReachTheGame) {
  struct Case {
    int32_t code;
    bool alt;
    std::string events;
    std::string done;
  };
  const std::string reload = std::to_string(ShellEvent::kReload) + ":0 ";
  const std::string mute = std::to_string(ShellEvent::kToggleMute) + ":0 ";
  const Case cases[] = {
      {KeyCode("f1"), false, "", "overlay "},
      {KeyCode("f5"), false, reload, ""},
      {KeyCode("f8"), false, mute, ""},
      {KeyCode("f11"), false, "", "fullscreen "},
      {KeyCode("return"), true, "", "fullscreen "},
      {KeyCode("f12"), false, "", "screenshot "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    actions.done.clear();
    EXPECT_TRUE(Press(c.code, c.alt));
    EXPECT_EQ(Take(), c.events);
    EXPECT_EQ(actions.done, c.done);
  }
}

TEST_F(PlayerKeysTest, F1ShowsAndHidesTheLog) {
  Press(KeyCode("f1"));
  EXPECT_TRUE(overlay.ConsoleShown());
  Press(KeyCode("f1"));
  EXPECT_FALSE(overlay.ConsoleShown());
  EXPECT_EQ(Take(), "");
}

TEST_F(PlayerKeysTest, AutoRepeatOfAPlayersKeyActsOnce) {
  PlayerKeys::Key f8{KeyCode("f8"), true, false};
  keys.HandleKey(f8, f8.code, out);
  f8.repeat = true;
  EXPECT_TRUE(keys.HandleKey(f8, f8.code, out));
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kToggleMute) + ":0 ");
}

TEST_F(PlayerKeysTest, KeysAShellLeavesToOthersAreNeitherThePlayersNorTheGames) {
  PlayerKeys page(actions, {.reload = false, .fullScreen = false, .screenshot = false});
  for (const int32_t code : {KeyCode("f5"), KeyCode("f11"), KeyCode("f12")}) {
    EXPECT_FALSE(page.HandleKey({code, true}, 0, out)) << code;
  }
  EXPECT_TRUE(page.HandleKey({KeyCode("return"), true, false, true}, KeyCode("return"), out))
      << "Alt+Return is the game's Return";
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kKeyDown) + ":13 ");
  EXPECT_EQ(actions.done, "");
}

TEST_F(PlayerKeysTest, PauseIsAFocusLossThatTheFocusDoesNotUndo) {
  const std::string lost = std::to_string(ShellEvent::kDeactivate) + ":0 ";
  const std::string gained = std::to_string(ShellEvent::kActivate) + ":0 ";
  Press(KeyCode("pause"));
  EXPECT_EQ(Take(), lost);
  EXPECT_FALSE(keys.Active());
  keys.SetFocused(false, out);
  keys.SetFocused(true, out);
  EXPECT_EQ(Take(), "") << "a paused game stays paused when the window gets the focus";
  Press(KeyCode("pause"));
  EXPECT_EQ(Take(), gained);
  keys.SetFocused(false, out);
  Press(KeyCode("pause"));
  Press(KeyCode("pause"));
  EXPECT_EQ(Take(), lost) << "pausing and resuming without the focus changes nothing";
  keys.SetFocused(true, out);
  keys.SetVisible(false, out);
  keys.SetVisible(true, out);
  EXPECT_EQ(Take(), gained + lost + gained);
}

TEST_F(PlayerKeysTest, EscAndCtrlCBelongToAShownErrorAndKeepTheirRelease) {
  const int32_t esc = KeyCode("escape"), c = KeyCode("c");
  Press(esc);
  EXPECT_EQ(Take(), "2:27 3:27 ") << "without an error Esc is the game's";
  overlay.ReportError("ERR||[string \"MAIN.ZUB\"]:4: boom", {"[string \"MAIN.ZUB\"]:4: in function 'onmainloop'"});
  Press(c);
  EXPECT_EQ(Take(), "2:67 3:67 ") << "C alone is the game's";
  Press(c, false, true);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(actions.copied, "main.zub:4: boom\nstack traceback:\n\tmain.zub:4: in function 'onmainloop'\n");
  keys.HandleKey({esc, true, true}, esc, out);
  EXPECT_EQ(Take(), "2:27 ") << "an auto-repeat is the game's";
  EXPECT_TRUE(overlay.ErrorShown());
  Press(esc);
  EXPECT_FALSE(overlay.ErrorShown());
  EXPECT_EQ(actions.done, "overlay ");
  EXPECT_EQ(Take(), "");
  Press(esc);
  EXPECT_EQ(Take(), "2:27 3:27 ") << "with the error hidden Esc is the game's again";
}

TEST_F(PlayerKeysTest, AClickHidesAShownErrorInsteadOfReachingTheGame) {
  EXPECT_TRUE(keys.ClickReachesGame());
  overlay.ReportError("ERR||boom", {});
  EXPECT_FALSE(keys.ClickReachesGame());
  EXPECT_FALSE(overlay.ErrorShown());
  EXPECT_EQ(actions.done, "overlay ");
  EXPECT_TRUE(keys.ClickReachesGame());
}

TEST_F(PlayerKeysTest, APageReleasesTheHeldKeysWhenItLosesTheFocus) {
  PlayerKeys page(actions, {.reload = false, .fullScreen = false, .screenshot = false, .releaseHeldKeys = true});
  const int32_t left = KeyCode("left"), a = KeyCode("a");
  page.HandleKey({left, true}, left, out);
  page.HandleKey({a, true}, a, out);
  page.HandleKey({a, false}, a, out);
  page.HandleKey({a, true, true}, a, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_FALSE(out[3].repeat) << "a repeat of a key the game does not hold is a press";
  page.HandleKey({a, true, true}, a, out);
  EXPECT_TRUE(out[4].repeat);
  out.clear();
  page.SetFocused(false, out);
  EXPECT_EQ(Kinds(out), "3:37 3:65 " + std::to_string(ShellEvent::kDeactivate) + ":0 ");
  out.clear();
  page.SetFocused(true, out);
  page.SetFocused(false, out);
  EXPECT_EQ(Kinds(out), "0:0 1:0 ") << "released once";

  // The desktop's keyboard reports its own releases, and its repeats as they come.
  keys.HandleKey({left, true}, left, out);
  keys.HandleKey({a, true, true}, a, out);
  out.clear();
  keys.SetFocused(false, out);
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kDeactivate) + ":0 ");
}

TEST(PointerToDevice, ThePictureIsScaledBackAndTurnedToTheNaturalOrientation) {
  // A 240x320 device shown at twice its size, 10 pixels in from the left and
  // 4 from the top (the back buffer of a turned device is 320x240).
  struct Case {
    int orientation;
    double x, y;
    int32_t deviceX, deviceY;
  };
  const Case cases[] = {
      {0, 10, 4, 0, 0},     {0, 11.9, 5.9, 0, 0},   {0, 12, 6, 1, 1},      {0, 489, 643, 239, 319},
      {0, 9, 3, -1, -1},    {2, 10, 4, 239, 319},   {3, 10, 4, 239, 0},    {3, 10 + 2 * 319, 4, 239, 319},
      {1, 10, 4, 0, 319},   {1, 10, 4 + 2 * 239, 239, 319},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " at " << c.x << "," << c.y);
    const bool turned = c.orientation == 1 || c.orientation == 3;
    const ShownPicture shown{10, 4, turned ? 640.0 : 480.0, turned ? 480.0 : 640.0};
    int32_t x = 0, y = 0;
    PointerToDevice(c.x, c.y, shown, c.orientation, 240, 320, x, y);
    EXPECT_EQ(x, c.deviceX);
    EXPECT_EQ(y, c.deviceY);
  }
}

}  // namespace
}  // namespace zub
