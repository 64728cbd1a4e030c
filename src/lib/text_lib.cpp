#include "lib/script_functions.h"

#include "base/log.h"
#include "lib/graphics_args.h"
#include "lib/script_tables.h"
#include "script/lua_args.h"

namespace zub::script_fn {

int print(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  Display* display = host.FrameDisplay("PRINT");
  if (!display) return PushBool(L, false);
  const Color565 color = ArgColor(L, 4);
  bool built = false;
  const GlyphSet* set = tables.render.font.SetFor(color, &built);
  // Building a set stands for a switch of target and back: the clip is the
  // whole target afterwards.
  if (built) ResetClip(*display);
  const auto text = ArgText(L, 3);
  if (set && text) DrawGlyphText(*display, *set, ArgInt(L, 1), ArgInt(L, 2), *text);
  return PushBool(L, true);
}

int addconsole(lua_State* L) {
  if (const auto text = ArgText(L, 1)) ScriptOutput(*text);
  return PushBool(L, true);
}

}  // namespace zub::script_fn
