// The player's overlay: what it says, how errors repeat and hide, and that it
// is drawn only where something is shown.
#include "shell/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zub {
namespace {

// Compares whole lines, so an expected line must include its indentation and any repeat count.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Pixels with some opacity in rows [top, bottom).
int OpaquePixels(const OverlayPicture& p, int top, int bottom) {
  // Pixel (x, y) starts at byte (y * width + x) * 4, and its alpha is the fourth byte. In a
  // picture 240 wide, pixel (1, 2) has its alpha at 481 * 4 + 3 = 1927.
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < p.width; ++x) n += p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3] != 0;
  return n;
}

TEST(Overlay, ScreenTextNamesTheMemberAndDropsThePrefix) {
  // Only the name inside a complete [string "..."] is put in lower case, each time one occurs;
  // other capitals stay. A marker without its closing quote and bracket is left as it is.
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
  // One report above and 119 here give the x120 below. Their empty tracebacks must not replace the
  // one that came first.
  for (int i = 0; i < 119; ++i) overlay.ReportError("ERR||[string \"MAIN.ZUB\"]:3: boom", {});
  const auto text = overlay.Text();
  EXPECT_TRUE(Contains(text, "script error  x120")) << text[0];
  EXPECT_TRUE(Contains(text, "main.zub:3: boom"));
  EXPECT_TRUE(Contains(text, "  main.zub:3: in function 'onmainloop'")) << "the first traceback is kept";
  // ErrorText leaves out the count and indents the traceback with a tab, where Text uses two
  // spaces.
  EXPECT_EQ(overlay.ErrorText(), "main.zub:3: boom\nstack traceback:\n\tmain.zub:3: in function 'onmainloop'\n");

  EXPECT_TRUE(overlay.DismissError());
  EXPECT_FALSE(overlay.ErrorShown());
  // The text is compared with the error that was dismissed: an error raised on every frame would
  // otherwise bring the panel back at once.
  overlay.ReportError("ERR||[string \"MAIN.ZUB\"]:3: boom", {});
  EXPECT_FALSE(overlay.ErrorShown()) << "a repeat stays hidden";
  overlay.ReportError("ERR||other", {});
  EXPECT_TRUE(overlay.ErrorShown()) << "a new error shows again";
  EXPECT_TRUE(Contains(overlay.Text(), "other"));
}

TEST(Overlay, DrawsOnlyWhatIsShown) {
  Overlay overlay;
  OverlayPicture picture;
  // Render sizes the picture itself, four bytes a pixel, and the same picture is reused below for
  // other contents and sizes.
  overlay.Render(240, 320, picture);
  ASSERT_EQ(picture.rgba.size(), 240u * 320 * 4);
  EXPECT_EQ(OpaquePixels(picture, 0, 320), 0) << "the game shows through";

  overlay.ReportError("ERR||boom", {});
  overlay.Render(240, 320, picture);
  EXPECT_EQ(OpaquePixels(picture, 0, 200), 0) << "the error panel lies at the bottom";
  EXPECT_GT(OpaquePixels(picture, 280, 320), 0);

  // This line is drawn at the top, away from the error panel, so the two can be shown together. An
  // empty string takes it away again.
  overlay.SetNotResponding("main.zub:12");
  EXPECT_TRUE(Contains(overlay.Text(), "the game is not responding (main.zub:12)"));
  overlay.Render(240, 320, picture);
  EXPECT_GT(OpaquePixels(picture, 0, 20), 0);
  overlay.SetNotResponding("");
  EXPECT_FALSE(Contains(overlay.Text(), "the game is not responding (main.zub:12)"));

  Overlay none;
  none.ShowNoGame({"ZUB 0.2462", "no zub.dat in /games/x"});
  // The no-game screen takes precedence: a reported error adds nothing to its text.
  none.ReportError("ERR||not shown over the no-game screen", {});
  EXPECT_EQ(none.Text(), (std::vector<std::string>{"ZUB 0.2462", "no zub.dat in /games/x"}));
  none.Render(100, 80, picture);
  // All 8000 pixels are opaque here, because there is no game picture to show through.
  EXPECT_EQ(OpaquePixels(picture, 0, 80), 100 * 80) << "over black";
}

