// The frame loop as a game sees it: when the main script runs, when callbacks
// fire, how errors are logged and how the game ends.
#include <gtest/gtest.h>

#include "support/game_runner.h"

namespace zub {
namespace {

using testing::GameRun;
using testing::Member;
using testing::RunScript;
using testing::TempDir;

// Scripts report through errors raised in onmainloop: "error(text, 0)" is
// logged as "SYS ONGAMELOOP ERROR text".
std::string Reported(const std::string& text) { return "SYS ONGAMELOOP ERROR " + text; }

// The first two log lines are pinned to their places, the other nine only to their order, so
// unrelated lines may come between them.
TEST(FrameLoop, StartupMessagesComeInOrder) {
  TempDir dir;
  const GameRun run = RunScript(dir, "function onmainloop() quit() end", 10);
  // An ASSERT, since the lines below index the log directly. Eleven is the two pinned lines plus
  // the nine in rest.
  ASSERT_GE(run.log.size(), 11u) << run.Joined();
  EXPECT_EQ(run.log[0], "SYS FIXING FPS: 60");
  // rfind with position 0 can match only at the start, so this tests a prefix and leaves the rest
  // of the line open.
  EXPECT_EQ(run.log[1].rfind("SYS * REGISTERED ", 0), 0u);
  const std::vector<std::string> rest = {"SYS * GAMEGRID FUNCTIONS ENABLED",
                                         "SYS * AUDIO FUNCTIONS ENABLED",
                                         "SYS * TTF FONTS FUNCTIONS DISABLED",
                                         "SYS MAIN SCRIPT EXTRACTED!",
                                         "SYS MAIN SCRIPT LOADED!",
                                         "HOST 2 INF||MAIN SCRIPT LOADED!",
                                         "SYS MAIN SCRIPT EXECUTED!",
                                         "HOST 2 INF||MAIN SCRIPT EXECUTED!",
                                         "SYS onmainloop function found!"};
  int at = 1;
  for (const std::string& line : rest) {
    // Each search starts just behind the previous match, which makes this a test of order. A
    // missing line gives -1 and sets at back to 0, so the following lines are still looked for,
    // now from the top.
    const int found = run.Find(line, at);
    EXPECT_GT(found, at - 1) << line << "\n" << run.Joined();
    at = found + 1;
  }
  EXPECT_EQ(run.exitCode, 0);
}

// The calls fall in frames 2, 3 and 4, so the third one quits during frame 4, which still counts
// as shown. The limit of 100 frames is far enough away that it can't be what ended the run.
TEST(FrameLoop, MainChunkRunsInFrameTwoAndQuitEndsAfterTheFrameIsShown) {
  TempDir dir;
  // onmainloop is first called in frame 2; quitting in its third call ends
  // the game after frame 4 has been shown.
  const GameRun run = RunScript(dir, "n = 0 function onmainloop() n = n + 1 if n == 3 then quit() end end", 100);
  EXPECT_EQ(run.framesShown, 4u);
  EXPECT_EQ(run.exitCode, 0);
}

TEST(FrameLoop, WindowClosesAfterTheLastFrameOfTheRun) {
  TempDir dir;
  const GameRun run = RunScript(dir, "function onmainloop() end", 7);
  EXPECT_EQ(run.framesShown, 7u);
}

TEST(FrameLoop, ErrorsInOnmainloopAreLoggedEveryFrame) {
  TempDir dir;
  const GameRun run = RunScript(dir, "n = 0\nfunction onmainloop()\n n = n + 1\n error('boom ' .. n)\nend", 6);
  for (int frame = 1; frame <= 5; ++frame) {
    const std::string text = "[string \"MAIN.ZUB\"]:4: boom " + std::to_string(frame);
    EXPECT_TRUE(run.Logged("SYS ONGAMELOOP ERROR " + text)) << run.Joined();
    EXPECT_TRUE(run.Logged("HOST 0 ERR||" + text));
  }
  EXPECT_EQ(run.Count("ONGAMELOOP ERROR"), 5);
}

// Whatever goes wrong with the main script, all 20 frames must still be shown, and the fault must
// not turn into an onmainloop error in every frame.
TEST(FrameLoop, BrokenMainScriptsAreReportedAndTheLoopGoesOn) {
  struct Case {
    const char* what;
    bool archive;
    std::string script;
    std::vector<std::string> expected;
  } cases[] = {
      {"no archive", false, "", {"SYS CANNOT EXTRACT MAIN SCRIPT!"}},
      {"compile error", true, "function onmainloop(",
       {"SYS MAIN SCRIPT NOT LOADED! [string \"MAIN.ZUB\"]:1: <name> or '...' expected near '<eof>'",
        "HOST 0 ERR||MAIN SCRIPT NOT LOADED: [string \"MAIN.ZUB\"]:1: <name> or '...' expected near '<eof>'"}},
      {"run-time error", true, "function onmainloop() end\nerror('first run')",
       {"SYS MAIN SCRIPT NOT EXECUTED! [string \"MAIN.ZUB\"]:2: first run",
        "HOST 0 ERR||MAIN SCRIPT NOT EXECUTED: [string \"MAIN.ZUB\"]:2: first run"}},
      {"no onmainloop", true, "x = 1",
       {"SYS FATAL: onmainloop function not found!", "HOST 0 ERR||FATAL: onmainloop function not found!"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    GameRun run;
    if (c.archive) {
      run = RunScript(dir, c.script, 20);
    } else {
      // Without an archive the game starts on an empty directory. The limit repeats the 20 given
      // to RunScript, so one expected frame count serves all cases.
      HeadlessShell::Options options;
      options.frames = 20;
      run = testing::RunGame(dir.Path(), std::move(options));
    }
    for (const std::string& line : c.expected) EXPECT_TRUE(run.Logged(line)) << c.what << "\n" << run.Joined();
    EXPECT_EQ(run.framesShown, 20u) << c.what;
    EXPECT_EQ(run.Count("ONGAMELOOP"), 0) << c.what;
  }
}

TEST(FrameLoop, FirstFrameShowsTheBackgroundOnly) {
  TempDir dir;
  const GameRun run = RunScript(dir, "function onmainloop() end", 1);
  ASSERT_TRUE(run.lastFrame);
  EXPECT_EQ(run.lastFrame->Width(), 240);
  EXPECT_EQ(run.lastFrame->Height(), 320);
  EXPECT_EQ(run.lastFrame->Row(100)[100], 0) << "black background by default";
  EXPECT_EQ(run.Find("SYS MAIN SCRIPT EXECUTED!"), -1) << "the main chunk runs in frame 2";
}

// The callbacks only collect notes; onmainloop raises them as one error per frame, so the log
// tells which frame saw them. The script's frame starts at 1 and is raised before each report, and
// the first call comes in frame 2, so its number equals the loop's.
TEST(FrameLoop, EventsReachCallbacksBetweenFrames) {
  TempDir dir;
  const std::string script = R"(
    seen = {}
    function note(s) seen[#seen + 1] = s end
    function onstylusdown(x, y) note('down ' .. x .. ',' .. y) end
    function onstylusmove(x, y) note('move ' .. x .. ',' .. y) end
    function onstylusup(x, y) note('up ' .. x .. ',' .. y) end
    function onbuttondown(k) note('kd ' .. k) end
    function onbuttonup(k) note('ku ' .. k) end
    function onlostfocus() note('lost') end
    function ongotfocus() note('got') end
    frame = 1
    function onmainloop()
      frame = frame + 1
      if #seen > 0 then
        local text = 'frame ' .. frame .. ': ' .. table.concat(seen, ' ')
        seen = {}
        error(text, 0)
      end
    end
  )";
  // The number in front is the frame before which the event is delivered. No frame runs after
  // focus_lost, so focus_gained, though marked 7, arrives before frame 6 and both appear in that
  // frame's report.
  const std::string events =
      "1 pen_down 5 5\n"      // before the host exists: dropped
      "2 key_down 65\n"       // before the first run: no callback
      "3 pen_down 10 20\n3 pen_move 11 21\n3 pen_up 12 22\n"
      "4 key_down 32\n4 key_down 32\n"  // the second is an auto-repeat
      "5 key_up 32\n5 key_down 300\n"
      "6 focus_lost\n7 focus_gained\n";
  const GameRun run = RunScript(dir, script, 10, {}, events);
  EXPECT_TRUE(run.Logged(Reported("frame 3: down 10,20 move 11,21 up 12,22"))) << run.Joined();
  EXPECT_TRUE(run.Logged(Reported("frame 4: kd 32"))) << run.Joined();
  EXPECT_TRUE(run.Logged(Reported("frame 5: ku 32 kd 300")));
  EXPECT_TRUE(run.Logged(Reported("frame 6: lost got")));
  EXPECT_EQ(run.Count("frame 2:"), 0);
  EXPECT_EQ(run.Count("down 5,5"), 0);
}

// All seven events come before frame 3, once the main chunk has defined the callbacks in frame 2.
// Each report must appear, so one failing callback may not keep the next event from its own. Level
// 0 stops error() from adding a position, which leaves the bare text to compare.
TEST(FrameLoop, CallbackErrorsAreLoggedWithTheirMessages) {
  TempDir dir;
  const std::string script = R"(
    function onmainloop() end
    function onstylusdown() error('sd', 0) end
    function onstylusmove() error('sm', 0) end
    function onstylusup() error('su', 0) end
    function onbuttondown() error('bd', 0) end
    function onbuttonup() error('bu', 0) end
    function onlostfocus() error('lf', 0) end
    function ongotfocus() error('gf', 0) end
  )";
  const std::string events = "3 pen_down 1 1\n3 pen_move 1 1\n3 pen_up 1 1\n3 key_down 1\n3 key_up 1\n3 focus_lost\n3 focus_gained\n";
  const GameRun run = RunScript(dir, script, 5, {}, events);
  for (const char* line : {"STYLUSDOWN ERROR sd", "STYLUSMOVE ERROR sm", "STYLUSUP ERROR su", "BUTTONDOWN ERROR bd",
                           "BUTTONUP ERROR bu", "ONLOSTFOCUS ERROR lf", "ONGOTFOCUS ERROR gf"})
    EXPECT_TRUE(run.Logged(std::string("SYS ") + line)) << line << "\n" << run.Joined();
  for (const char* text : {"sd", "sm", "su", "bd", "bu", "lf", "gf"})
    EXPECT_TRUE(run.Logged(std::string("HOST 0 ERR||") + text));
}

TEST(FrameLoop, NoFramesRunWhileTheWindowIsInactive) {
  TempDir dir;
  // Focus is lost for good in frame 3: frames stop, and with no event left
  // to wake the game the runner closes the window.
  const GameRun run = RunScript(dir, "function onmainloop() end", 50, {}, "3 focus_lost\n");
  EXPECT_EQ(run.framesShown, 2u);
}

// The close comes before frame 5 is run, so four frames are shown. The exit code is 0, the same as
// after quit().
TEST(FrameLoop, ClosingTheWindowEndsTheGame) {
  TempDir dir;
  const GameRun run = RunScript(dir, "function onmainloop() end", 50, {}, "5 close\n");
  EXPECT_EQ(run.framesShown, 4u);
  EXPECT_EQ(run.exitCode, 0);
}

// The browser calls FrameLoop::Tick once per display refresh instead of Main's
// loop; a game must play the same either way.
TEST(FrameLoop, TickedLoopPlaysLikeTheSleepingLoop) {
  // The key and move callbacks log the iteration they ran at, so an event delivered a frame early
  // or late makes the logs differ. The bar's width follows the iteration count, which carries that
  // count into the compared pixels too.
  const std::string echo = R"(
    function onbuttondown(k) addconsole('kd ' .. k .. ' at ' .. getnumiterations()) end
    function onstylusmove(x, y) addconsole('move ' .. x .. ',' .. y .. ' at ' .. getnumiterations()) end
    function onlostfocus() addconsole('lost') end
    function ongotfocus() addconsole('got') end
    function onmainloop() fillrect(0, 0, getnumiterations() % 240, 10, getcolor(255, 0, 0)) end
  )";
  // Each case ends in its own way: at the frame limit, by quit() from the script, by losing focus
  // with no event left to restore it, and by closing the window.
  struct Case {
    const char* what;
    std::string script;
    std::string events;
    uint32_t frames;
  } cases[] = {
      {"events", echo, "3 key_down 32\n4 pen_down 1 2\n4 pen_move 3 4\n6 focus_lost\n6 focus_gained\n9 key_down 13\n", 12},
      {"quit", "n = 0 function onmainloop() n = n + 1 if n == 3 then quit() end end", "", 100},
      {"inactive", echo, "3 focus_lost\n", 50},
      {"close", echo, "5 close\n", 50},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteArchive({Member("main.zub", c.script)});
    HeadlessShell::Options options;
    options.frames = c.frames;
    std::string error;
    options.events = *ParseEvents(c.events, &error);
    const GameRun looped = testing::RunGame(dir.Path(), options);
    const GameRun ticked = testing::RunGameTicked(dir.Path(), options);
    EXPECT_EQ(ticked.log, looped.log) << c.what;
    EXPECT_EQ(ticked.framesShown, looped.framesShown) << c.what;
    EXPECT_EQ(ticked.exitCode, looped.exitCode) << c.what;
    // Both frames must exist before their pixels are read. The comparison spans 240 * 320 = 76800
    // pixels.
    ASSERT_TRUE(ticked.lastFrame && looped.lastFrame) << c.what;
    EXPECT_TRUE(std::equal(ticked.lastFrame->Pixels(), ticked.lastFrame->Pixels() + 240 * 320,
                           looped.lastFrame->Pixels()))
        << c.what;
  }
}

}  // namespace
}  // namespace zub
