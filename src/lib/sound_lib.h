/*
 * Each function has the signature Lua expects of a C function, taking the state and returning its
 * number of results, which lets the registry wrap and list them all alike.
 */
#pragma once
// Script functions of sound effects and music.
#include "script/lua_api.h"

namespace zub::script_fn {

int destroysound(lua_State* L);
int destroymusic(lua_State* L);
int loadsound(lua_State* L);
int loadmusic(lua_State* L);
int playsound(lua_State* L);
int playmusic(lua_State* L);
int pausesound(lua_State* L);
int resumesound(lua_State* L);
int pausemusic(lua_State* L);
int resumemusic(lua_State* L);
int stopmusic(lua_State* L);
int stopsound(lua_State* L);
int musicvolume(lua_State* L);
int soundvolume(lua_State* L);
int stopallsounds(lua_State* L);
int stopallmusics(lua_State* L);

}  // namespace zub::script_fn
