#pragma once
// Script functions of the image table and image drawing.
#include "script/lua_api.h"

namespace zub::script_fn {

int loadimage(lua_State* L);
int createimage(lua_State* L);
int destroyimage(lua_State* L);
int rendertarget(lua_State* L);
int imagewidth(lua_State* L);
int imageheight(lua_State* L);

int drawimage(lua_State* L);
int drawstretchimage(lua_State* L);
int drawrotateimage(lua_State* L);
int drawrotatestretchimage(lua_State* L);
int colormask(lua_State* L);
int imagecolor(lua_State* L);

}  // namespace zub::script_fn
