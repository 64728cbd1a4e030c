// loadlibrary, freelibrary and execlibrary against plug-ins built with the
// tests, copied into the game directory under their "arm_" names.
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/game_runner.h"
#include "support/host_fixture.h"

namespace zub::testing {
namespace {

// Scripts run through Run and Eval against a temporary game directory, and each effect is checked
// where it shows: the value Eval returns, the lines in `log`, the trace file the plug-ins write
// themselves, and the process's own loader. Install has to come before the script that loads the
// plug-in. ClearLog goes before the steps whose log is compared as a whole, since `log` keeps
// growing otherwise.
class PluginTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Has to be set before a plug-in is initialised: trace() writes nothing while the variable is
    // missing.
    setenv("ZUB_TEST_PLUGIN_TRACE", dir.File("trace.txt").c_str(), 1);
  }
  void TearDown() override {
    HostFixture::TearDown();
    // Unset only after the base teardown, so a free hook that runs during it still finds its trace
    // file.
    unsetenv("ZUB_TEST_PLUGIN_TRACE");
  }

  // Copies a test plug-in (echo, nofree, noinit, unresolved) into the game
  // directory as `file`. A copy is a library of its own for the loader.
  void Install(const std::string& plugin, const std::string& file) {
    const std::filesystem::path target = dir.File(file);
    // `file` may name a subdirectory, as "arm_sub/echo.so" does, and copy_file does not create
    // one.
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(std::string(ZUB_TEST_PLUGIN_DIR) + "/" + plugin + ".so", target,
                               std::filesystem::copy_options::overwrite_existing);
  }

