/*
 * Checks what a script can learn about the machine and the player: frame rate, clock, focus,
 * screen size, date and memory. FormatDate and ParseMemoryInfo get fixed input directly, so their
 * results are demanded exactly. The same features reached through Lua read the live system, so
 * there mostly ranges, lengths and fallbacks are checked.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/date_format.h"
#include "platform/system_info.h"
#include "support/host_fixture.h"

namespace zub {
namespace {

using testing::RunScript;
using testing::TempDir;

TEST(GetFps, ZeroForSeventeenCallsThenTheMeasuredRate) {
  TempDir dir;
  // The error is deliberate: each failing call leaves one log line and the loop is called again
  // next frame. Level 0 keeps Lua's source position out of the text, so the prefix matches. 24
  // frames give 23 calls: 17 zeros, then six times 66.
  const auto run = RunScript(dir, "function onmainloop() error('FPS ' .. getfps(), 0) end", 24);
  std::vector<std::string> answers;
  for (const std::string& line : run.log)
    if (line.rfind("SYS ONGAMELOOP ERROR FPS ", 0) == 0) answers.push_back(line.substr(25));
  ASSERT_EQ(answers.size(), 23u);
  for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], i < 17 ? "0" : "66") << "call " << i + 1;
}

TEST(FormatDate, FieldsWithoutLeadingZeros) {
  const LocalDateTime t{2008, 3, 3, 1, 9, 5, 7, 42};
  EXPECT_EQ(FormatDate("d/m/y h:n:s", t), "3/3/2008 9:5:7");
  EXPECT_EQ(FormatDate("D-M-Y", t), "D-M-Y");
  EXPECT_EQ(FormatDate("", t), "");
  // Each letter is replaced on its own, so yy writes the whole year twice.
  EXPECT_EQ(FormatDate("w u yy", t), "1 42 20082008");
  const LocalDateTime late{2024, 12, 31, 6, 23, 59, 58, 999};
  EXPECT_EQ(FormatDate("ymdwhnsu", late), "202412316235958999");
}

class SystemQueries : public testing::HostFixture {};

TEST_F(SystemQueries, ClockFocusSizeIterationsAndDebug) {
  clock.SleepMs(1234);
  EXPECT_EQ(Number("clock()"), 1234);
  EXPECT_EQ(Eval("windowfocused()"), "true");
  Focus(ShellEvent::kDeactivate);
  EXPECT_EQ(Eval("windowfocused()"), "false");
  Focus(ShellEvent::kActivate);
  EXPECT_EQ(Eval("windowfocused()"), "true");
  EXPECT_EQ(Number("screenwidth()"), 240);
  EXPECT_EQ(Number("screenheight()"), 320);
  EXPECT_EQ(Number("getnumiterations()"), 0);
  host->Step(*display);
  host->Step(*display);
  EXPECT_EQ(Number("getnumiterations()"), 2);
  EXPECT_EQ(Eval("debug(1, 'a', {}, nil)"), "true");
  EXPECT_EQ(Eval("quit()"), "true");
  EXPECT_TRUE(host->QuitRequested());
}

TEST_F(SystemQueries, GetDateReadsTheLocalClock) {
  const LocalDateTime now = ReadLocalDateTime();
  EXPECT_EQ(Number("getdate('y')"), now.year);
  EXPECT_EQ(Eval("getdate('')"), "");
  EXPECT_EQ(Eval("getdate()"), "");
  EXPECT_EQ(Eval("getdate('Y-M-D')"), "Y-M-D");
  // A 1 MB format is written in one pass.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Number("#getdate(string.rep('x', 1048576))"), 1048576);
  // A millisecond field has one to three digits, so only the least length is certain.
  EXPECT_EQ(Number("#getdate(string.rep('u', 100000)) >= 100000 and 1 or 0"), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(MemoryStatus, FromTheLinuxAccounting) {
  // Available memory comes from MemAvailable, not MemFree: 500000 * 1024 = 512000000. The virtual
  // figures add swap to physical memory.
  const MemoryStatus m = ParseMemoryInfo(
      "MemTotal:        2000000 kB\nMemFree:          100000 kB\nMemAvailable:     500000 kB\n"
      "SwapTotal:       1000000 kB\nSwapFree:         250000 kB\n");
  EXPECT_EQ(m.totalPhysical, 2048000000u);
  EXPECT_EQ(m.availablePhysical, 512000000u);
  EXPECT_EQ(m.totalPageFile, 1024000000u);
  EXPECT_EQ(m.availablePageFile, 256000000u);
  EXPECT_EQ(m.totalVirtual, 3072000000u);
  EXPECT_EQ(m.availableVirtual, 768000000u);
  EXPECT_EQ(m.load, 75u);

  // 64 GB and 8 GB both saturate at 32 bits, yet the load is 87 (87.5 cut down), so it must come
  // from the unclamped figures.
  const MemoryStatus big = ParseMemoryInfo("MemTotal: 67108864 kB\nMemAvailable: 8388608 kB\nSwapTotal: 0 kB\n");
  EXPECT_EQ(big.totalPhysical, UINT32_MAX);
  EXPECT_EQ(big.availablePhysical, UINT32_MAX);
  EXPECT_EQ(big.totalPageFile, 0u);
  EXPECT_EQ(big.load, 87u);
  // Without a usable total the load is 0, not a division by zero.
  const MemoryStatus none = ParseMemoryInfo("garbage\n: 12\nMemTotal:\n");
  EXPECT_EQ(none.totalPhysical, 0u);
  EXPECT_EQ(none.load, 0u);
}

TEST_F(SystemQueries, GetMemoryStatusIndexes) {
  EXPECT_GT(Number("getmemorystatus(0)"), 0);
  EXPECT_EQ(Number("getmemorystatus(7)"), 0);
  EXPECT_EQ(Number("getmemorystatus(-1)"), 0);
  const double load = Number("getmemorystatus(6.9)");
  EXPECT_GE(load, 0);
  EXPECT_LE(load, 100);
  EXPECT_GE(Number("getmemorystatus(0)"), Number("getmemorystatus(1)"));
}

}  // namespace
}  // namespace zub
