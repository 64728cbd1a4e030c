// The interpreter's part of a save state: its heap taken as it is, put back
// in this process or in another one (whose program lies elsewhere), and
// refused when it does not fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/registry.h"
#include "platform/files.h"
#include "script/script_host.h"
#include "script/watchdog.h"
#include "states/interpreter_state.h"
#include "states/state_file.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub::testing {
namespace {

// Before the state is taken: every kind of object, and closures that
// libraries make when asked, half used.
constexpr const char* kBefore = R"(
t = {}
for i = 1, 30 do t[{}] = i end
weak = setmetatable({}, {__mode = 'k'})
weak[{}] = 1
weak[t] = 2
proxy = newproxy(true)
getmetatable(proxy).__gc = function() finalized = 'yes' end
gen = coroutine.wrap(function() for i = 1, 5 do coroutine.yield(i) end end)
gen()
co = coroutine.create(function(a) local x = a while true do x = x + coroutine.yield(x) end end)
coroutine.resume(co, 10)
words = string.gmatch('alpha beta gamma delta', '%a+')
words()
iter, list = ipairs({'a', 'b', 'c'})
function counter() local n = 0 return function() n = n + 1 return n end end
count = counter()
count()
natives = {[print] = 'print', [string.format] = 'format', rep = string.rep, guarded = socket.protect(function() return 'safe' end)}
local dropped = string.gmatch('x', 'x')  -- garbage, not yet collected
)";

// After: reads it all and goes on.
constexpr const char* kAfter = R"(
local out = {}
local function say(...)
  local parts = {...}
  for i = 1, select('#', ...) do parts[i] = tostring(parts[i]) end
  out[#out + 1] = table.concat(parts, ' ')
end
local order = {}
for _, v in pairs(t) do order[#order + 1] = v end
say(table.concat(order, ','))
say(gen(), gen(), tostring({}))
say(coroutine.resume(co, 5))
say(words(), words())
say(iter(list, 1))
say(count(), count())
say(natives[print], natives.rep('ab', 3), natives.guarded(), string.format('%5.2f', 3.14159))
say(collectgarbage('count'))
proxy = nil
collectgarbage('collect')
local n = 0
for k in pairs(weak) do n = n + 1 end
say(finalized, n, collectgarbage('count'))
say(pcall(error, 'boom'))
return table.concat(out, '\n')
)";

// Makes a host with the bindings and no other inputs. Each call gives a separate interpreter with
// its own heap, so tests do not see each other's globals.
std::unique_ptr<ScriptHost> MakeHost() {
  HostInputs inputs;
  inputs.bindings = Bindings();
  return std::make_unique<ScriptHost>(inputs);
}

// Runs a chunk and returns its last result as text. Numbers are converted, any other type gives an
// empty string, and a failure comes back with "ERROR " in front. The stack is emptied afterwards,
// so that no leftover value stays reachable when the heap is captured.
std::string RunLua(ScriptHost& host, const char* chunk) {
  lua_State* L = host.Lua();
  if (luaL_dostring(L, chunk) != 0) {
    // The message is copied before the pop, because Lua may free the string once nothing refers to
    // it.
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return "ERROR " + error;
  }
  std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  lua_settop(L, 0);
  return result;
}



// Takes an image that is expected to succeed, with no problem and no native objects. If there is
// none, the test is marked as failed by the expectations and an empty image is returned, so the
// caller never reads an absent value.
InterpreterImage Capture(ScriptHost& host, const NativeCatalogue& catalogue) {
  InterpreterCapture capture = CaptureInterpreter(host.Lua(), host.Memory(), catalogue);
  EXPECT_EQ(capture.problem, "");
  EXPECT_FALSE(capture.native);
  return capture.image ? std::move(*capture.image) : InterpreterImage{};
}

TEST(InterpreterState, TakingTheHeapChangesNothingInIt) {
  auto host = MakeHost();
  ASSERT_TRUE(host->Ready());
  ASSERT_EQ(RunLua(*host, kBefore), "");
  const ArenaAllocator& heap = host->Memory().Heap();
  // This copy is made before the catalogue is built, so a write to these bytes by either
  // CatalogueHost or the capture shows up in the comparison below.
  const std::vector<uint8_t> before(heap.Base(), heap.Base() + heap.Used());
  const NativeCatalogue catalogue = CatalogueHost(*host);
  const InterpreterImage image = Capture(*host, catalogue);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), heap.Base())) << "the walk wrote into the heap";
  // The image is the heap, but for the words of its references and the
  // free blocks' insides, which it keeps as zeros.
  std::vector<uint8_t> expected = before;
  // Each offset points at one pointer-sized word in the heap. The native address there means
  // nothing in another process, so the image keeps it in the reference list instead.
  for (const NativeReference& reference : image.references)
    std::fill_n(expected.begin() + static_cast<long>(reference.offset), sizeof(uintptr_t), 0);
  // The blocks are listed from the untouched copy, while the zeros go into the expected bytes.
  // Only the insides are cleared, so the block headers still take part in the comparison.
  for (const ArenaAllocator::Block& block : ArenaAllocator::FreeBlocks(before.data(), before.size()))
    std::fill_n(expected.begin() + static_cast<long>(block.offset), block.size, 0);
  EXPECT_TRUE(image.heap == expected);
  // The byte comparison covers only the old length, so this is what would reveal an allocation
  // that extended the heap.
  EXPECT_EQ(heap.Used(), before.size());
}

