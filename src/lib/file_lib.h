#pragma once
// Script functions of the data files.
#include "script/lua_api.h"

namespace zub::script_fn {

int openfile(lua_State* L);
int writefile(lua_State* L);
int readfile(lua_State* L);
int closefile(lua_State* L);
int fileexists(lua_State* L);
int deletefile(lua_State* L);
int posfile(lua_State* L);

}  // namespace zub::script_fn
