/*
 * Builds the constant table that pairs each script-visible name with the C++ function behind it.
 * The library headers supply the declarations, the macro turns each one into an entry, and
 * Registry() hands the finished table out. Nothing is registered at run time here: the table is
 * fixed when the program is compiled. A new script function therefore needs a declaration in
 * zub::script_fn, its header included here and one line in the list.
 */
#include "lib/registry.h"

#include "lib/config_lib.h"
#include "lib/draw_lib.h"
#include "lib/file_lib.h"
#include "lib/font_lib.h"
#include "lib/guarded.h"
#include "lib/grid_lib.h"
#include "lib/image_lib.h"
#include "lib/include_lib.h"
#include "lib/input_lib.h"
#include "lib/plugin_lib.h"
#include "lib/resource_lib.h"
#include "lib/sound_lib.h"
#include "lib/system_lib.h"
#include "lib/text_lib.h"
#include "script/lua_args.h"

namespace zub {
namespace {

// Makes the name and the pointer from a single word, so the two cannot drift apart:
// ZUB_FUNCTION(keyleft) gives {"keyleft", &Guarded<script_fn::keyleft>}. Renaming a C++ function
// therefore also renames it for scripts, and a listed name without a declaration fails to compile.
// The function is a template argument, so each entry points to its own instance of Guarded. The
// script_fn qualifier also keeps clock from meaning the C library's function of that name.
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

// The span is a view of the static array, not a copy, so it stays valid for the whole run. Its
// length comes from the array type; adding an entry needs no count to be updated.
std::span<const ScriptFunction> Registry() { return kRegistry; }

}  // namespace zub
