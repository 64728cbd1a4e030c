/*
 * Creates bitmap fonts from loaded images, draws and measures text with them, and destroys them.
 * Fonts live in the slots of the font table, and creation needs an image already in use in the
 * image table. Drawing looks up the font before it asks for the frame display, so an unloaded font
 * is reported first.
 */
#include "lib/script_functions.h"

#include <cmath>

#include "base/log.h"
#include "lib/script_tables.h"
#include "script/lua_args.h"

namespace zub::script_fn {
namespace {

// The argument truncated toward zero, modulo 256 (so -1 reads as 255 and 256
// as 0).
uint8_t LowByte(lua_State* L, int index) {
  const double value = std::trunc(ArgNumber(L, index));
  // NaN and infinities have no remainder, and converting the resulting NaN to an integer would be
  // undefined.
  if (!std::isfinite(value)) return 0;
  double low = std::fmod(value, 256.0);
  // fmod keeps the sign of the value: -257 leaves -1, which becomes 255.
  if (low < 0) low += 256.0;
  return static_cast<uint8_t>(low);
}

}  // namespace

int loadgfxfont(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  auto& fonts = tables.fonts;
  // Exactly three arguments mean that the slot was left out: the image is then argument 1 and the
  // table picks the slot. Otherwise argument 1 is the slot and the others move up by one.
  const bool automatic = ArgCount(L) == 3;
  const int first = automatic ? 1 : 2;
  const int32_t slot = automatic ? fonts.FreeSlot() : ArgInt(L, 1);
  const int32_t image = ArgInt(L, first);
  // Anything but text or a number gives a font without characters.
  std::string characters = ArgText(L, first + 1).value_or("");
  const uint8_t spacing = LowByte(L, first + 2);

  if (!tables.images.InUse(image)) {
    Emit(MessageKind::kReported, {.host = "LoadGfxFont surface %d not exists!"}, image);
    return PushBool(L, false);
  }
  // Runs inside Load. It moves the characters out, so it is good for a single call.
  const auto make = [&] {
    return GfxFont::Create(tables.images.Handle(image), std::move(characters), host.Inputs().transparentColor,
                           spacing);
  };
  const LoadOutcome created = fonts.Load(slot, make);
  if (created == SlotLoad::kOutOfRange) return PushBool(L, false);
  if (created == SlotLoad::kNotCreated) {
    Emit(MessageKind::kReported, Because(created.cause), "CANNOT CREATE GFXFONT %d", slot);
    return PushBool(L, false);
  }
  Emit(MessageKind::kAnnounced, "CREATED GFXFONT %d", slot);
  return PushInt(L, slot);
}

int drawgfxtext(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  const int32_t index = ArgInt(L, 1);
  GfxFont* font = tables.fonts.Get(index);
  if (!font) {
    Emit(MessageKind::kReported, "TRYING TO DRAW A GFXFONT NOT LOADED! %d", index);
    return PushBool(L, false);
  }
  Display* display = host.FrameDisplay("DRAWGFXTEXT");
  if (!display) return PushBool(L, false);
  const int32_t x = ArgInt(L, 2);
  const int32_t y = ArgInt(L, 3);
  const std::string text = ArgText(L, 4).value_or("");
  // Only exactly seven arguments select coloured drawing, which also uses the shared blending
  // value; with any other count the colour arguments are ignored.
  if (ArgCount(L) == 7) {
    const Color565 color = PackColor(LowByte(L, 5), LowByte(L, 6), LowByte(L, 7));
    font->DrawColored(*display, x, y, text, color, tables.render.blending);
  } else {
    font->DrawDirect(*display, x, y, text);
  }
  // Success pushes no result, while the failures above push false.
  return 0;
}

int destroygfxfont(lua_State* L) { return PushBool(L, TablesOf(L).fonts.Destroy(ArgInt(L, 1))); }

int gfxtextwidth(lua_State* L) {
  const int32_t index = ArgInt(L, 1);
  const GfxFont* font = TablesOf(L).fonts.Get(index);
  if (!font) {
    Emit(MessageKind::kReported, "TRYING TO GETWIDTH FROM A GFXFONT NOT LOADED! %d", index);
    return PushBool(L, false);
  }
  return PushInt(L, font->TextWidth(ArgText(L, 2).value_or("")));
}

}  // namespace zub::script_fn
