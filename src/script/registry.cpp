/*
 * Binds script-visible names to the C++ functions behind them, and puts the same exception barrier
 * in front of each. A table entry holds a name and an instance of Guarded made for that one
 * function, so a call from a script enters Guarded first, then the function, and comes back as a
 * result count or a Lua error. The table is constant and built at compile time; Registry hands out
 * a view of it and registers nothing with the interpreter itself.
 */
#include "script/registry.h"

#include <exception>
#include <new>

#include "audio/sound_functions.h"
#include "graphics/image_functions.h"
#include "graphics/primitive_functions.h"
#include "graphics/text_functions.h"
#include "input/input_functions.h"
#include "input/system_functions.h"
#include "platform/log.h"
#include "plugins/library_functions.h"
#include "script/include_function.h"
#include "script/lua_args.h"
#include "storage/config_functions.h"
#include "storage/file_functions.h"
#include "storage/resource_functions.h"
#include "tiles/font_functions.h"
#include "tiles/grid_functions.h"

namespace zub {
namespace {

// Keeps C++ exceptions from unwinding through the interpreter. Memory
// running out inside a script function becomes the interpreter's own "not
// enough memory" error, raised in the script that called it; any other
// failure fails the call the way script functions fail. The error is raised
// after the handler has ended, so no exception object is left behind.
template <lua_CFunction F>
int Guarded(lua_State* L) {
  // std::bad_alloc derives from std::exception, so its handler has to stand first or it would
  // never be chosen. A catch-all does not belong here: an interpreter built as C++ throws its own
  // errors as exceptions, and those must pass through to the protected call that waits for them.
  try {
    return F(L);
  } catch (const std::bad_alloc&) {
  } catch (const std::exception&) {
    Reported("OUT OF MEMORY");
    // The count of 1 makes false the call's only result; whatever the function had pushed before
    // it failed lies below and is discarded by the interpreter.
    return PushBool(L, false);
  }
  // Only the std::bad_alloc path gets this far, since the others have returned.
  return RaiseOutOfMemory(L);
}

// The one argument supplies both the script's name and the C++ name, so the two cannot drift
// apart: ZUB_FUNCTION(clock) becomes {"clock", &Guarded<script_fn::clock>}. The qualification also
// keeps such names apart from C library functions like clock. A new entry needs a function of that
// name in script_fn, declared by one of the headers above.
#define ZUB_FUNCTION(name) {#name, &Guarded<script_fn::name>}

// Every script function, in registration order: this list is the registry,
// and the README's API table follows it.
constexpr ScriptFunction kRegistry[] = {
    ZUB_FUNCTION(keyleft),
    ZUB_FUNCTION(keyright),
    ZUB_FUNCTION(keydown),
    ZUB_FUNCTION(keyup),
    ZUB_FUNCTION(keyfire1),
    ZUB_FUNCTION(keyfire2),
    ZUB_FUNCTION(keyfire3),
    ZUB_FUNCTION(numkeypress),
    ZUB_FUNCTION(mousedown),
    ZUB_FUNCTION(mousex),
    ZUB_FUNCTION(mousey),
    ZUB_FUNCTION(mousein),
    ZUB_FUNCTION(include),
    ZUB_FUNCTION(getnumiterations),
    ZUB_FUNCTION(quit),
    ZUB_FUNCTION(debug),
    ZUB_FUNCTION(clock),
    ZUB_FUNCTION(windowfocused),
    ZUB_FUNCTION(getfps),
    ZUB_FUNCTION(getdate),
    ZUB_FUNCTION(getmemorystatus),
    ZUB_FUNCTION(destroysound),
    ZUB_FUNCTION(destroymusic),
    ZUB_FUNCTION(loadsound),
    ZUB_FUNCTION(loadmusic),
    ZUB_FUNCTION(playsound),
    ZUB_FUNCTION(playmusic),
    ZUB_FUNCTION(pausesound),
    ZUB_FUNCTION(resumesound),
    ZUB_FUNCTION(pausemusic),
    ZUB_FUNCTION(resumemusic),
    ZUB_FUNCTION(stopmusic),
    ZUB_FUNCTION(stopsound),
    ZUB_FUNCTION(musicvolume),
    ZUB_FUNCTION(soundvolume),
    ZUB_FUNCTION(stopallsounds),
    ZUB_FUNCTION(stopallmusics),
    ZUB_FUNCTION(addconsole),
    ZUB_FUNCTION(rect),
    ZUB_FUNCTION(fillrect),
    ZUB_FUNCTION(drawimage),
    ZUB_FUNCTION(clear),
    ZUB_FUNCTION(screenwidth),
    ZUB_FUNCTION(screenheight),
    ZUB_FUNCTION(destroyimage),
    ZUB_FUNCTION(loadimage),
    ZUB_FUNCTION(imagewidth),
    ZUB_FUNCTION(imageheight),
    ZUB_FUNCTION(print),
    ZUB_FUNCTION(blending),
    ZUB_FUNCTION(createimage),
    ZUB_FUNCTION(colormask),
    ZUB_FUNCTION(rendertarget),
    ZUB_FUNCTION(circle),
    ZUB_FUNCTION(fillcircle),
    ZUB_FUNCTION(line),
    ZUB_FUNCTION(point),
    ZUB_FUNCTION(getcolor),
    ZUB_FUNCTION(imagecolor),
    ZUB_FUNCTION(clipping),
    ZUB_FUNCTION(drawrotatestretchimage),
    ZUB_FUNCTION(drawstretchimage),
    ZUB_FUNCTION(drawrotateimage),
    ZUB_FUNCTION(poly),
    ZUB_FUNCTION(fillpoly),
    ZUB_FUNCTION(openconfig),
    ZUB_FUNCTION(closeconfig),
    ZUB_FUNCTION(writeconfignumber),
    ZUB_FUNCTION(writeconfigstring),
    ZUB_FUNCTION(readconfigstring),
    ZUB_FUNCTION(readconfignumber),
    ZUB_FUNCTION(openconfigext),
    ZUB_FUNCTION(creategrid),
    ZUB_FUNCTION(gridcell),
    ZUB_FUNCTION(drawgrid),
    ZUB_FUNCTION(gridworldx),
    ZUB_FUNCTION(gridworldy),
    ZUB_FUNCTION(destroygrid),
    ZUB_FUNCTION(fillgrid),
    ZUB_FUNCTION(loadgfxfont),
    ZUB_FUNCTION(drawgfxtext),
    ZUB_FUNCTION(destroygfxfont),
    ZUB_FUNCTION(gfxtextwidth),
    ZUB_FUNCTION(openres),
    ZUB_FUNCTION(getres),
    ZUB_FUNCTION(getresline),
    ZUB_FUNCTION(closeres),
    ZUB_FUNCTION(openresext),
    ZUB_FUNCTION(openfile),
    ZUB_FUNCTION(writefile),
    ZUB_FUNCTION(readfile),
    ZUB_FUNCTION(closefile),
    ZUB_FUNCTION(fileexists),
    ZUB_FUNCTION(deletefile),
    ZUB_FUNCTION(posfile),
    ZUB_FUNCTION(loadlibrary),
    ZUB_FUNCTION(freelibrary),
    ZUB_FUNCTION(execlibrary),
};

#undef ZUB_FUNCTION

}  // namespace

// The span takes its length from the array, so a new entry needs no count adjusted, and it stays
// valid for the whole run because the array is static.
std::span<const ScriptFunction> Registry() { return kRegistry; }

}  // namespace zub