  // What the plug-ins noted, one "event file" per line.
  std::vector<std::string> Trace() const {
    // A trace file that was never created gives an empty list, because getline fails at once on an
    // unopened stream. Tests use that to show that no init or free hook ran.
    std::vector<std::string> lines;
    std::ifstream in(dir.File("trace.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Whether the process still has the library of this game file loaded.
  bool ProcessHolds(const std::string& file) const {
    // RTLD_NOLOAD only finds a library that is already resident. A handle found this way still
    // adds a reference, so it is closed again; otherwise the probe itself would keep the library
    // loaded.
    void* handle = dlopen(dir.File(file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }

  // Position of the first line equal to `line`, or -1. As -1 is less than every real position, an
  // order check needs a separate test that the line exists.
  int Index(const std::string& line) const {
    const auto at = std::find(log.begin(), log.end(), line);
    return at == log.end() ? -1 : static_cast<int>(at - log.begin());
  }

  // Counts matching lines of both logs together: a message that goes to the system log and the
  // host log counts as 2.
  int CountContaining(const std::string& text) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }

  // A failure that is reported: the system log and "ERR||" at level 0.
  void ExpectReported(const std::string& text) const {
    EXPECT_TRUE(Logged("SYS " + text)) << text;
    EXPECT_TRUE(Logged("HOST 0 ERR||" + text)) << text;
  }
};

using Lines = std::vector<std::string>;

// The table has five slots, 0 to 4, and each load takes the lowest free one. The array grows by
// one each time, so filling slot 3 takes its length from 3 to 4.
TEST_F(PluginTest, NameAloneFillsTheLowestFreeSlotsThenOverflows) {
  Install("echo", "arm_echo.so");
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(Eval("loadlibrary('echo')"), std::to_string(slot));
  EXPECT_TRUE(Logged("SYS LOADED LIB 4 - echo"));
  EXPECT_TRUE(Logged("HOST 3 INF||LOADED LIB 4 - echo"));
  EXPECT_TRUE(Logged("HOST 3 INF||REALLOCATE LIBS FROM 3 TO 4"));

  ClearLog();
  EXPECT_EQ(Eval("loadlibrary('echo')"), "false");
  // This message has a single bar after ERR, so ExpectReported, which looks for "ERR||", does not
  // fit it.
  EXPECT_EQ(log, (Lines{"SYS LOADLIBRARY: OUTBOUND LIBRARY INDEX 5 - MAX: 5",
                        "HOST 0 ERR|LOADLIBRARY: OUTBOUND LIBRARY INDEX 5 - MAX: 5"}));

  // A freed slot is the next one filled.
  EXPECT_EQ(Eval("freelibrary(2)"), "true");
  EXPECT_EQ(Eval("loadlibrary('echo')"), "2");
}

TEST_F(PluginTest, HandleArrayGrowsToTheHighestSlotUsedOnly) {
  Install("echo", "arm_echo.so");
  EXPECT_EQ(Eval("loadlibrary(3, 'echo')"), "3");
  EXPECT_EQ(Eval("loadlibrary(1, 'echo')"), "1");
  EXPECT_EQ(Eval("loadlibrary(3.9, 'echo')"), "3");  // slots truncate
  EXPECT_EQ(Tables().libraries.Length(), 4);
  EXPECT_EQ(CountContaining("REALLOCATE LIBS"), 2);  // once in each log
  EXPECT_TRUE(Logged("SYS REALLOCATE LIBS FROM 0 TO 4"));
  EXPECT_TRUE(Logged("HOST 3 INF||REALLOCATE LIBS FROM 0 TO 4"));
}

TEST_F(PluginTest, SlotsOutsideTheTableAreRefused) {
  Install("echo", "arm_echo.so");
  EXPECT_EQ(Eval("loadlibrary(-1, 'echo')"), "false");
  EXPECT_EQ(Eval("loadlibrary(5, 'echo')"), "false");
  EXPECT_TRUE(Logged("SYS LOADLIBRARY: OUTBOUND LIBRARY INDEX -1 - MAX: 5"));
  EXPECT_TRUE(Logged("HOST 0 ERR|LOADLIBRARY: OUTBOUND LIBRARY INDEX 5 - MAX: 5"));
  EXPECT_EQ(Eval("freelibrary(-1)"), "false");
  EXPECT_EQ(Eval("freelibrary(5)"), "false");
  ExpectReported("FREELIBRARY: OUTBOUND LIB INDEX -1 - MAX: 5");
  ExpectReported("FREELIBRARY: OUTBOUND LIB INDEX 5 - MAX: 5");
  // execlibrary has no range message of its own: a slot outside the table is reported like an
  // empty one.
  EXPECT_EQ(Eval("execlibrary(5, 'echo0')"), "false");
  ExpectReported("EXECLIBRARY: LIBRARY 5 NOT LOADED!");
  // A refused index neither grows the array nor gets as far as a plug-in's init hook.
  EXPECT_EQ(Tables().libraries.Length(), 0);
  EXPECT_TRUE(Trace().empty());
}

TEST_F(PluginTest, ReloadingASlotFreesTheOldLibraryBeforeInitialisingTheNew) {
  // Two copies under different names, so that the trace and whoami can tell the old library from
  // the new one.
  Install("echo", "arm_first.so");
  Install("echo", "arm_second.so");
  EXPECT_EQ(Eval("loadlibrary(0, 'first')"), "0");
  EXPECT_EQ(Eval("loadlibrary(0, 'second')"), "0");
  EXPECT_EQ(Trace(), (Lines{"init arm_first.so", "free arm_first.so", "init arm_second.so"}));
  EXPECT_EQ(Eval("execlibrary(0, 'whoami')"), "arm_second.so");
  EXPECT_FALSE(ProcessHolds("arm_first.so"));
  const int destroyed = Index("SYS LIBRARY 0 DESTROYED");
  // Must hold before the comparisons: a missing line gives -1, which would count as coming before
  // the second load.
  ASSERT_GE(destroyed, 0);
  EXPECT_LT(Index("SYS LOADED LIB 0 - first"), destroyed);
  EXPECT_LT(destroyed, Index("SYS LOADED LIB 0 - second"));
  EXPECT_EQ(CountContaining("LIBRARY 0 DESTROYED"), 1);  // system log only
}

// The old library is freed before the new one is opened, so a failed load does not bring it back:
// the slot ends up empty and calls to it fail.
TEST_F(PluginTest, FailedReloadLeavesTheSlotEmpty) {
  Install("echo", "arm_first.so");
  Run("loadlibrary(0, 'first')");
  EXPECT_EQ(Eval("loadlibrary(0, 'missing')"), "false");
  ExpectReported("CANNOT LOAD LIB 0 - missing");
  EXPECT_EQ(Trace(), (Lines{"init arm_first.so", "free arm_first.so"}));
  EXPECT_EQ(Eval("execlibrary(0, 'echo0')"), "false");
  ExpectReported("EXECLIBRARY: LIBRARY 0 NOT LOADED!");
  EXPECT_FALSE(Tables().libraries.InUse(0));
}

TEST_F(PluginTest, LibraryWithoutInitIsRefusedAndUnloadedWithoutItsFreeHook) {
  Install("noinit", "arm_noinit.so");
  EXPECT_EQ(Eval("loadlibrary('noinit')"), "false");
  ExpectReported("CANNOT CALL INIT LIB 0 - noinit");
  EXPECT_FALSE(Logged("SYS LIBRARY 0 DESTROYED"));
  EXPECT_FALSE(Tables().libraries.InUse(0));
  EXPECT_FALSE(ProcessHolds("arm_noinit.so"));
  // This plug-in does export a free hook that traces, so an empty trace shows that the hook is
  // skipped when init was never called.
  EXPECT_TRUE(Trace().empty());
  // The slot is free for the next automatic load.
  Install("echo", "arm_echo.so");
  EXPECT_EQ(Eval("loadlibrary('echo')"), "0");
}

TEST_F(PluginTest, LibraryWithoutFreeHookLoadsRunsAndUnloads) {
  Install("nofree", "arm_nofree.so");
  EXPECT_EQ(Eval("loadlibrary('nofree')"), "0");
  EXPECT_EQ(Eval("execlibrary(0, 'hello')"), "hello");
  ClearLog();
  EXPECT_EQ(Eval("freelibrary(0)"), "true");
  // Without the hook, unloading still succeeds and leaves its usual single line in the system log,
  // with no error about the missing function.
  EXPECT_EQ(log, (Lines{"SYS LIBRARY 0 DESTROYED"}));
  EXPECT_FALSE(ProcessHolds("arm_nofree.so"));
  EXPECT_EQ(Trace(), (Lines{"init arm_nofree.so"}));
}

// Slot 2 is beyond the array's current length of 0 but inside the table's limit of 5, so it counts
// as empty and not as out of range.
TEST_F(PluginTest, FreeingAnEmptySlotSucceedsQuietly) {
  ClearLog();
  EXPECT_EQ(Eval("freelibrary(2)"), "true");
  EXPECT_EQ(Eval("freelibrary()"), "true");
  EXPECT_TRUE(log.empty());
}

// The undefined function is used only inside call(), which is not run here. The refusal therefore
// shows that symbols are resolved at load and not at the first call.
TEST_F(PluginTest, LibraryThatCannotBeLinkedIsNotLoaded) {
  Install("unresolved", "arm_unresolved.so");
  EXPECT_EQ(Eval("loadlibrary('unresolved')"), "false");
  ExpectReported("CANNOT LOAD LIB 0 - unresolved");
}

TEST_F(PluginTest, ParametersArriveInOrderAsTextsOrNull) {
  Install("echo", "arm_echo.so");
  Run("loadlibrary('echo')");
  // The echoN entries answer with N, a colon and their parameters joined by bars, with <nil> for a
  // null pointer. Numbers become text with 14 significant digits, so 2^53 = 9007199254740992
  // arrives as 9.007199254741e+15. Booleans and tables arrive as null, just as nil does, and still
  // keep their place in the order.
  struct Case {
    std::string call;
    std::string result;
  } cases[] = {
      {"execlibrary(0, 'echo0')", "0:"},
      {"execlibrary(0, 'echo1', 'a b')", "1:a b"},
      {"execlibrary('0', 'echo2', 0.5, -7)", "2:0.5|-7"},
      {"execlibrary(0, 'echo2', 2^53, 1/0)", "2:9.007199254741e+15|inf"},
      {"execlibrary(0, 'echo4', nil, true, {}, 'x')", "4:<nil>|<nil>|<nil>|x"},
      {"execlibrary(0, 'echo3', 'a', nil, 'c')", "3:a|<nil>|c"},
      {"execlibrary(0, 'echo17', 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)",
       "17:1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  // Results are copied at once: the plug-in's buffer is reused by the next call.
  EXPECT_EQ(Eval("execlibrary(0, 'echo1', 'x') .. execlibrary(0, 'echo1', 'y')"), "1:x1:y");
}

TEST_F(PluginTest, NullResultIsNilAndEmptyResultIsEmptyText) {
  Install("echo", "arm_echo.so");
  Run("loadlibrary('echo')");
  ClearLog();
  EXPECT_EQ(Eval("type(execlibrary(0, 'nothing'))"), "nil");
  // The call returns one value that is nil, not an empty list of values.
  EXPECT_EQ(Eval("select('#', execlibrary(0, 'nothing'))"), "1");
  EXPECT_EQ(Eval("type(execlibrary(0, 'empty')) .. #execlibrary(0, 'empty')"), "string0");
  EXPECT_TRUE(log.empty());
}

TEST_F(PluginTest, CallFailures) {
  Install("echo", "arm_echo.so");
  Run("loadlibrary('echo')");
  // One parameter more than the 17 that echo17 receives above. The reported count is 20 because it
  // includes the slot and the function name: 18 + 2.
  const std::string eighteen = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";
  struct Case {
    std::string call;
    std::string message;
  } cases[] = {
      {"execlibrary()", "EXECLIBRARY: WRONG # OF PARAMS: 0"},
      {"execlibrary(0)", "EXECLIBRARY: WRONG # OF PARAMS: 1"},
      {"execlibrary(1, 'echo0')", "EXECLIBRARY: LIBRARY 1 NOT LOADED!"},
      {"execlibrary(-3, 'echo0')", "EXECLIBRARY: LIBRARY -3 NOT LOADED!"},
      {"execlibrary(0, 'nosuch')", "EXECLIBRARY: UNABLE TO CALL LIBRARY FUNCTION: nosuch"},
      // The lookup comes before the count test.
      {"execlibrary(0, 'nosuch', " + eighteen + ")", "EXECLIBRARY: UNABLE TO CALL LIBRARY FUNCTION: nosuch"},
      {"execlibrary(0, 'echo17', " + eighteen + ")", "EXECLIBRARY: UNSUPPORTED PARAMS COUNT 20"},
      // Functions of the libraries a plug-in uses are not its entries.
      {"execlibrary(0, 'getenv', 'HOME')", "EXECLIBRARY: UNABLE TO CALL LIBRARY FUNCTION: getenv"},
      // A name that is no text names no entry.
      {"execlibrary(0, {})", "EXECLIBRARY: UNABLE TO CALL LIBRARY FUNCTION: "},
  };
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_EQ(Eval(c.call), "false") << c.call;
    EXPECT_EQ(log, (Lines{"SYS " + c.message, "HOST 0 ERR||" + c.message})) << c.call;
  }
}

TEST_F(PluginTest, NamesStayFileNamesInTheGameDirectory) {
  // Each refused name has a loadable plug-in where it would lead.
  Install("echo", "arm_sub/echo.so");
  // The prefix turns "../echo" into "arm_../echo.so", where "arm_.." is an ordinary directory
  // name. The file is really there, so only the check of the name can refuse it.
  Install("echo", "arm_../echo.so");
  Install("echo", "arm_sub\\echo.so");
  Install("echo", "arm_plain");
  Install("echo", "arm_echo.so");
  Install("echo", "arm_echo.bin");
  // A name without an extension gets ".so", so "plain" looks for arm_plain.so and misses the
  // installed arm_plain, while "echo.bin" is used as given. The names pass through C++ and Lua
  // escaping: "sub\\\\echo" reaches the player with one backslash, and "echo\\0" ends in a zero
  // byte.
  struct Case {
    std::string name;
    bool loads;
  } cases[] = {
      {"echo", true},       {"echo.so", true},      {"echo.bin", true},   {"plain", false},
      {"sub/echo", false},  {"../echo", false},     {"sub\\\\echo", false}, {"..", false},
      {"/tmp/echo", false}, {"echo\\0", false},
  };
  for (const Case& c : cases) {
    ClearLog();
    const std::string result = Eval("loadlibrary(1, '" + c.name + "')");
    EXPECT_EQ(result, c.loads ? "1" : "false") << c.name;
    if (!c.loads) {
      EXPECT_EQ(CountContaining("CANNOT LOAD LIB 1 - "), 2) << c.name;
    }
  }
  // Over 511 characters the path is refused before anything is opened.
  EXPECT_EQ(Eval("loadlibrary(1, string.rep('a', 600))"), "false");
  ExpectReported("CANNOT LOAD LIB 1 - " + std::string(600, 'a'));
  // A name that is no text loads nothing.
  EXPECT_EQ(Eval("loadlibrary(1, {})"), "false");
  ExpectReported("CANNOT LOAD LIB 1 - ");
  // A number does count as text: the name becomes "4" and appears in the message, whereas the
  // table above left the name empty.
  EXPECT_EQ(Eval("loadlibrary(2, 4)"), "false");
  ExpectReported("CANNOT LOAD LIB 2 - 4");
}

// Loaded in the order 4, 2, 1, 0 but freed by slot number, 0, 1, 2, 4. Slot 1 has no free hook, so
// it appears in the log and not among the traced frees.
TEST_F(PluginTest, TeardownFreesInSlotOrderBeforeTheInterpreterCloses) {
  for (const char* name : {"e0", "e2", "e4"}) Install("echo", std::string("arm_") + name + ".so");
  Install("nofree", "arm_nofree.so");
  Run("loadlibrary(4, 'e4') loadlibrary(2, 'e2') loadlibrary(1, 'nofree') loadlibrary(0, 'e0')");
  // Collected when the interpreter closes: the libraries are gone by then.
  Run("local p = newproxy(true) getmetatable(p).__gc = function() execlibrary(0, 'echo0') end keep = p");
  ClearLog();
  // Destroying the host here runs the whole teardown, while `log` and the directory belong to the
  // fixture and can still be read.
  host.reset();
  EXPECT_EQ(Trace(), (Lines{"init arm_e4.so", "init arm_e2.so", "init arm_nofree.so", "init arm_e0.so",
                            "free arm_e0.so", "free arm_e2.so", "free arm_e4.so"}));
  EXPECT_EQ(log, (Lines{"SYS LIBRARY 0 DESTROYED", "SYS LIBRARY 1 DESTROYED", "SYS LIBRARY 2 DESTROYED",
                        "SYS LIBRARY 4 DESTROYED", "SYS EXECLIBRARY: LIBRARY 0 NOT LOADED!",
                        "HOST 0 ERR||EXECLIBRARY: LIBRARY 0 NOT LOADED!"}));
  for (const char* file : {"arm_e0.so", "arm_e2.so", "arm_e4.so", "arm_nofree.so"}) EXPECT_FALSE(ProcessHolds(file));
}

TEST_F(PluginTest, ExamplePluginWorksFromScripts) {
  std::filesystem::copy_file(ZUB_EXAMPLE_PLUGIN_PATH, dir.File("arm_textkit.so"));
  Run("lib = loadlibrary('textkit')");
  EXPECT_EQ(Eval("execlibrary(lib, 'upper', 'score: 10')"), "SCORE: 10");
  EXPECT_EQ(Eval("execlibrary(lib, 'repeat', 'ab', 3)"), "ababab");
  EXPECT_EQ(Eval("execlibrary(lib, 'words', ' one two  three ')"), "3");
  EXPECT_EQ(Eval("execlibrary(lib, 'version')"), "textkit 1");
  // nil arrives as a null pointer, the plug-in answers null, and that comes back as nil without an
  // error.
  EXPECT_EQ(Eval("execlibrary(lib, 'upper', nil)"), "nil");
  EXPECT_EQ(Eval("freelibrary(lib)"), "true");
}

}  // namespace
}  // namespace zub::testing

namespace zub::testing {
namespace {

// The script quits only once the plug-in has returned 'Q', so ending before the limit of 10 frames
// proves the result arrived. It never calls freelibrary, so the DESTROYED line comes from the end
// of the game.
TEST(PluginGame, GameEndUnloadsItsPlugins) {
  TempDir dir;
  std::filesystem::copy_file(ZUB_EXAMPLE_PLUGIN_PATH, dir.File("arm_textkit.so"));
  const GameRun run = RunScript(dir,
                                "lib = loadlibrary(2, 'textkit')\n"
                                "function onmainloop()\n"
                                "  if execlibrary(lib, 'upper', 'q') == 'Q' then quit() end\n"
                                "end\n",
                                10);
  EXPECT_TRUE(run.Logged("HOST 3 INF||LOADED LIB 2 - textkit")) << run.Joined();
  EXPECT_LT(run.framesShown, 10u) << "the plug-in's result did not reach the script";
  EXPECT_TRUE(run.Logged("SYS LIBRARY 2 DESTROYED")) << run.Joined();
}

}  // namespace
}  // namespace zub::testing
