/*
 * Builds the text of a .luacheckrc from the table of Lua library globals kept here and from
 * kScriptFunctions and kScriptCallbacks. LuacheckConfig walks the library table twice, first for
 * the read-only names and then for the writable ones, and appends everything to one string in the
 * order it is to be read. LuaLibraryGlobals hands out the same table, so a caller sees the library
 * names the configuration is made from.
 */
#include "authoring/luacheck_standard.h"

#include "script/script_api.h"

namespace zub {
namespace {

constexpr std::string_view kCoroutine[] = {"create", "resume", "running", "status", "wrap", "yield"};
constexpr std::string_view kPackage[] = {"config", "cpath", "loaded", "loaders", "loadlib", "path", "preload",
                                         "seeall"};
constexpr std::string_view kMath[] = {"abs",   "acos",  "asin",  "atan",   "atan2",      "ceil", "cos",
                                      "cosh",  "deg",   "exp",   "floor",  "fmod",       "frexp", "huge",
                                      "ldexp", "log",   "log10", "max",    "min",        "mod",  "modf",
                                      "pi",    "pow",   "rad",   "random", "randomseed", "sin",  "sinh",
                                      "sqrt",  "tan",   "tanh"};
constexpr std::string_view kString[] = {"byte", "char", "dump",  "find",    "format", "gfind", "gmatch",
                                        "gsub", "len",  "lower", "match",   "rep",    "reverse", "sub",
                                        "upper"};
constexpr std::string_view kTable[] = {"concat", "foreach", "foreachi", "getn", "insert", "maxn", "remove",
                                       "setn",   "sort"};

// A row with only a name is a plain function or value, since `table` defaults to false. A table
// row with an empty field list, such as socket, accepts any field, so a table whose fields are to
// be checked needs its list here.
constexpr LuaLibraryGlobal kLibrary[] = {
    {"_G", {}, true, true}, {"_VERSION"}, {"assert"}, {"collectgarbage"}, {"dofile"}, {"error"}, {"gcinfo"}, {"getfenv"},
    {"getmetatable"}, {"ipairs"}, {"load"}, {"loadfile"}, {"loadstring"}, {"module"}, {"newproxy"}, {"next"},
    {"pairs"}, {"pcall"}, {"rawequal"}, {"rawget"}, {"rawset"}, {"require"}, {"select"}, {"setfenv"},
    {"setmetatable"}, {"tonumber"}, {"tostring"}, {"type"}, {"unpack"}, {"xpcall"},
    {"coroutine", kCoroutine, true}, {"package", kPackage, true}, {"math", kMath, true},
    {"string", kString, true}, {"table", kTable, true}, {"socket", {}, true}, {"mime", {}, true},
};

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

std::span<const LuaLibraryGlobal> LuaLibraryGlobals() { return kLibrary; }

std::string LuacheckConfig(bool folder) {
  std::string text =
      "-- luacheck's view of a zub game: the Lua 5.1 library as the player opens it\n"
      "-- (no io, os or debug library; debug and print are the player's), socket and\n"
      "-- mime, the player's functions and the callbacks. Made by zubpack.\n"
      "stds.zub = {\n  read_globals = {\n";
  for (const LuaLibraryGlobal& g : kLibrary) {
    // Held back for the `globals` section below: under read_globals, a script that sets a field of
    // _G would be reported.
    if (g.writable) continue;
    if (!g.table) {
      text += "    " + Quoted(g.name) + ",\n";
      continue;
    }
    if (g.fields.empty()) {
      text += "    " + std::string(g.name) + " = {other_fields = true},\n";
      continue;
    }
    text += "    " + std::string(g.name) + " = {fields = {";
    for (size_t i = 0; i < g.fields.size(); ++i) text += (i ? ", " : "") + Quoted(g.fields[i]);
    text += "}},\n";
  }
  for (const ApiFunction& f : kScriptFunctions) text += "    " + Quoted(f.name) + ",\n";
  text += "  },\n  globals = {\n";
  for (const LuaLibraryGlobal& g : kLibrary)
    if (g.writable) text += "    " + std::string(g.name) + " = {other_fields = true, read_only = false},\n";
  for (const ApiCallback& c : kScriptCallbacks) text += "    " + Quoted(c.name) + ",\n";
  text +=
      "  },\n}\n"
      "std = \"zub\"\n"
      "-- The scripts share their globals (include runs them in one state).\n"
      "allow_defined = true\n"
      "max_line_length = false\n";
  if (folder) text += "include_files = {\"*.zub\"}\n";
  text +=
      "-- A callback is defined for the player to call, never called by a script.\n"
      "ignore = {\n";
  // Each entry joins a warning code, 131 for an unused global, and a pattern for the name. The ^
  // and $ hold the pattern to the whole name, so a global that merely contains a callback's name
  // is still reported.
  for (const ApiCallback& c : kScriptCallbacks) text += "  \"131/^" + std::string(c.name) + "$\",\n";
  text += "}\n";
  return text;
}

}  // namespace zub