TEST(Overlay, LongTextsWrapInsideThePicture) {
  Overlay overlay;
  // 400 letters without a space: wrapping has to break inside a word, as there is no other place
  // to break.
  overlay.ReportError("ERR||" + std::string(400, 'w'), {});
  OverlayPicture picture;
  overlay.Render(120, 200, picture);
  // No text pixel may fall in the right margin: wrapped, not cut.
  for (int y = 0; y < picture.height; ++y)
    for (int x = picture.width - 3; x < picture.width; ++x) {
      // Pure white is taken as the text colour. The three columns tested, 117 to 119 in this
      // picture, may hold the panel's background but no glyph.
      const uint8_t* px = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
      EXPECT_FALSE(px[0] == 255 && px[1] == 255 && px[2] == 255) << x << "," << y;
    }
}

TEST(Overlay, TheConsoleKeepsTheLatestLinesAndScrolls) {
  Overlay overlay;
  for (size_t i = 0; i < Overlay::kConsoleLines + 50; ++i) overlay.AddSystemLine("line " + std::to_string(i));
  EXPECT_FALSE(overlay.Visible());
  overlay.ToggleConsole();
  auto text = overlay.Text();
  EXPECT_EQ(text.size(), Overlay::kConsoleLines + 1) << "the lines and the hint";
  EXPECT_EQ(text.front(), "line 50");
  // The hint is the last entry, so the newest line is the one before it.
  EXPECT_EQ(text[text.size() - 2], "line 449");
  overlay.ScrollConsole(10);
  text = overlay.Text();
  EXPECT_EQ(text[text.size() - 2], "line 439");
  // Scrolling stops at the newest line: from 10 lines back, -100 ends at 0 and not beyond it.
  overlay.ScrollConsole(-100);
  EXPECT_EQ(overlay.Text()[overlay.Text().size() - 2], "line 449");
  const uint64_t version = overlay.Version();
  overlay.ToggleConsole();
  // A change of what is shown must change the version, which tells a caller that the picture it
  // has is out of date.
  EXPECT_NE(overlay.Version(), version);
  EXPECT_FALSE(overlay.Visible());
}

}  // namespace
}  // namespace zub

