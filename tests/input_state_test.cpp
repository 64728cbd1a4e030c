#include <gtest/gtest.h>

#include "support/host_fixture.h"

namespace zub {
namespace {

using testing::RunScript;
using testing::TempDir;

// Each frame reports what the script polls through the loop's error message.
constexpr const char* kPollingScript = R"(
function onmainloop()
  error(string.format("F%d k=%d d=%d x=%d y=%d in=%s", getnumiterations(), numkeypress(32),
        mousedown(), mousex(), mousey(), tostring(mousein(0, 0, 10, 10))), 0)
end
function onstylusup(x, y)
  error(string.format("UP %d %d x=%d d=%d", x, y, mousex(), mousedown()), 0)
end
)";

TEST(InputPolling, CountersFollowTheEventsFrameByFrame) {
  TempDir dir;
  const auto run = RunScript(dir, kPollingScript, 8, {},
                             "3 key_down 32\n3 pen_down 10 10\n5 pen_move 11 10\n"
                             "6 pen_up 11 10\n6 key_up 32\n8 key_down 32\n8 key_up 32\n");
  const char* expected[] = {
      "SYS ONGAMELOOP ERROR F0 k=0 d=0 x=-1 y=-1 in=false",  // frame 2: before any event
      "SYS ONGAMELOOP ERROR F1 k=1 d=1 x=10 y=10 in=true",   // pressed since the last frame
      "SYS ONGAMELOOP ERROR F2 k=2 d=2 x=10 y=10 in=true",   // held
      "SYS ONGAMELOOP ERROR F3 k=3 d=3 x=11 y=10 in=false",  // moved out of the rectangle
      "SYS STYLUSUP ERROR UP 11 10 x=11 d=4",                // still down inside onstylusup
      "SYS ONGAMELOOP ERROR F4 k=0 d=0 x=-1 y=-1 in=false",  // released
      "SYS ONGAMELOOP ERROR F5 k=0 d=0 x=-1 y=-1 in=false",
      "SYS ONGAMELOOP ERROR F6 k=0 d=0 x=-1 y=-1 in=false",  // press and release between frames
  };
  int at = 0;
  for (const char* line : expected) {
    const int found = run.Find(line, at);
    ASSERT_GE(found, 0) << line << "\n" << run.Joined();
    at = found + 1;
  }
}

class InputFunctions : public testing::HostFixture {};

TEST_F(InputFunctions, KeyCodesOfTheDesktopShell) {
  EXPECT_EQ(Eval("table.concat({keyup(), keydown(), keyleft(), keyright()}, ',')"), "38,40,37,39");
  EXPECT_EQ(Eval("table.concat({keyfire1(), keyfire2(), keyfire3()}, ',')"), "32,17,16");
}

TEST_F(InputFunctions, NumKeyPressRangeAndWrap) {
  Key(ShellEvent::kKeyDown, 254);
  Key(ShellEvent::kKeyDown, 0);
  EXPECT_EQ(Number("numkeypress(254)"), 1);
  EXPECT_EQ(Number("numkeypress(254.9)"), 1);
  EXPECT_EQ(Number("numkeypress()"), 1);  // a missing code reads as 0
  EXPECT_EQ(Number("numkeypress(255)"), 0);
  EXPECT_EQ(Number("numkeypress(-1)"), 0);
  Key(ShellEvent::kKeyUp, 0);
  EXPECT_EQ(Number("numkeypress()"), 0);
  Key(ShellEvent::kKeyDown, 300);  // no counter, no crash
  EXPECT_EQ(Number("numkeypress(300)"), 0);

  host->Input().keyFrames[5] = 65534;
  host->Step(*display);
  EXPECT_EQ(Number("numkeypress(5)"), 65535);
  host->Step(*display);
  EXPECT_EQ(Number("numkeypress(5)"), 0);
  host->Step(*display);
  EXPECT_EQ(Number("numkeypress(5)"), 0);  // stays up until pressed again
}

TEST_F(InputFunctions, MouseInBoundsAreInclusive) {
  EXPECT_EQ(Eval("mousein(-5, -5, 5, 5)"), "true");  // the stylus is up at (-1, -1)
  Pen(ShellEvent::kPenDown, 10, 10);
  EXPECT_EQ(Eval("mousein(0, 0, 10, 10)"), "true");
  EXPECT_EQ(Eval("mousein(10, 10, 0, 0)"), "false");
  Pen(ShellEvent::kPenMove, 11, 10);
  EXPECT_EQ(Eval("mousein(0, 0, 10, 10)"), "false");
  EXPECT_EQ(Eval("mousein(11, 10, 11, 10)"), "true");
  EXPECT_EQ(Eval("mousein(11.7, 10, 11, 10.2)"), "true");  // truncated
}

}  // namespace
}  // namespace zub
