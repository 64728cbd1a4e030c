/*
 * Carries out the script calls that load, create, inspect and draw images, each reading its
 * arguments from the Lua stack and pushing one result. The image table reached through the Lua
 * state holds the surfaces and grows or empties its slots itself, while the functions here supply
 * the maker of a new image and the words for their own failures. A drawing call first finds its
 * image, then the frame's display, and pushes false when either is absent. The number of arguments
 * often selects the form: an automatic slot, a source rectangle, or a pixel read rather than a
 * write.
 */
#include "lib/script_functions.h"

#include "base/log.h"
#include "graphics/image_member.h"
#include "lib/graphics_args.h"
#include "lib/script_tables.h"
#include "script/lua_args.h"

namespace zub::script_fn {
namespace {

ImageTable& Images(lua_State* L) { return TablesOf(L).images; }

// "<FUNCTION>: IMAGE INDEX NOT LOADED n", whose host-log text has two bars
// for imagewidth (kReported) but one for imageheight and imagecolor
// (kReportedSingleBar).
void ReportIndexNotLoaded(const char* function, int32_t slot, MessageKind kind) {
  Emit(kind, "%s: IMAGE INDEX NOT LOADED %d", function, slot);
}

// The image of a slot for drawing, or null after the not-loaded message.
// The drawing functions look their tables up once: it is a good part of a
// call's cost.
Surface* ImageToDraw(ScriptTables& tables, int32_t slot) {
  Surface* image = tables.images.Get(slot);
  if (!image) Emit(MessageKind::kReported, "TRYING TO DRAW AN IMAGE NOT LOADED! %d", slot);
  return image;
}

}  // namespace

int loadimage(lua_State* L) {
  // One argument is the name alone and goes to the lowest free slot; otherwise the slot comes
  // first and the name second. When all slots are in use FreeSlot gives 2000, one past the last,
  // which Load refuses as out of range.
  const bool automatic = ArgCount(L) == 1;
  const int32_t slot = automatic ? Images(L).FreeSlot() : ArgInt(L, 1);
  const std::string name = ArgText(L, automatic ? 1 : 2).value_or("");
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  const std::string member = ImageMemberName(name);
  // Load runs this only after the range check and after the slot's old image is gone, so a failed
  // load leaves the slot empty. The key is set here so that an image enters the table with the
  // host's transparent color already applied.
  const auto make = [&] {
    auto image = LoadImageMember(GameOf(L).Archive(), member);
    if (image) {
      image->SetColorKey(host.Inputs().transparentColor);
      image->NoteKeyFree();
    }
    return image;
  };
  const LoadOutcome loaded = tables.images.Load(slot, make);
  if (loaded == SlotLoad::kOutOfRange) return PushBool(L, false);
  if (loaded == SlotLoad::kNotCreated) {
    Emit(MessageKind::kReported, Because(loaded.cause), "CANNOT LOAD IMAGE %d", slot);
    return PushBool(L, false);
  }
  Emit(MessageKind::kAnnounced, "LOADED IMAGE %d - %s", slot, member.c_str());
  return PushInt(L, slot);
}

int createimage(lua_State* L) {
  // Two arguments are width and height; the form with a slot shifts both by one.
  const bool automatic = ArgCount(L) == 2;
  const int32_t slot = automatic ? Images(L).FreeSlot() : ArgInt(L, 1);
  const int32_t width = ArgInt(L, automatic ? 1 : 2), height = ArgInt(L, automatic ? 2 : 3);
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  const auto make = [&] {
    // A width or height of zero or less yields null without asking for a surface, which Load turns
    // into kNotCreated.
    std::unique_ptr<Surface> image = width > 0 && height > 0 ? Surface::Create(width, height) : nullptr;
    if (!image) return image;
    // Written exactly, whatever the blending level.
    image->Fill(host.Inputs().transparentColor);
    // Key and fill are the same color, so a new image starts out wholly transparent.
    image->SetColorKey(host.Inputs().transparentColor);
    return image;
  };
  const LoadOutcome created = tables.images.Load(slot, make, "CREATEIMAGE");
  if (created == SlotLoad::kOutOfRange) return PushBool(L, false);
  // Past the range check a failure still pushes the slot number, not false; the slot is then
  // empty.
  if (created == SlotLoad::kNotCreated) {
    Emit(MessageKind::kReported, "UNABLE TO CREATE IMAGES %d - %d", tables.images.Length(), slot);
    return PushInt(L, slot);
  }
  // The brief switch of target that filling stands for leaves the clip
  // covering the whole target.
  if (host.CurrentDisplay()) ResetClip(*host.CurrentDisplay());
  return PushInt(L, slot);
}

// Pushes true for an in-range slot that was already empty; false means an index outside 0 to 1999.
// Destroying the render target also ends its role as target, through the table's Empty.
int destroyimage(lua_State* L) { return PushBool(L, Images(L).Destroy(ArgInt(L, 1))); }

int rendertarget(lua_State* L) {
  ImageTable& images = Images(L);
  if (ArgCount(L) == 0) {
    Display* display = HostOf(L).FrameDisplay("RENDERTARGET");
    if (!display) return PushBool(L, false);
    images.TargetScreen(*display);
    return PushBool(L, true);
  }
  const int32_t slot = ArgInt(L, 1);
  // TargetImage indexes the slot array without a check of its own, so the slot has to be known to
  // be in use first.
  if (!images.InUse(slot)) {
    Emit(MessageKind::kReported, "TRYING SET RENDER TARGET %d", slot);
    return PushBool(L, false);
  }
  Display* display = HostOf(L).FrameDisplay("RENDERTARGET");
  if (!display) return PushBool(L, false);
  images.TargetImage(*display, slot);
  return PushBool(L, true);
}

int imagewidth(lua_State* L) {
  const int32_t slot = ArgInt(L, 1);
  if (const Surface* image = Images(L).Get(slot)) return PushInt(L, image->Width());
  ReportIndexNotLoaded("IMAGEWIDTH", slot, MessageKind::kReported);
  return PushInt(L, 0);
}

int imageheight(lua_State* L) {
  const int32_t slot = ArgInt(L, 1);
  if (const Surface* image = Images(L).Get(slot)) return PushInt(L, image->Height());
  ReportIndexNotLoaded("IMAGEHEIGHT", slot, MessageKind::kReportedSingleBar);
  return PushInt(L, 0);
}

int drawimage(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  const Surface* image = ImageToDraw(tables, ArgInt(L, 1));
  if (!image) return PushBool(L, false);
  Display* display = host.FrameDisplay("DRAWIMAGE");
  if (!display) return PushBool(L, false);
  const int count = ArgCount(L);
  // Three arguments draw the whole image at the given point; seven add a source rectangle in
  // arguments 4 to 7. Another count draws nothing and still pushes true.
  if (count == 3) {
    display->Blit(ArgInt(L, 2), ArgInt(L, 3), *image);
  } else if (count == 7) {
    const Rect source = ArgRect(L, 4);
    display->Blit(ArgInt(L, 2), ArgInt(L, 3), *image, &source);
  }
  return PushBool(L, true);
}

int drawstretchimage(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  const Surface* image = ImageToDraw(tables, ArgInt(L, 1));
  if (!image) return PushBool(L, false);
  Display* display = host.FrameDisplay("DRAWSTRETCHIMAGE");
  if (!display) return PushBool(L, false);
  // The source rectangle is in arguments 2 to 5 and the destination in 6 to 9, the reverse of the
  // order BlitStretch takes them in.
  const Rect source = ArgRect(L, 2);
  display->BlitStretch(ArgRect(L, 6), *image, &source);
  return PushBool(L, true);
}

int drawrotateimage(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  const Surface* image = ImageToDraw(tables, ArgInt(L, 1));
  if (!image) return PushBool(L, false);
  Display* display = host.FrameDisplay("DRAWROTATEIMAGE");
  if (!display) return PushBool(L, false);
  // Angle folds whole degrees into 0 to 359 before its lookup, so -90 uses the entry of 270 and
  // 450 that of 90.
  display->BlitRotated(ArgInt(L, 2), ArgInt(L, 3), tables.render.Angle(ArgInt(L, 4)), *image);
  return PushBool(L, true);
}

int drawrotatestretchimage(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  const Surface* image = ImageToDraw(tables, ArgInt(L, 1));
  if (!image) return PushBool(L, false);
  // The second image is a work surface handed to the blit as writable; it must be loaded too, or
  // nothing is drawn.
  Surface* scratch = ImageToDraw(tables, ArgInt(L, 2));
  if (!scratch) return PushBool(L, false);
  Display* display = host.FrameDisplay("DRAWROTATESTRETCHIMAGE");
  if (!display) return PushBool(L, false);
  const Rect source = ArgRect(L, 6);
  display->BlitRotatedStretch(ArgInt(L, 3), ArgInt(L, 4), tables.render.Angle(ArgInt(L, 5)), *image,
                              *scratch, &source);
  return PushBool(L, true);
}

int colormask(lua_State* L) {
  const int32_t slot = ArgInt(L, 1);
  Surface* image = Images(L).Get(slot);
  if (!image) {
    Emit(MessageKind::kReported, "TRYING TO COLORMASK AN IMAGE NOT LOADED! %d", slot);
    return PushBool(L, false);
  }
  // Takes the place of the key that loadimage or createimage set.
  image->SetColorKey(ArgColor(L, 2));
  return PushBool(L, true);
}

int imagecolor(lua_State* L) {
  const int32_t slot = ArgInt(L, 1);
  Surface* image = Images(L).Get(slot);
  if (!image) {
    ReportIndexNotLoaded("IMAGECOLOR", slot, MessageKind::kReportedSingleBar);
    return PushInt(L, 0);
  }
  const int32_t x = ArgInt(L, 2), y = ArgInt(L, 3);
  // Row(y)[x] is indexed directly, so the bounds are settled first: at width 16, x = 15 is inside
  // and x = 16 is not.
  const bool inside = x >= 0 && y >= 0 && x < image->Width() && y < image->Height();
  // Exactly three arguments read a pixel, and a point outside gives 0, the same as a stored 0.
  // Otherwise argument 4 is written; a point outside is skipped and still pushes true.
  if (ArgCount(L) == 3) return PushInt(L, inside ? image->Row(y)[x] : 0);
  if (inside) image->Row(y)[x] = ArgColor(L, 4);
  return PushBool(L, true);
}

}  // namespace zub::script_fn
