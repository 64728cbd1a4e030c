// Lua errors that pass through C++ frames: the interpreter is built as C++,
// so an error unwinds the frames it leaves (their locals are destroyed), the
// guard turns C++ exceptions into Lua errors with a message, and LuaSocket's
// C code raises errors that scripts catch like any other.
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>

#include "lib/guarded.h"
#include "script/lua_args.h"
#include "support/host_fixture.h"

namespace zub {
namespace {

using testing::HostFixture;

// Forwards to the interpreter's allocator, and refuses to grow a block to
// `refuseFrom` bytes or more while armed.
struct RefusingAllocator {
  lua_Alloc original = nullptr;
  void* originalData = nullptr;
  size_t refuseFrom = 0;
  bool armed = false;
  int refused = 0;

  static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
    auto* self = static_cast<RefusingAllocator*>(data);
    if (self->armed && newSize > oldSize && newSize >= self->refuseFrom) {
      ++self->refused;
      return nullptr;
    }
    return self->original(self->originalData, block, oldSize, newSize);
  }
};

class LuaErrorTest : public HostFixture {
 protected:
  // Calls a global function with no arguments; the status of lua_pcall and
  // the error text (empty on success, the results popped).
  std::pair<int, std::string> CallGlobal(const char* name) {
    lua_State* L = host->Lua();
    lua_getglobal(L, name);
    ScriptHost::FrameScope frame(*host, display.get());
    const int status = lua_pcall(L, 0, 1, 0);
    if (status != 0) return {status, ErrorText(L)};
    lua_pop(L, 1);
    return {0, ""};
  }
};

// readfile pushes the bytes it read while its std::string of them (far
// larger than the small-string buffer) is alive. When the push fails, the
// error must unwind that local: under LeakSanitizer a skipped destructor
// shows as a leak of the 64 KiB string.
TEST_F(LuaErrorTest, PushThatFailsWithALiveLocalUnwindsItAndThePlayerGoesOn) {
  const std::string text(64 * 1024, 'x');
  dir.Write("save.zubff", text);
  Run("fd = openfile('save', 'r') function readall() return readfile(fd, 65536) end");

  RefusingAllocator allocator;
  allocator.original = lua_getallocf(host->Lua(), &allocator.originalData);
  allocator.refuseFrom = text.size();
  lua_setallocf(host->Lua(), &RefusingAllocator::Allocate, &allocator);
  allocator.armed = true;
  const auto [status, error] = CallGlobal("readall");
  allocator.armed = false;
  lua_setallocf(host->Lua(), allocator.original, allocator.originalData);

  EXPECT_EQ(allocator.refused, 1);
  EXPECT_EQ(status, LUA_ERRMEM);
  EXPECT_EQ(error, "not enough memory");
  // The same host goes on: the file reads again, and the push succeeds.
  Run("closefile(fd) fd = openfile('save', 'r')");
  EXPECT_EQ(Eval("#readall()"), std::to_string(text.size()));
}

int ThrowsBadAlloc(lua_State*) { throw std::bad_alloc(); }
int ThrowsRuntimeError(lua_State*) { throw std::runtime_error("broken table"); }
int RaisesLuaError(lua_State* L) {
  const std::string live(1000, 'y');  // destroyed by the unwinding
  return luaL_error(L, "script error %d", static_cast<int>(live.size()));
}

// C++ exceptions become Lua errors with a message and the calling line;
// the interpreter's own errors pass the guard untouched.
TEST_F(LuaErrorTest, GuardTurnsCppExceptionsIntoLuaErrorsAndLetsLuaErrorsThrough) {
  lua_register(host->Lua(), "throwsbadalloc", &Guarded<ThrowsBadAlloc>);
  lua_register(host->Lua(), "throwsruntime", &Guarded<ThrowsRuntimeError>);
  lua_register(host->Lua(), "raises", &Guarded<RaisesLuaError>);
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"throwsbadalloc()", "test:1: not enough memory"},
      {"throwsruntime()", "test:1: broken table"},
      {"raises()", "test:1: script error 1000"},
  };
  for (const Case& c : cases) {
    Run(std::string("ok, message = pcall(function() ") + c.call + " end)");
    EXPECT_EQ(Eval("ok"), "false") << c.call;
    EXPECT_EQ(Eval("message"), c.message) << c.call;
  }
  // Uncaught, the error ends the chunk with its message, as script errors do.
  lua_State* L = host->Lua();
  ASSERT_EQ(luaL_loadstring(L, "throwsruntime()"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_EQ(ErrorText(L), "[string \"throwsruntime()\"]:1: broken table");
}

// LuaSocket's cores are C code compiled against the C API; their errors go
// through the C++ interpreter and scripts catch them with pcall.
TEST_F(LuaErrorTest, LuaSocketErrorsAreCaughtByPcall) {
  Run(R"(
    ok1, e1 = pcall(socket.sleep, 'soon')
    ok2, e2 = pcall(mime.b64, {})
    local tcp = socket.tcp()
    ok3, e3 = pcall(tcp.settimeout, tcp, 'never')
    tcp:close()
    after = socket.gettime() > 0
  )");
  EXPECT_EQ(Eval("ok1"), "false");
  EXPECT_NE(Eval("e1").find("number expected, got string"), std::string::npos) << Eval("e1");
  EXPECT_EQ(Eval("ok2"), "false");
  EXPECT_NE(Eval("e2").find("string expected, got table"), std::string::npos) << Eval("e2");
  EXPECT_EQ(Eval("ok3"), "false");
  EXPECT_NE(Eval("e3").find("number expected, got string"), std::string::npos) << Eval("e3");
  EXPECT_EQ(Eval("after"), "true");
}

}  // namespace
}  // namespace zub
