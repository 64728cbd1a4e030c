/*
 * Runs script code under a message handler that writes the stack into the caller's ErrorTrace
 * while the failed frames still exist. TracedCpcall reaches TracedPcall through a trampoline
 * inside lua_cpcall, so both kinds of call record through the same handler.
 */
#include "script/protected_call.h"

namespace zub {
namespace {

constexpr int kFirstFrames = 12;  // shown from the top of a deep stack
constexpr int kLastFrames = 8;    // and from its bottom

std::string FrameText(lua_Debug& ar, const char* entry) {
  std::string line = ar.short_src;
  if (ar.currentline > 0) line += ":" + std::to_string(ar.currentline);
  line += ":";
  // Lua's own name for the function comes first; the entry name serves only a Lua function that
  // has none.
  if (*ar.namewhat != '\0') {
    line += std::string(" in function '") + (ar.name ? ar.name : "?") + "'";
  } else if (entry && *ar.what == 'L') {
    line += std::string(" in function '") + entry + "'";
  } else if (*ar.what == 'm') {
    line += " in main chunk";
  } else if (*ar.what == 'C' || *ar.what == 't') {
    line += " ?";
  } else {
    line += " in function <" + std::string(ar.short_src) + ":" + std::to_string(ar.linedefined) + ">";
  }
  return line;
}

int TracebackHandler(lua_State* L) {
  auto* trace = static_cast<ErrorTrace*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Level 0 is this handler itself, so the trace starts at 1, the function that raised the error.
  trace->lines = StackTraceback(L, 1, trace->entry);
  trace->fresh = true;
  lua_settop(L, 1);
  return 1;  // the error value, unchanged
}

struct CpcallFrame {
  lua_CFunction body;
  void* ud;
  ErrorTrace* trace;
};

int CpcallTrampoline(lua_State* L) {
  auto* frame = static_cast<CpcallFrame*>(lua_touserdata(L, 1));
  lua_pushcfunction(L, frame->body);
  lua_pushlightuserdata(L, frame->ud);
  // The trace is already recorded here, and lua_cpcall installs no handler of its own, so raising
  // the value again leaves the trace as it is.
  if (TracedPcall(L, 1, 0, *frame->trace) != 0) lua_error(L);  // hands the error value on
  return 0;
}

}  // namespace

std::vector<std::string> StackTraceback(lua_State* L, int level, const char* entry) {
  std::vector<std::string> lines;
  lua_Debug ar;
  int depth = level;
  while (lua_getstack(L, depth, &ar)) ++depth;
  // The player's frames (the calls that run a step) lie below the outermost
  // script function: nameless C functions.
  while (depth > level && lua_getstack(L, depth - 1, &ar) && lua_getinfo(L, "Sn", &ar) && *ar.what == 'C' &&
         *ar.namewhat == '\0')
    --depth;
  for (int i = level; i < depth; ++i) {
    // Of 40 frames from level 1, depth is 41: levels 1 to 12 are shown, then "...", then 33 to 40.
    // With 20 frames exactly 8 remain at this point and nothing is cut.
    if (i == level + kFirstFrames && depth - i > kLastFrames) {
      lines.push_back("...");
      i = depth - kLastFrames;
    }
    if (!lua_getstack(L, i, &ar) || !lua_getinfo(L, "Snl", &ar)) break;
    lines.push_back(FrameText(ar, i == depth - 1 ? entry : nullptr));
  }
  return lines;
}

int TracedPcall(lua_State* L, int nargs, int nresults, ErrorTrace& trace) {
  const int base = lua_gettop(L) - nargs;  // the function's index
  lua_pushlightuserdata(L, &trace);
  lua_pushcclosure(L, TracebackHandler, 1);
  // The handler takes the function's index and moves the function and its arguments up by one, so
  // base stays valid whatever the call leaves above it.
  lua_insert(L, base);
  const int status = lua_pcall(L, nargs, nresults, base);
  lua_remove(L, base);
  return status;
}

int TracedCpcall(lua_State* L, lua_CFunction body, void* ud, ErrorTrace& trace) {
  // The frame can live on the C++ stack because lua_cpcall is done with it before this function
  // returns.
  CpcallFrame frame{body, ud, &trace};
  return lua_cpcall(L, CpcallTrampoline, &frame);
}

}  // namespace zub
