/*
 * Draws primitives for scripts and handles the blending and clipping state. The drawing functions
 * ask the host for the frame display under their own name in capitals, push false when there is
 * none, and otherwise pass on integer arguments and a colour packed from three components.
 * Blending and clipping go through the state display and still answer the script when it is null.
 */
#include "lib/script_functions.h"

#include <vector>

#include "base/log.h"
#include "lib/graphics_args.h"
#include "lib/script_tables.h"
#include "script/lua_args.h"

namespace zub::script_fn {
namespace {

int Rectangle(lua_State* L, bool filled) {
  Display* display = HostOf(L).FrameDisplay(filled ? "FILLRECT" : "RECT");
  if (!display) return PushBool(L, false);
  const Rect r = ArgRect(L, 1);
  if (filled)
    display->FillRect(r, ArgColor(L, 5));
  else
    display->DrawRect(r, ArgColor(L, 5));
  return PushBool(L, true);
}

int Circle(lua_State* L, bool filled) {
  Display* display = HostOf(L).FrameDisplay(filled ? "FILLCIRCLE" : "CIRCLE");
  if (!display) return PushBool(L, false);
  const int32_t x = ArgInt(L, 1), y = ArgInt(L, 2), radius = ArgInt(L, 3);
  if (filled)
    display->FillCircle(x, y, radius, ArgColor(L, 4));
  else
    display->DrawCircle(x, y, radius, ArgColor(L, 4));
  return PushBool(L, true);
}

int Polygon(lua_State* L, bool filled) {
  Display* display = HostOf(L).FrameDisplay(filled ? "FILLPOLY" : "POLY");
  if (!display) return PushBool(L, false);
  // The first three arguments are the colour and the rest pair up as x, y. An odd one left over is
  // dropped: 8 arguments give (8 - 3) / 2 = 2 points. With three or fewer the display gets an
  // empty list.
  const int count = ArgCount(L) > 3 ? (ArgCount(L) - 3) / 2 : 0;
  std::vector<Point> points(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) points[k] = {ArgInt(L, 4 + 2 * k), ArgInt(L, 5 + 2 * k)};
  if (filled)
    display->FillPolygon(points, ArgColor(L, 1));
  else
    display->DrawPolygon(points, ArgColor(L, 1));
  return PushBool(L, true);
}

}  // namespace

int clear(lua_State* L) {
  Display* display = HostOf(L).FrameDisplay("CLEAR");
  if (!display) return PushBool(L, false);
  display->Clear(ArgColor(L, 1));
  return PushBool(L, true);
}

int rect(lua_State* L) { return Rectangle(L, false); }
int fillrect(lua_State* L) { return Rectangle(L, true); }
int circle(lua_State* L) { return Circle(L, false); }
int fillcircle(lua_State* L) { return Circle(L, true); }

int line(lua_State* L) {
  Display* display = HostOf(L).FrameDisplay("LINE");
  if (!display) return PushBool(L, false);
  display->DrawLine(ArgInt(L, 1), ArgInt(L, 2), ArgInt(L, 3), ArgInt(L, 4), ArgColor(L, 5));
  return PushBool(L, true);
}

int point(lua_State* L) {
  Display* display = HostOf(L).FrameDisplay("POINT");
  if (!display) return PushBool(L, false);
  display->SetPixel(ArgInt(L, 1), ArgInt(L, 2), ArgColor(L, 3));
  return PushBool(L, true);
}

int poly(lua_State* L) { return Polygon(L, false); }
int fillpoly(lua_State* L) { return Polygon(L, true); }

int blending(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  if (ArgCount(L) == 0) return PushInt(L, tables.render.blending);
  // Kept in the tables even when there is no display, because the reading form above and coloured
  // font text take it from there. Only the low 8 bits count, so 256 is stored as 0.
  tables.render.blending = static_cast<uint8_t>(ArgUnsigned(L, 1) & 0xFF);
  if (Display* display = tables.host.StateDisplay()) display->SetBlending(tables.render.blending);
  return PushBool(L, true);
}

int clipping(lua_State* L) {
  Display* display = HostOf(L).StateDisplay();
  if (ArgCount(L) == 0) {
    // Without a display a default rectangle stands in, so the script still receives four results.
    const Rect clip = display ? display->GetClipRect() : Rect{};
    PushInt(L, clip.left);
    PushInt(L, clip.top);
    PushInt(L, clip.right);
    PushInt(L, clip.bottom);
    return 4;
  }
  // Unlike blending, the rectangle is not kept in the tables: without a display it is dropped,
  // though true is still pushed.
  if (display) display->SetClipRect({ArgInt(L, 1), ArgInt(L, 2), ArgInt(L, 3), ArgInt(L, 4)});
  return PushBool(L, true);
}

int getcolor(lua_State* L) { return PushInt(L, ArgColor(L, 1)); }

}  // namespace zub::script_fn
