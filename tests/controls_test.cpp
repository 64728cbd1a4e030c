// The person's controls: which of their keys and pad buttons press the
// handheld's buttons, the codes the game then gets, and the file that keeps
// them for all games and for one.
#include "input/controls.h"

#include <gtest/gtest.h>

#include "input/controller_map.h"
#include "input/controls_file.h"
#include "input/key_codes.h"
#include "support/game_runner.h"

namespace zub {
namespace {

// Key codes worked out once for the letters that the tests bind again and again.
constexpr int32_t kW = KeyCode("w"), kZ = KeyCode("z"), kA = KeyCode("a");

TEST(Controls, TheGameGetsTheHandheldCodeOfTheButtonAKeyPresses) {
  // A key is looked up in two steps: the controls say which button it presses, and the assignment
  // says which code the game gets for that button. With Z on Fire 1 the default assignment gives
  // 32 and the platform one gives 200.
  const KeyAssignment handheld;
  Controls moved = Controls::Defaults();
  moved.Set(KeyAssignment::kUp, {{kW}, {}});  // Up from the arrow to W
  moved.Bind(KeyAssignment::kFire1, kZ);       // Z presses Fire 1 too
  KeyAssignment platform;                      // a device whose fire 1 is another code
  platform.codes[KeyAssignment::kFire1] = 200;
  struct Case {
    // The cases refer to the controls and assignments without copying them, so those objects have
    // to stay alive until the loop has run.
    const Controls& controls;
    const KeyAssignment& assignment;
    int32_t key;
    int32_t code;
  };
  const Controls defaults = Controls::Defaults();
  const Case cases[] = {
      {defaults, handheld, KeyCode("up"), 38},     {defaults, handheld, KeyCode("space"), 32},
      {defaults, handheld, KeyCode("shift"), 16},  {defaults, handheld, kA, kA},  // not the handheld's: as itself
      {moved, handheld, kW, 38},                   {moved, handheld, KeyCode("up"), 0},
      {moved, handheld, kZ, 32},                   {moved, handheld, KeyCode("space"), 32},
      {moved, handheld, KeyCode("down"), 40},      {moved, platform, kZ, 200},
      {moved, platform, KeyCode("space"), 200},
  };
  // An unbound key passes as itself only when it is not one of the handheld's, as with A. The up
  // arrow gives 0 once Up has moved to W; otherwise the game would still see Up from it.
  for (const Case& c : cases) EXPECT_EQ(c.controls.GameCodeOfKey(c.key, c.assignment), c.code) << c.key;
}

TEST(Controls, AKeyOrPadButtonPressesOneButtonOnly) {
  Controls controls = Controls::Defaults();
  // Binding takes the key or pad button away from the button that had it. Space and pad A were all
  // that Fire 1 had, so its two lists end up empty.
  controls.Bind(KeyAssignment::kFire3, KeyCode("space"));
  controls.Bind(KeyAssignment::kStart, PadButton::kA);
  EXPECT_EQ(controls.ButtonOfKey(KeyCode("space")), KeyAssignment::kFire3);
  EXPECT_TRUE(controls.Of(KeyAssignment::kFire1).keys.empty());
  EXPECT_EQ(controls.ButtonOfPad(PadButton::kA), KeyAssignment::kStart);
  EXPECT_TRUE(controls.Of(KeyAssignment::kFire1).pads.empty());
  EXPECT_EQ(controls.GameCodeOfPad(PadButton::kA, KeyAssignment{}), 13);
  EXPECT_EQ(controls.GameCodeOfPad(PadButton::kY, KeyAssignment{}), 0) << "bound to nothing";
}

TEST(Controls, BindingsAsTextAndAsShown) {
  // 250 has no name, so it is written as a number in the text and shown as "key 250".
  const Controls::Binding up{{KeyCode("up"), kW, 250}, {PadButton::kUp, PadButton::kStickUp}};
  EXPECT_EQ(Controls::Text(up), "up w 250 pad:dpup pad:leftstick-up");
  EXPECT_EQ(Controls::ParseBinding("  up  w 250 pad:dpup pad:leftstick-up "), up);
  EXPECT_EQ(Controls::ParseBinding(""), Controls::Binding{});
  // One bad word refuses the whole binding. nullopt means refused, which differs from a valid
  // binding that holds nothing. 250 is accepted as a number, but 0 and 255 are not, nor is a
  // number with letters after it.
  for (const char* bad : {"pad:nothing", "nokey", "0", "255", "12x"})
    EXPECT_EQ(Controls::ParseBinding(bad), std::nullopt) << bad;
  EXPECT_EQ(Controls::Label(up), "Up arrow, W, key 250, d-pad up, left stick up");
  EXPECT_EQ(Controls::Label({}), "none");
}

TEST(ControlsFile, AllGamesAndEachGamesOwnButtons) {
  ControlsFile file;
  // A line replaces the whole binding of its button, so Up loses its default stick direction here.
  // The bad line for Down leaves the default in place, and the section named other has no effect.
  file.Parse(
      "[all]\nup=w pad:dpup\nfire9=z\ndown=pad:nothing\n"
      "[game rocks-1f3a9c0e]\nfire1=z pad:y\n"
      "[other]\nup=a\n");
  Controls all = Controls::Defaults();
  all.Set(KeyAssignment::kUp, {{kW}, {PadButton::kUp}});
  EXPECT_EQ(file.ForAll(), all) << "an unknown button and a bad binding are left out";
  EXPECT_TRUE(file.HasOwn("rocks-1f3a9c0e"));
  // A game's controls are those for all games with the game's own lines laid over them: Fire 1
  // comes from its section, and Up on W from [all].
  const Controls rocks = file.ForGame("rocks-1f3a9c0e");
  EXPECT_EQ(rocks.ButtonOfKey(kZ), KeyAssignment::kFire1);
  EXPECT_EQ(rocks.ButtonOfPad(PadButton::kY), KeyAssignment::kFire1);
  EXPECT_EQ(rocks.ButtonOfKey(kW), KeyAssignment::kUp) << "all games' for the other buttons";
  EXPECT_EQ(file.ForGame("another-00000000"), all);

  ControlsFile again;
  again.Parse(file.Serialize());
  EXPECT_EQ(again.ForAll(), file.ForAll());
  EXPECT_EQ(again.ForGame("rocks-1f3a9c0e"), rocks);

  // Back to all games' buttons: the game has none of its own.
  file.SetForGame("rocks-1f3a9c0e", all);
  // Setting controls equal to those for all games removes the game's section, so later changes for
  // all games reach it again.
  EXPECT_FALSE(file.HasOwn("rocks-1f3a9c0e"));
  Controls own = all;
  own.Bind(KeyAssignment::kFire2, kA);
  file.SetForGame("rocks-1f3a9c0e", own);
  EXPECT_EQ(file.ForGame("rocks-1f3a9c0e"), own);
  // Only buttons that differ from all games' are written, so fire2 follows the section header
  // directly. Its line holds the full binding: the default ctrl and pad:b with the added a.
  EXPECT_NE(file.Serialize().find("[game rocks-1f3a9c0e]\nfire2=ctrl a pad:b\n"), std::string::npos)
      << file.Serialize();
}

TEST(ControlsFile, SavedInOneStepIntoAFolderMadeForIt) {
  testing::TempDir dir;
  ControlsFile file;
  Controls mine = Controls::Defaults();
  mine.Bind(KeyAssignment::kLeft, KeyCode("a"));
  file.SetForAll(mine);
  const std::string path = dir.File("config/zub/controls.ini");
  ASSERT_TRUE(file.Save(path));
  ControlsFile loaded;
  loaded.Load(path);
  EXPECT_EQ(loaded.ForAll(), mine);
  ControlsFile missing;
  missing.Load(dir.File("none.ini"));
  EXPECT_EQ(missing.ForAll(), Controls::Defaults());
  int error = 0;
  // A plain file stands where the folder would have to be, so the folder cannot be made and Save
  // fails with an error code. error starts at 0, so any other value was set by Save.
  dir.Write("file", "x");
  EXPECT_FALSE(file.Save(dir.File("file/controls.ini"), &error));
  EXPECT_NE(error, 0);
}

TEST(ControllerMap, PadButtonsPressWhatTheControlsSay) {
  ControllerMap map;
  Controls controls = Controls::Defaults();
  controls.Set(KeyAssignment::kFire1, {{}, {PadButton::kY}});
  controls.Set(KeyAssignment::kLeft, {{}, {PadButton::kLeftShoulder}});
  map.SetControls(controls);
  // Writes events as text, such as "+32" for code 32 going down and "-32" for it going up; an
  // empty text means that the game gets nothing.
  auto codes = [](const std::vector<ShellEvent>& events) {
    std::string text;
    for (const ShellEvent& e : events) text += (e.kind == ShellEvent::kKeyDown ? "+" : "-") + std::to_string(e.code);
    return text;
  };
  EXPECT_EQ(codes(map.Button(0, PadButton::kY, true)), "+32");
  EXPECT_EQ(codes(map.Button(0, PadButton::kA, true)), "") << "A presses nothing now";
  EXPECT_EQ(codes(map.Button(0, PadButton::kLeftShoulder, true)), "+37");
  EXPECT_EQ(codes(map.Stick(0, false, -30000)), "") << "the stick's left is no longer Left";
  // Changed while held: the release matches the press.
  map.SetControls(Controls::Defaults());
  // Y is bound to nothing under the defaults, so 32 can only come from what was remembered at the
  // press. Looking it up anew would give no release and leave the button held in the game.
  EXPECT_EQ(codes(map.Button(0, PadButton::kY, false)), "-32");
  EXPECT_EQ(codes(map.Button(0, PadButton::kLeftShoulder, false)), "-37");
}

TEST(ControllerMap, AButtonHeldByAKeyAndAPadGoesUpWithTheLast) {
  ControllerMap map;
  auto codes = [](const std::vector<ShellEvent>& events) {
    std::string text;
    for (const ShellEvent& e : events) text += (e.kind == ShellEvent::kKeyDown ? "+" : "-") + std::to_string(e.code);
    return text;
  };
  // Holds are tracked by the code they press, whichever key or pad it comes from. Space and pad A
  // both give 32, so the game sees one press and, after the last of them is let go, one release.
  EXPECT_EQ(codes(map.Key(KeyCode("space"), 32, true)), "+32");
  EXPECT_EQ(codes(map.Button(0, PadButton::kA, true)), "");
  EXPECT_EQ(codes(map.Key(KeyCode("space"), 32, false)), "") << "the pad holds it";
  EXPECT_EQ(codes(map.Button(0, PadButton::kA, false)), "-32");
  EXPECT_EQ(codes(map.Key(KeyCode("down"), 40, false)), "-40") << "a release whose press came before the focus";
  // Pad 1 takes Down and keeps it to the end, so the key release that follows has no press of its
  // own and must not lift the pad's.
  EXPECT_EQ(codes(map.Button(1, PadButton::kDown, true)), "+40");
  EXPECT_EQ(codes(map.Key(KeyCode("down"), 40, false)), "") << "nor while a pad holds the button";
}

}  // namespace
}  // namespace zub