namespace zub {
namespace {

TEST(OverlayConsole, ShowsAReportedMessageOnceAndFiltersByKind) {
  Overlay overlay;
  overlay.AddSystemLine("FIXING FPS: 60");
  // A reported error comes to both logs; an announced message too.
  overlay.AddSystemLine("[string \"MAIN.ZUB\"]:2: boom");
  // This has the text of the system line just before it once the prefix is off, so the two become
  // one console line, marked as an error.
  overlay.AddHostLine(0, "ERR||[string \"MAIN.ZUB\"]:2: boom");
  // The second argument marks the line as the script's own output, which the second filter step
  // selects.
  overlay.AddSystemLine("hello from the game", true);
  overlay.AddSystemLine("LOADED");
  overlay.AddHostLine(3, "INF||LOADED");
  // No system line precedes this one with the same text, so it gets a line of its own.
  overlay.AddHostLine(0, "ERR||only in the host log");
  overlay.ToggleConsole();
  const auto lines = [&overlay] {
    auto text = overlay.Text();
    text.pop_back();  // the hint
    return text;
  };
  EXPECT_EQ(lines(), (std::vector<std::string>{"FIXING FPS: 60", "[string \"MAIN.ZUB\"]:2: boom", "hello from the game",
                                               "LOADED", "only in the host log"}));
  // The filter steps from everything to errors, then to the script's own output, and back to
  // everything.
  overlay.CycleConsoleFilter();
  EXPECT_EQ(lines(), (std::vector<std::string>{"[string \"MAIN.ZUB\"]:2: boom", "only in the host log"}));
  EXPECT_NE(overlay.Text().back().find("errors"), std::string::npos) << overlay.Text().back();
  overlay.CycleConsoleFilter();
  EXPECT_EQ(lines(), (std::vector<std::string>{"hello from the game"}));
  overlay.CycleConsoleFilter();
  EXPECT_EQ(lines().size(), 5u) << "all again";
  // Two equal lines in a row are two messages.
  overlay.AddSystemLine("again");
  overlay.AddSystemLine("again");
  // Five lines and two more: only a system line and its host line are merged, never two system
  // lines.
  EXPECT_EQ(lines().size(), 7u);
}

TEST(OverlayErrors, TheFirstErrorStaysAboveADifferentLatestOneUntilCleared) {
  Overlay overlay;
  overlay.ReportError("ERR||SCRIPT util.zub NOT LOADED! [string \"UTIL.ZUB\"]:3: '=' expected", {});
  for (int i = 0; i < 5; ++i)
    overlay.ReportError("ERR||[string \"MAIN.ZUB\"]:9: attempt to call global 'helper' (a nil value)",
                        {"[string \"MAIN.ZUB\"]:9: in function 'onmainloop'"});
  const auto text = overlay.Text();
  // Gives a line's index, or text.size() when it is missing. The comparisons form a rising chain
  // that ends below text.size(), so together they prove that each line is present as well as in
  // order.
  const auto at = [&text](const std::string& line) { return std::find(text.begin(), text.end(), line) - text.begin(); };
  EXPECT_LT(at("first script error"), at("SCRIPT util.zub NOT LOADED! util.zub:3: '=' expected"));
  // x5 counts the latest error alone; the 6 in brackets includes the first one.
  EXPECT_LT(at("SCRIPT util.zub NOT LOADED! util.zub:3: '=' expected"), at("latest script error  x5  (6 errors)"));
  EXPECT_LT(at("latest script error  x5  (6 errors)"), at("main.zub:9: attempt to call global 'helper' (a nil value)"));
  EXPECT_LT(at("main.zub:9: attempt to call global 'helper' (a nil value)"), static_cast<long>(text.size()));
  EXPECT_EQ(overlay.ErrorText(),
            "SCRIPT util.zub NOT LOADED! util.zub:3: '=' expected\n"
            "main.zub:9: attempt to call global 'helper' (a nil value)\nstack traceback:\n"
            "\tmain.zub:9: in function 'onmainloop'\n");

  overlay.ClearErrors();
  EXPECT_FALSE(overlay.ErrorShown());
  EXPECT_FALSE(overlay.Visible());
  overlay.ReportError("ERR||new run", {});
  // The heading is back to the plain form, without "first", "latest" or a count, so nothing of the
  // cleared errors remains.
  EXPECT_EQ(overlay.Text().front(), "script error") << "the count starts again";
}

TEST(OverlayToasts, ShowForTwoSecondsInTheTopRightCorner) {
  uint64_t now = 1000;
  // The overlay reads the time through this function, so the test moves the clock by changing now
  // and does not have to wait.
  Overlay overlay([&now] { return now; });
  overlay.Toast("sound off");
  EXPECT_TRUE(overlay.Visible());
  OverlayPicture picture;
  overlay.Render(240, 320, picture);
  EXPECT_GT(OpaquePixels(picture, 0, 20), 0);
  EXPECT_EQ(OpaquePixels(picture, 40, 320), 0) << "a corner, not the picture";
  // Starts at the right edge and moves left with each opaque pixel found, ending at the left side
  // of the toast.
  int leftmost = picture.width;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + 3]) leftmost = std::min(leftmost, x);
  EXPECT_GT(leftmost, 120) << "at the right";

