// The annotation file that editors read, as the player installs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/registry.h"
#include "script/lua_api.h"
#include "script/script_api.h"

namespace zub {
namespace {

std::string AnnotationText() {
  std::ifstream in(ZUB_ANNOTATIONS_PATH);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Run as a chunk in an interpreter with no library, the file defines a
// global function for every registered function and nothing else; the
// callbacks, which the game defines, it only declares.
TEST(Annotations, DeclareExactlyTheRegisteredFunctionsAndTheCallbacks) {
  const std::string text = AnnotationText();
  ASSERT_EQ(text.rfind("---@meta", 0), 0u) << "lua-language-server reads only a file that starts with ---@meta";
  std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), &lua_close);
  ASSERT_EQ(luaL_loadbuffer(L.get(), text.data(), text.size(), "zub.lua"), 0) << lua_tostring(L.get(), -1);
  ASSERT_EQ(lua_pcall(L.get(), 0, 0, 0), 0) << lua_tostring(L.get(), -1);

  std::vector<std::string> defined;
  lua_pushnil(L.get());
  while (lua_next(L.get(), LUA_GLOBALSINDEX) != 0) {
    EXPECT_TRUE(lua_isfunction(L.get(), -1)) << lua_tostring(L.get(), -2);
    defined.emplace_back(lua_tostring(L.get(), -2));
    lua_pop(L.get(), 1);
  }
  std::vector<std::string> registered;
  for (const ScriptFunction& f : Registry()) registered.emplace_back(f.name);
  std::sort(defined.begin(), defined.end());
  std::sort(registered.begin(), registered.end());
  EXPECT_EQ(defined, registered);

  for (const ApiCallback& c : kScriptCallbacks)
    EXPECT_NE(text.find("\n---@type nil|fun(" + std::string(c.parameters) + ")\n" + std::string(c.name) + " = nil\n"),
              std::string::npos)
        << c.name;
}

}  // namespace
}  // namespace zub
