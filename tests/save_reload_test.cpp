// Reload on save: a folder played as it is reloads a moment after one of its
// files is saved, once for a burst of saves, and a broken save shows why
// until the next good one.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/directory_watch.h"
#include "shell/save_reload.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub {
namespace {

using testing::Background;
using testing::ShellQuote;
using testing::TempDir;

TEST(SaveReload, ABurstOfChangesIsDueOnceWhenTheFolderHasBeenQuiet) {
  TempDir dir;
  dir.Write("main.zub", "");
  dir.Write("sub/inner.zub", "");
  std::string why;
  auto watch = DirectoryWatch::Open(dir.Path(), &why);
  ASSERT_TRUE(watch) << why;
  SaveReload reload(std::move(watch), 250);
  EXPECT_FALSE(reload.Due(0));

  // An editor's swap file and a file in a subfolder are no change of the game.
  dir.Write(".main.zub.swp", "x");
  dir.Write("sub/inner.zub", "x");
  EXPECT_FALSE(reload.Due(1000));
  EXPECT_FALSE(reload.Due(2000));

  dir.Write("main.zub", "a");
  EXPECT_FALSE(reload.Due(3000));  // seen at 3000
  dir.Write("main.zub", "ab");
  EXPECT_FALSE(reload.Due(3100));  // seen again at 3100
  EXPECT_FALSE(reload.Due(3349));
  EXPECT_TRUE(reload.Due(3350));
  EXPECT_FALSE(reload.Due(4000)) << "the burst reloads once";

  std::filesystem::rename(dir.File("main.zub"), dir.File("old.zub"));
  EXPECT_FALSE(reload.Due(5000));
  EXPECT_TRUE(reload.Due(5300)) << "a rename is a change";
}

// The desktop player on SDL's dummy video, logging to a file.
class PlayerWatch : public ::testing::Test {
 protected:
  std::unique_ptr<Background> Start(const std::string& options) {
    return std::make_unique<Background>(testing::DesktopEnvironment(runtime.Path()) + ShellQuote(ZUB_PLAYER_PATH) +
                                        " " + options + " --log " + ShellQuote(dir.File("log.txt")) + " --data-dir " +
                                        ShellQuote(dir.File("saves")) + " " + ShellQuote(dir.File("g")));
  }
  // Waits until the log holds `text` `times` times; false after `ms`.
  bool WaitForLog(const std::string& text, int times = 1, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (Count(text) >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int Count(const std::string& text) const {
    const std::string log = dir.Read("log.txt");
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  TempDir dir, runtime;
};

TEST_F(PlayerWatch, ASavedFolderReloadsOnceAndABrokenSaveWaitsForTheNextGoodOne) {
  dir.Write("g/main.zub", "addconsole('START 1')");
  auto player = Start("");
  ASSERT_TRUE(WaitForLog("SYS START 1")) << dir.Read("log.txt");
  // An editor's burst: three writes of the file, a moment apart.
  for (int i = 0; i < 3; ++i) {
    dir.Write("g/main.zub", "addconsole('START 2')");
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  ASSERT_TRUE(WaitForLog("SYS START 2", 1, 2000)) << dir.Read("log.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(Count("SYS START 2"), 1) << "the burst reloads once";

  dir.Write("g/main.zub", "function onmainloop(");
  EXPECT_TRUE(WaitForLog("MAIN SCRIPT NOT LOADED", 1, 2000)) << dir.Read("log.txt");
  dir.Write("g/main.zub", "addconsole('START 3')");
  EXPECT_TRUE(WaitForLog("SYS START 3", 1, 2000)) << dir.Read("log.txt");
  player->Signal(SIGTERM);
  EXPECT_EQ(player->Wait().code, 0);
}

TEST_F(PlayerWatch, NoWatchLeavesItToF5) {
  dir.Write("g/main.zub", "addconsole('START 1')");
  auto player = Start("--no-watch");
  ASSERT_TRUE(WaitForLog("SYS START 1")) << dir.Read("log.txt");
  dir.Write("g/main.zub", "addconsole('START 2')");
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(Count("SYS START 2"), 0);
  player->Signal(SIGTERM);
  player->Wait();
}

}  // namespace
}  // namespace zub
