// The player's overlay: what it says, how errors repeat and hide, and that it
// is drawn only where something is shown.
#include "shell/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zub {
namespace {

// Matches whole lines, so "script error" does not match "script error  x120".
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Pixels with some opacity in rows [top, bottom).
int OpaquePixels(const OverlayPicture& p, int top, int bottom) {
  // Counts by the fourth byte of each RGBA pixel, whatever its colour. The caller keeps bottom
  // within the picture's height.
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < p.width; ++x) n += p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3] != 0;
  return n;
}

// The cases cover both prefixes, "ERR||" and "ERR|", and several script names in one message. Only
// a complete [string "..."] is replaced by its lower-case name; one without its closing part stays
// as it is, and so does the capital text around it.
TEST(Overlay, ScreenTextNamesTheMemberAndDropsThePrefix) {
  const std::pair<std::string, std::string> cases[] = {
      {"ERR||[string \"MAIN.ZUB\"]:4: boom", "main.zub:4: boom"},
      {"ERR|LOADSOUND: OUTBOUND", "LOADSOUND: OUTBOUND"},
      {"SCRIPT util.zub NOT LOADED! [string \"UTIL.ZUB\"]:2: x [string \"MAIN.ZUB\"]:9:",
       "SCRIPT util.zub NOT LOADED! util.zub:2: x main.zub:9:"},
      {"[string \"MAIN.ZUB", "[string \"MAIN.ZUB"},
      {"plain", "plain"},
  };
  for (const auto& [logged, shown] : cases) EXPECT_EQ(ScreenText(logged), shown) << logged;
}

TEST(Overlay, ErrorsCountRepeatsAndHideUntilTheNextNewOne) {
  Overlay overlay;
  EXPECT_FALSE(overlay.Visible());
  EXPECT_FALSE(overlay.DismissError()) << "nothing to hide";
  overlay.ReportError("ERR||[string \"MAIN.ZUB\"]:3: boom", {"[string \"MAIN.ZUB\"]:3: in function 'onmainloop'"});
  // One report above and 119 here give the x120 below. These carry no traceback and must not wipe
  // out the first one.
  for (int i = 0; i < 119; ++i) overlay.ReportError("ERR||[string \"MAIN.ZUB\"]:3: boom", {});
  const auto text = overlay.Text();
  EXPECT_TRUE(Contains(text, "script error  x120")) << text[0];
  EXPECT_TRUE(Contains(text, "main.zub:3: boom"));
  EXPECT_TRUE(Contains(text, "  main.zub:3: in function 'onmainloop'")) << "the first traceback is kept";
  // Unlike the lines on screen, this text is one string with a tab before each traceback entry.
  EXPECT_EQ(overlay.ErrorText(), "main.zub:3: boom\nstack traceback:\n\tmain.zub:3: in function 'onmainloop'\n");

  EXPECT_TRUE(overlay.DismissError());
  EXPECT_FALSE(overlay.ErrorShown());
  // A script that fails in every frame would otherwise bring the panel back right after it was
  // hidden.
  overlay.ReportError("ERR||[string \"MAIN.ZUB\"]:3: boom", {});
  EXPECT_FALSE(overlay.ErrorShown()) << "a repeat stays hidden";
  overlay.ReportError("ERR||other", {});
  EXPECT_TRUE(overlay.ErrorShown()) << "a new error shows again";
  // The plain line without a count shows that the new message starts its own count instead of
  // going on from 120.
  EXPECT_TRUE(Contains(overlay.Text(), "script error"));
}

TEST(Overlay, DrawsOnlyWhatIsShown) {
  Overlay overlay;
  OverlayPicture picture;
  // One picture serves all the calls, so Render() must set its size and clear what an earlier call
  // drew.
  overlay.Render(240, 320, picture);
  ASSERT_EQ(picture.rgba.size(), 240u * 320 * 4);
  EXPECT_EQ(OpaquePixels(picture, 0, 320), 0) << "the game shows through";

  overlay.ReportError("ERR||boom", {});
  overlay.Render(240, 320, picture);
  // Rows 0 to 199 stay clear and the last 40 rows hold something, which pins the panel to the
  // bottom.
  EXPECT_EQ(OpaquePixels(picture, 0, 200), 0) << "the error panel lies at the bottom";
  EXPECT_GT(OpaquePixels(picture, 280, 320), 0);

  overlay.SetNotResponding("main.zub:12");
  EXPECT_TRUE(Contains(overlay.Text(), "the game is not responding (main.zub:12)"));
  overlay.Render(240, 320, picture);
  // The notice appears at the top, while the error panel is still shown below.
  EXPECT_GT(OpaquePixels(picture, 0, 20), 0);
  overlay.SetNotResponding("");
  EXPECT_FALSE(Contains(overlay.Text(), "the game is not responding (main.zub:12)"));

  Overlay none;
  none.ShowNoGame({"ZUB 0.2462", "no zub.dat in /games/x"});
  none.ReportError("ERR||not shown over the no-game screen", {});
  // The no-game lines stand alone: the error reported after them adds nothing to the text.
  EXPECT_EQ(none.Text(), (std::vector<std::string>{"ZUB 0.2462", "no zub.dat in /games/x"}));
  none.Render(100, 80, picture);
  // All 8000 pixels are opaque here, unlike the pictures above, where the rest stays transparent.
  EXPECT_EQ(OpaquePixels(picture, 0, 80), 100 * 80) << "over black";
}

TEST(Overlay, LongTextsWrapInsideThePicture) {
  Overlay overlay;
  // One word of 400 letters offers no space to break at, so wrapping has to split inside the word.
  overlay.ReportError("ERR||" + std::string(400, 'w'), {});
  OverlayPicture picture;
  overlay.Render(120, 200, picture);
  // No text pixel may fall in the right margin: wrapped, not cut.
  for (int y = 0; y < picture.height; ++y)
    for (int x = picture.width - 3; x < picture.width; ++x) {
      // Text is recognised by pure white; in a picture 120 wide the margin checked is columns 117
      // to 119.
      const uint8_t* px = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
      EXPECT_FALSE(px[0] == 255 && px[1] == 255 && px[2] == 255) << x << "," << y;
    }
}

TEST(Overlay, TheConsoleKeepsTheLatestLinesAndScrolls) {
  Overlay overlay;
  for (size_t i = 0; i < Overlay::kConsoleLines + 50; ++i) overlay.AddConsoleLine("line " + std::to_string(i), i % 2);
  EXPECT_FALSE(overlay.Visible());
  overlay.ToggleConsole();
  auto text = overlay.Text();
  EXPECT_EQ(text.size(), Overlay::kConsoleLines + 1) << "the lines and the hint";
  EXPECT_EQ(text.front(), "line 50");
  // The hint comes last, so the newest console line is the one before it.
  EXPECT_EQ(text[text.size() - 2], "line 449");
  overlay.ScrollConsole(10);
  text = overlay.Text();
  EXPECT_EQ(text[text.size() - 2], "line 439");
  // Scrolling back beyond the newest line stops there: from 10 lines up, -100 ends at 0 and not at
  // -90.
  overlay.ScrollConsole(-100);
  EXPECT_EQ(overlay.Text()[overlay.Text().size() - 2], "line 449");
  const uint64_t version = overlay.Version();
  overlay.ToggleConsole();
  // The version changes with what is shown, so comparing two values tells whether the overlay has
  // to be drawn again.
  EXPECT_NE(overlay.Version(), version);
  EXPECT_FALSE(overlay.Visible());
}

}  // namespace
}  // namespace zub