  now += 1000;
  overlay.Toast("screenshot saved: /g/screenshot-0001.png");
  const uint64_t version = overlay.Version();
  // The first toast began at 1000 and the second at 2000. The clock is now at 1000 + kToastMs,
  // just where the first ends, while the second has 1000 left.
  now += Overlay::kToastMs - 1000;
  // The version changes here through the passing of time alone, with no call that alters the
  // overlay. A window that compares versions therefore notices that a toast has gone.
  EXPECT_NE(overlay.Version(), version) << "the first ran out: the window shows that";
  EXPECT_EQ(overlay.Text(), (std::vector<std::string>{"screenshot saved: /g/screenshot-0001.png"}));
  now += 1000;
  EXPECT_FALSE(overlay.Visible());
  // A burst shows three at once, and the others each for their full time after.
  for (int i = 0; i < 5; ++i) overlay.Toast("toast " + std::to_string(i));
  EXPECT_EQ(overlay.Text(), (std::vector<std::string>{"toast 0", "toast 1", "toast 2"}));
  now += Overlay::kToastMs;
  // Toasts 3 and 4 start their time when they are first shown, not when they were added; otherwise
  // they would have run out together with the first three.
  EXPECT_EQ(overlay.Text(), (std::vector<std::string>{"toast 3", "toast 4"}));
  now += Overlay::kToastMs - 1;
  // The end is exclusive: a toast is still shown at kToastMs - 1 and gone at kToastMs.
  EXPECT_EQ(overlay.Text(), (std::vector<std::string>{"toast 3", "toast 4"}));
  now += 1;
  EXPECT_FALSE(overlay.Visible());
}

TEST(OverlaySize, OneOverlayPixelIsTheSamePointsInEveryShell) {
  struct Case {
    double wide, high;
    int32_t width, height;
  };
  // The scale is a whole number: 1 for the first two, 2 for 720 x 960 and 3 for 960 x 1280.
  // Division rounds down, so 1280 / 3 gives 426.
  const Case cases[] = {{240, 320, 240, 320}, {480, 640, 480, 640}, {720, 960, 360, 480}, {960, 1280, 320, 426}};
  for (const Case& c : cases) {
    const OverlaySize size = OverlaySizeFor(c.wide, c.high);
    EXPECT_EQ(size.width, c.width) << c.wide;
    EXPECT_EQ(size.height, c.height) << c.wide;
  }
  // A window without width must give an empty overlay, not a failed division or a minimum size.
  EXPECT_EQ(OverlaySizeFor(0, 320).width, 0);
}

}  // namespace
}  // namespace zub

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <memory>

namespace zub {
namespace {

// The no-game screen of a game at a path in mixed case, drawn as the
// desktop draws it at its smallest (240 x 320), against a reviewed picture.
// ZUB_UPDATE_GOLDEN=1 writes the picture anew (look at it before committing).
TEST(OverlayGolden, TheNoGameScreenShowsAMixedCasePathAsItIs) {
  Overlay overlay;
  overlay.ShowNoGame({"ZUB", "", "no game to play", "", "game: /home/Ana/Games/Foo-Bar_2",
                      "no zub.dat in /home/Ana/Games/Foo-Bar_2", "", "usage: zub [options] [GAME]",
                      "  (C) 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "", "esc or q: quit"});
  OverlayPicture got;
  overlay.Render(240, 320, got);
  const std::string golden = std::string(ZUB_SOURCE_DIR) + "/tests/data/overlay/no-game-mixed-case.png";
  // Setting the variable is enough, whatever its value. The test then goes on and compares with
  // the file it has just written.
  if (std::getenv("ZUB_UPDATE_GOLDEN")) {
    ASSERT_TRUE(stbi_write_png(golden.c_str(), got.width, got.height, 4, got.rgba.data(), got.width * 4));
  }
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds, so the bytes line up with
  // the overlay's RGBA. The pixels belong to stb and are released with its own function.
  std::unique_ptr<stbi_uc, void (*)(void*)> expected(stbi_load(golden.c_str(), &w, &h, &channels, 4), stbi_image_free);
  ASSERT_TRUE(expected) << golden;
  // The sizes must match before the pixels are compared: std::equal gets no end for the loaded
  // picture and would read past it if it were smaller.
  ASSERT_EQ(w, got.width);
  ASSERT_EQ(h, got.height);
  const bool same = std::equal(got.rgba.begin(), got.rgba.end(), expected.get());
  if (!same) {
    // The picture goes to the build directory, so a failing run leaves the reviewed one untouched
    // and the two can be compared by eye.
    const std::string out = std::string(ZUB_BINARY_DIR) + "/no-game-mixed-case-got.png";
    stbi_write_png(out.c_str(), got.width, got.height, 4, got.rgba.data(), got.width * 4);
    ADD_FAILURE() << "the no-game screen differs from " << golden << "; it is drawn in " << out;
  }
}

}  // namespace
}  // namespace zub
