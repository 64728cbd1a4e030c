// Two different games in one process, played frame by frame in turn: each
// plays as it plays alone, in its frames, its log and its files, though both
// write files of the same names and both draw random numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/game_loader.h"
#include "backends/headless/headless_shell.h"
#include "base/log.h"
#include "support/game_runner.h"

namespace zub {
namespace {

using testing::Member;
using testing::TempDir;

// Draws random rectangles, keeps its numbers in its own file and logs
// every third frame's number.
const char* kDots =
    "n = 0\n"
    "function onmainloop()\n"
    "  n = n + 1\n"
    "  local x, y = math.random(0, 200), math.random(0, 280)\n"
    "  fillrect(x, y, x + 30, y + 30, math.random(255), 0, 255)\n"
    "  openconfig('save') writeconfignumber('dots', 'n' .. n, x) closeconfig()\n"
    "  if n % 3 == 0 then error('dots ' .. x .. ' ' .. y, 0) end\n"
    "end\n";

// Seeds its numbers, keeps them in a file of the same names and appends a
// line to another file each frame.
const char* kLines =
    "math.randomseed(42)\n"
    "n = 0\n"
    "function onmainloop()\n"
    "  n = n + 1\n"
    "  local v = math.random()\n"
    "  fillrect(0, n * 3, 239, n * 3 + 2, 0, math.floor(v * 255), 0)\n"
    "  openconfig('save') writeconfigstring('lines', 'v' .. n, tostring(v)) closeconfig()\n"
    "  local f = openfile('log', 'w') writefile(f, n .. ' ' .. v .. '\\n') closefile(f)\n"
    "  if n % 4 == 0 then error('lines ' .. v, 0) end\n"
    "end\n";

// One game on its own headless shell, ticked as the browser ticks it.
class Player {
 public:
  Player(const char* script, uint32_t frames) {
    dir_.WriteArchive({Member("main.zub", script)});
    HeadlessShell::Options options;
    options.frames = frames;
    options.onPresent = [this](const Surface& frame, uint32_t) { frames_.push_back(Pixels(frame)); };
    shell_ = std::make_unique<HeadlessShell>(std::move(options));
    loader_ = std::make_unique<GameLoader>(dir_.Path());
    AppOptions app;
    app.game = loader_->Load();
    app.loader = loader_.get();
    app_ = std::make_unique<App>(*shell_, nullptr, std::move(app));
  }

  // Starts the game, or runs one display refresh; false once it has ended.
  // The process's one log goes to this game's lines meanwhile.
  bool Step() {
    SetLogSink({[this](const std::string& text) { log_.push_back("SYS " + text); },
                [this](int level, const std::string& text) {
                  log_.push_back("HOST " + std::to_string(level) + " " + text);
                }});
    bool going = false;
    if (!started_) {
      started_ = true;
      int code = 0;
      going = app_->Start(code);
    } else {
      going = app_->Tick();
      shell_->GetClock().SleepMs(refreshes_++ % 3 == 2 ? 16 : 17);
    }
    SetLogSink({});
    return going;
  }

  const std::vector<std::string>& Frames() const { return frames_; }
  const std::vector<std::string>& Log() const { return log_; }
  std::string File(const std::string& name) const { return dir_.Read(name); }

 private:
  static std::string Pixels(const Surface& frame) {
    std::string bytes;
    for (int32_t y = 0; y < frame.Height(); ++y)
      bytes.append(reinterpret_cast<const char*>(frame.Row(y)), static_cast<size_t>(frame.Width()) * 2);
    return bytes;
  }

  TempDir dir_;
  std::unique_ptr<HeadlessShell> shell_;
  std::unique_ptr<GameLoader> loader_;
  std::unique_ptr<App> app_;
  std::vector<std::string> frames_;
  std::vector<std::string> log_;
  bool started_ = false;
  int refreshes_ = 0;
};

void ExpectSame(const Player& together, const Player& alone, const char* game) {
  SCOPED_TRACE(game);
  ASSERT_EQ(together.Frames().size(), alone.Frames().size());
  for (size_t i = 0; i < alone.Frames().size(); ++i) EXPECT_TRUE(together.Frames()[i] == alone.Frames()[i]) << "frame " << i + 1;
  EXPECT_EQ(together.Log(), alone.Log());
  for (const char* file : {"save.zubff", "log.zubff", "zub.ini"}) EXPECT_EQ(together.File(file), alone.File(file)) << file;
}

TEST(TwoGames, PlayedInTurnEachPlaysAsAlone) {
  constexpr uint32_t kFrames = 24;
  Player dotsAlone(kDots, kFrames), linesAlone(kLines, kFrames);
  while (dotsAlone.Step()) {
  }
  while (linesAlone.Step()) {
  }
  ASSERT_EQ(dotsAlone.Frames().size(), kFrames);
  ASSERT_FALSE(dotsAlone.File("save.zubff").empty());
  ASSERT_FALSE(linesAlone.File("log.zubff").empty());
  ASSERT_NE(dotsAlone.File("save.zubff"), linesAlone.File("save.zubff"));

  Player dots(kDots, kFrames), lines(kLines, kFrames);
  for (bool dotsGoing = true, linesGoing = true; dotsGoing || linesGoing;) {
    if (dotsGoing) dotsGoing = dots.Step();
    if (linesGoing) linesGoing = lines.Step();
  }
  ExpectSame(dots, dotsAlone, "dots");
  ExpectSame(lines, linesAlone, "lines");
}

}  // namespace
}  // namespace zub
