// Memory running out: inside a script it is the interpreter's "not enough
// memory" error, outside the scripts it ends the run with status 6 and whole
// files, and logging survives it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <stdexcept>

#include "app/app.h"
#include "app/exit_status.h"
#include "base/log.h"
#include "platform/game_files.h"
#include "platform/system_info.h"
#include "programs/entry_support.h"
#include "support/host_fixture.h"
#include "support/refusing_allocator.h"

namespace zub::testing {
namespace {

TEST(ScriptMemory, ARunawayScriptGetsTheInterpretersMemoryErrorAndThePlayGoesOn) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub",
                           "frame = 0\n"
                           "function onmainloop()\n"
                           "  frame = frame + 1\n"
                           "  if frame == 2 then hog = {} for i = 1, 1e8 do hog[i] = i .. '' end end\n"
                           "  if frame == 3 then hog = nil end\n"
                           "  if frame == 4 then error('RESULT ' .. #string.rep('a', 2 ^ 20), 0) end\n"
                           "end\n")});
  HeadlessShell::Options options;
  options.frames = 6;
  AppOptions app;
  app.memoryLimit = size_t{4} << 20;
  const GameRun run = RunGame(dir.Path(), options, std::move(app));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.framesShown, 6u);
  EXPECT_EQ(run.Count("ONGAMELOOP ERROR not enough memory"), 1) << run.Joined();
  EXPECT_TRUE(run.Logged("HOST 0 ERR||not enough memory"));
  // What the script dropped is collected: a megabyte fits again.
  EXPECT_TRUE(run.Logged("SYS ONGAMELOOP ERROR RESULT 1048576")) << run.Joined();
}

// A script that catches its memory error goes on: what it dropped is
// collected at the next instruction, before any allocation of its own.
TEST(ScriptMemory, ACaughtMemoryErrorIsFollowedByAnAllocationThatFits) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub",
                           "local function hog() local t = {} for i = 1, 1e8 do t[i] = i .. '' end end\n"
                           "local ok, err = pcall(hog)\n"
                           "local after = string.rep('b', 2 ^ 20)\n"
                           "addconsole('MAIN ' .. tostring(ok) .. ' ' .. err .. ' ' .. #after)\n"
                           "function onmainloop()\n"
                           "  local ok = pcall(hog)\n"
                           "  clock()\n"
                           "  local t = {} for i = 1, 1000 do t[i] = i .. '' end\n"
                           "  addconsole('STEP ' .. tostring(ok) .. ' ' .. #t)\n"
                           "end\n")});
  HeadlessShell::Options options;
  options.frames = 3;
  AppOptions app;
  app.memoryLimit = size_t{32} << 20;
  const GameRun run = RunGame(dir.Path(), options, std::move(app));
  EXPECT_TRUE(run.Logged("SYS MAIN false not enough memory 1048576")) << run.Joined();
  EXPECT_FALSE(run.Logged("HOST 0 ERR||MAIN SCRIPT NOT EXECUTED")) << run.Joined();
  EXPECT_EQ(run.Count("STEP false 1000"), 2) << "every step" << run.Joined();
}

using ScriptFunctionMemory = HostFixture;

TEST_F(ScriptFunctionMemory, MemoryRunningOutInsideAScriptFunctionIsTheInterpretersError) {
  Run("big = string.rep('x', 2 ^ 21)");
  {
    // The text argument is copied for the call: that copy is refused.
    RefusedAllocations refuse(size_t{1} << 20);
    Run("ok, err = pcall(fileexists, big)");
    EXPECT_GT(RefusedAllocations::Refused(), 0u);
  }
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_EQ(Eval("err"), "not enough memory");
  EXPECT_EQ(Eval("fileexists('absent')"), "false");  // script functions work again
}

// Under a limit of the process's own (ulimit -v), the scripts' budget stays
// below what the limit leaves, so a runaway script meets the budget first
// and the player keeps memory to go on and log with.
TEST(ScriptState, TheBudgetStaysWithinTheProcesssLimits) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's reserved address space leaves no room for an address-space limit";
#else
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    limit.rlim_cur = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + (size_t{256} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const auto left = AllocatableUnderLimits();
    HostInputs inputs;  // the default budget, 1 GiB
    ScriptHost host(inputs);
    const bool ok = left && *left <= (size_t{256} << 20) && host.Ready() &&
                    host.Memory().Limit() == *left / 4 * 3;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

TEST(ScriptState, ABudgetTooSmallForTheLibrariesMakesNoState) {
  std::vector<std::string> log;
  SetLogSink({[&log](const std::string& text) { log.push_back(text); }, {}});
  HostInputs inputs;
  inputs.memoryLimit = 16 * 1024;
  ScriptHost host(inputs);
  SetLogSink({});
  EXPECT_FALSE(host.Ready());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "SCRIPT STATE NOT CREATED: not enough memory");
}

TEST(OutOfMemory, OutsideTheScriptsItEndsTheRunWithStatusSixAndWholeFiles) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub",
                           "function onmainloop()\n"
                           "  openconfig('save')\n"
                           "  writeconfignumber('s', 'k', getnumiterations())\n"
                           "end\n")});
  dir.Write("save.zubff", "[s]\nk=0\n");
  std::vector<std::string> log;
  SetLogSink({[&log](const std::string& text) { log.push_back("SYS " + text); },
              [&log](int level, const std::string& text) { log.push_back("HOST " + std::to_string(level) + " " + text); }});
  HeadlessShell::Options options;
  options.frames = 100;
  // The shell's own work fails for want of memory at frame 5.
  options.onPresent = [](const Surface&, uint32_t frame) {
    if (frame == 5) throw std::bad_alloc();
  };
  HeadlessShell shell(std::move(options));
  const int code = PlayGuarded("zub-test", [&shell, &dir] {
    AppOptions game;
    game.game = std::make_unique<GameContext>(dir.Path());
    App app(shell, nullptr, std::move(game));
    return app.Main();
  });
  SetLogSink({});
  EXPECT_EQ(code, kExitOutOfMemory);
  EXPECT_EQ(log.back(), "HOST 0 ERR||out of memory");
  // The save the script held open was written whole at the teardown.
  const std::string save = dir.Read("save.zubff");
  EXPECT_TRUE(save == "[s]\nk=3\n\n" || save == "[s]\nk=4\n\n") << save;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".zubtmp"), std::string::npos);
}

TEST(Logging, NeverThrows) {
  SetLogSink({[](const std::string&) { throw std::runtime_error("the sink failed"); },
              [](int, const std::string&) { throw std::bad_alloc(); }});
  EXPECT_NO_THROW(Emit(MessageKind::kLogged, "a %d", 1));
  EXPECT_NO_THROW(Emit(MessageKind::kReported, {.host = "b"}));
  EXPECT_NO_THROW(Emit(MessageKind::kReported, "c"));
  EXPECT_NO_THROW(Emit(MessageKind::kAnnounced, "d"));
  EXPECT_NO_THROW(ReportedFileError("/x", 2));

  std::vector<std::string> seen;
  SetLogSink({[&seen](const std::string& text) { seen.push_back(text); }, {}});
  seen.reserve(4);
  bool threw = false;
  {
    RefusedAllocations refuse(0);  // not even the message can be made
    try {
      Emit(MessageKind::kReported, "lost %s", "message");
      Emit(MessageKind::kLogged, "lost too");
    } catch (...) {
      threw = true;
    }
  }
  SetLogSink({});
  EXPECT_FALSE(threw);
  EXPECT_TRUE(seen.empty()) << "a message that cannot be made is dropped";
}

}  // namespace
}  // namespace zub::testing