TEST(InterpreterState, PutBackInTheSameProcessItGoesOnAsFromWhereItWasTaken) {
  auto host = MakeHost();
  ASSERT_EQ(RunLua(*host, kBefore), "");
  const NativeCatalogue catalogue = CatalogueHost(*host);
  const InterpreterImage image = Capture(*host, catalogue);
  // The continuation runs on the live heap only after the capture. It uses up the generators,
  // advances the counter and collects garbage, so a later equal result shows that all this was
  // undone. Its text also holds a new table's address and the memory count, so the allocator has
  // to resume from the same state too.
  const std::string expected = RunLua(*host, kAfter);
  // A chunk that failed the same way each time would still compare equal below, so an error is
  // ruled out first.
  ASSERT_EQ(expected.find("ERROR"), std::string::npos) << expected;
  // The weak table starts with two keys. The unnamed table is unreachable and goes with the full
  // collection, while t is still a global, which leaves 1.
  EXPECT_NE(expected.find("yes 1"), std::string::npos) << "the finalizer ran, the weak key went\n" << expected;
  // Once more from the state, twice: a heap that had grown is cut back too.
  for (int round = 0; round < 2; ++round) {
    // The check has to come before the restore: it is the step that reports a misfit, whereas
    // RestoreInterpreter gives no result to look at.
    ASSERT_EQ(CheckInterpreter(image, host->Lua(), host->Memory(), catalogue), "");
    RestoreInterpreter(image, host->Memory(), catalogue);
    EXPECT_EQ(host->Memory().Heap().Check(), "");
    EXPECT_EQ(RunLua(*host, kAfter), expected) << "round " << round;
  }
}

// The child's part of the next test: loads the state it is given into a
// new host and writes what the continuation returns. Run only by that test.
TEST(InterpreterStateChild, DISABLED_LoadsTheStateItIsGiven) {
  // The parent passes the directory through the environment, which holds the state to read and
  // receives the two result files.
  const char* dir = std::getenv("ZUB_STATE_CHILD");
  ASSERT_NE(dir, nullptr);
  auto host = MakeHost();
  // The catalogue is built from this process's own host, so the references in the image are
  // resolved to addresses that are valid here.
  const NativeCatalogue catalogue = CatalogueHost(*host);
  const auto bytes = ReadWholeFile(std::string(dir) + "/heap.state");
  ASSERT_TRUE(bytes);
  std::string error;
  const auto image = DecodeInterpreter(*bytes, &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(CheckInterpreter(*image, host->Lua(), host->Memory(), catalogue), "");
  RestoreInterpreter(*image, host->Memory(), catalogue);
  lua_getglobal(host->Lua(), "co");
  // The coroutine was created under the parent's hook. After the restore its hook must be this
  // process's function, not the address the parent had.
  const bool hooked = lua_gethook(lua_tothread(host->Lua(), -1)) == Watchdog::HookFunction();
  lua_pop(host->Lua(), 1);
  // The text has the same form as the parent's expected string, with the "hooked" line first, so
  // one comparison covers both the hook and the continuation.
  std::ofstream(std::string(dir) + "/after.txt") << (hooked ? "hooked\n" : "") << RunLua(*host, kAfter);
  std::ofstream(std::string(dir) + "/function.txt") << catalogue.functions.front();
}

TEST(InterpreterState, AnotherProcessLoadsItAndGoesOnAlike) {
  TempDir dir;
  std::string expected;
  uintptr_t function = 0;
  {
    auto host = MakeHost();
    // Coroutines made while the watchdog's hook is set take it along.
    lua_sethook(host->Lua(), Watchdog::HookFunction(), LUA_MASKCOUNT, Watchdog::kCheckEvery);
    ASSERT_EQ(RunLua(*host, kBefore), "");
    // The main state drops its hook before the capture, while the coroutines keep theirs. The hook
    // reference looked for below therefore comes from them.
    lua_sethook(host->Lua(), nullptr, 0, 0);
    const NativeCatalogue catalogue = CatalogueHost(*host);
    const InterpreterImage image = Capture(*host, catalogue);
    EXPECT_TRUE(std::any_of(image.references.begin(), image.references.end(),
                            [](const NativeReference& r) { return r.kind == NativeKind::kHook; }));
    dir.Write("heap.state", EncodeInterpreter(image));
    // The state is written out before this runs, since the continuation changes the very heap that
    // was captured.
    expected = "hooked\n" + RunLua(*host, kAfter);
    function = catalogue.functions.front();
  }  // the heap's address is free again
  // The child is this same test program, so its hosts register the same functions and its
  // catalogue can match the one in the image.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  // Both flags are needed: the filter picks out the one test, but without the other flag its
  // DISABLED_ prefix would still keep it from running.
  const ProcessResult child = RunCommand("env ZUB_STATE_CHILD=" + ShellQuote(dir.Path()) + " " + ShellQuote(self) + " " +
                                         "--gtest_also_run_disabled_tests "
                                         "--gtest_filter=InterpreterStateChild.DISABLED_LoadsTheStateItIsGiven");
  ASSERT_EQ(child.code, 0) << child.Output();
  EXPECT_EQ(dir.Read("after.txt"), expected);
  // The other process's program lay elsewhere (address-space randomisation),
  // so every native address in the heap was rewritten.
  if (dir.Read("function.txt") == std::to_string(function)) {
    std::ifstream randomize("/proc/sys/kernel/randomize_va_space");
    int level = 0;
    randomize >> level;
    EXPECT_EQ(level, 0) << "the child's functions lay where this process's do";
  }
}

// A table's free position lies just past its hash part, which may be the
// heap's last block.
TEST(InterpreterState, ATableWhoseHashPartEndsTheHeapIsTaken) {
  auto host = MakeHost();
  // Hash parts grow by powers of two, so fifty table keys need 64 slots. The coroutine, the
  // iterator and the proxy add other kinds of object for the walk to follow.
  ASSERT_EQ(RunLua(*host, "t = {} for i = 1, 50 do t[{}] = tostring(i) end\n"
                          "co = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end) co()\n"
                          "words = string.gmatch('a b c', '%a') words()\n"
                          "p = newproxy(true) getmetatable(p).__gc = function() end\n"), "");
  const InterpreterCapture capture = CaptureInterpreter(host->Lua(), host->Memory(), CatalogueHost(*host));
  EXPECT_EQ(capture.problem, "");
}

TEST(InterpreterState, WhatNoStateCanHoldIsFound) {
  // The flags and the problem text are separate results. Userdata and sockets set native but leave
  // the problem empty, while an unknown function or address sets native and names the problem as
  // well.
  struct Case {
    const char* what;
    std::function<void(lua_State*)> make;
    bool native;
    bool network;
    const char* problem;
  };
  // Its address serves as one that the catalogue does not list. Being static, it can be used by a
  // lambda that captures nothing.
  static int marker = 0;
  const Case cases[] = {
      {"a native function of a C module",
       [](lua_State* L) {
         lua_pushcfunction(L, [](lua_State*) { return 0; });
         lua_setglobal(L, "native");
       },
       true, false, "it holds a native function the player does not know (a C module)"},
      {"a native address",
       [](lua_State* L) {
         lua_pushlightuserdata(L, &marker);
         lua_setglobal(L, "address");
       },
       true, false, "it holds a native address the player does not know"},
      {"native memory", [](lua_State* L) { lua_setglobal(L, (lua_newuserdata(L, 16), "memory")); }, true, false, ""},
      {"a socket", [](lua_State* L) { luaL_dostring(L, "tcp = socket.tcp()"); }, true, true, ""},
      {"a closed socket among native memory",
       [](lua_State* L) { luaL_dostring(L, "u = socket.udp() u:close() t = {newproxy(false), u}"); }, true, true, ""},
      {"an unknown function no script reaches",
       [](lua_State* L) {
         // Popping the function leaves it in the heap as garbage until a collection, so the
         // capture must judge by what is reachable and not by what the heap contains.
         lua_pushcfunction(L, [](lua_State*) { return 1; });
         lua_pop(L, 1);
       },
       false, false, ""},
  };
  for (const Case& c : cases) {
    // A new host for each case keeps one case's objects from raising the flags of the next.
    auto host = MakeHost();
    c.make(host->Lua());
    const InterpreterCapture capture = CaptureInterpreter(host->Lua(), host->Memory(), CatalogueHost(*host));
    EXPECT_EQ(capture.problem, c.problem) << c.what;
    EXPECT_EQ(capture.native, c.native) << c.what;
    EXPECT_EQ(capture.network, c.network) << c.what;
  }
}

TEST(InterpreterState, AnImageThatDoesNotFitIsRefusedBeforeAnythingChanges) {
  auto host = MakeHost();
  ASSERT_EQ(RunLua(*host, kBefore), "");
  const NativeCatalogue catalogue = CatalogueHost(*host);
  const InterpreterImage good = Capture(*host, catalogue);
  // The undamaged image has to pass first, otherwise the refusals below would prove nothing about
  // the damage.
  ASSERT_EQ(CheckInterpreter(good, host->Lua(), host->Memory(), catalogue), "");
  // The cases below swap entries 3 and 4 and edit the first and last, so the list must be long
  // enough for them.
  ASSERT_GT(good.references.size(), 10u);

  // Each entry spoils one aspect of a fresh copy of the good image, so a refusal can be put down
  // to that change alone.
  struct Damage {
    const char* what;
    std::function<void(InterpreterImage&)> apply;
  };
  const Damage damages[] = {
      {"another heap address", [](InterpreterImage& i) { i.heapAddress += 4096; }},
      {"another main state", [](InterpreterImage& i) { i.mainThread += 8; }},
      {"another catalogue", [](InterpreterImage& i) { i.functionCount += 1; }},
      {"a damaged block header",
       [](InterpreterImage& i) {
         // Picks the middle block in use and flips one bit in the 8 bytes before its contents,
         // where the header lies.
         const auto blocks = ArenaAllocator::BlocksInUse(i.heap.data(), i.heap.size());
         i.heap[blocks[blocks.size() / 2].offset - 8] ^= 0x10;
       }},
      {"a short heap", [](InterpreterImage& i) { i.heap.resize(i.heap.size() - 64); }},
      {"a count beyond the heap", [](InterpreterImage& i) { i.budgetUsed = i.heap.size() + 1; }},
      {"references out of order", [](InterpreterImage& i) { std::swap(i.references[3], i.references[4]); }},
      {"a reference beyond the heap", [](InterpreterImage& i) { i.references.back().offset = i.heap.size(); }},
      {"an unknown function",
       [](InterpreterImage& i) {
         // Sets every function reference to the function count, one past the last id if they start
         // at 0, so it is the nearest value that must be refused.
         for (auto& r : i.references)
           if (r.kind == NativeKind::kFunction) r.id = i.functionCount;
       }},
      {"an unknown kind", [](InterpreterImage& i) { i.references[0].kind = NativeKind::kCount; }},
      {"no allocator",
       [](InterpreterImage& i) {
         std::erase_if(i.references, [](const NativeReference& r) { return r.kind == NativeKind::kAllocator; });
       }},
  };
  const std::vector<uint8_t> live(host->Memory().Heap().Base(), host->Memory().Heap().Base() + host->Memory().Heap().Used());
  for (const Damage& damage : damages) {
    InterpreterImage image = good;
    damage.apply(image);
    EXPECT_NE(CheckInterpreter(image, host->Lua(), host->Memory(), catalogue), "") << damage.what;
  }
  // All the refusals ran against the live heap, so one comparison at the end shows that none of
  // them wrote to it.
  EXPECT_TRUE(std::equal(live.begin(), live.end(), host->Memory().Heap().Base()));

  // Its encoding: every byte counts.
  const std::vector<uint8_t> encoded = EncodeInterpreter(good);
  std::string error;
  // The full encoding must decode before the shortened ones are tried, so that their failure is
  // due to the cut.
  ASSERT_TRUE(DecodeInterpreter(encoded, &error));
  // The cuts range from no bytes at all to a single byte missing at the end, which a decoder that
  // ignored its tail would let through.
  for (size_t cut : {size_t{0}, size_t{7}, size_t{40}, encoded.size() - 1}) {
    const std::vector<uint8_t> shorter(encoded.begin(), encoded.begin() + cut);
    EXPECT_FALSE(DecodeInterpreter(shorter, &error)) << cut;
  }
}

}  // namespace
}  // namespace zub::testing
