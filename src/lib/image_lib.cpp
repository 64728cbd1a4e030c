#include "lib/script_functions.h"

#include "base/log.h"
#include "base/slot_load.h"
#include "graphics/image_member.h"
#include "graphics/image_table.h"
#include "lib/graphics_args.h"
#include "script/lua_args.h"
#include "script/script_host.h"

namespace zub::script_fn {
namespace {

constexpr int kCapacity = GraphicsState::kImageCapacity;
constexpr SlotNames kLoadNames{"LOADIMAGE", "IMAGE", "SURFACES"};
constexpr SlotNames kCreateNames{"CREATEIMAGE", "IMAGE", "SURFACES"};

GraphicsState& Graphics(lua_State* L) { return HostOf(L).graphics; }

int FreeSlot(lua_State* L) { return Graphics(L).images.AutomaticSlot(); }

// The image of a slot for drawing, or null after the not-loaded message.
// The drawing functions look their host up once: it is a good part of a
// call's cost.
Surface* ImageToDraw(ScriptHost& host, int32_t slot) {
  Surface* image = host.graphics.images.Get(slot);
  if (!image) Reported("TRYING TO DRAW AN IMAGE NOT LOADED! %d", slot);
  return image;
}

// Empties an image slot for a load, as destroyimage does.
auto ImageReleaser(ScriptHost& host) {
  return [&host](int slot) { ReleaseImage(host.graphics, slot, host.currentDisplay); };
}

}  // namespace

int loadimage(lua_State* L) {
  const bool automatic = ArgCount(L) == 1;
  const int32_t slot = automatic ? FreeSlot(L) : ArgInt(L, 1);
  const std::string name = ArgText(L, automatic ? 1 : 2).value_or("");
  ScriptHost& host = HostOf(L);
  const std::string member = ImageMemberName(name);
  const auto make = [&] {
    std::unique_ptr<Surface> image = LoadImageMember(GameOf(L).Archive(), member);
    if (image) {
      image->SetColorKey(host.transparentColor);
      image->NoteKeyFree();
    }
    return image;
  };
  const SlotLoad loaded = LoadIntoSlot(host.graphics.images, slot, kLoadNames, ImageReleaser(host), make);
  if (loaded == SlotLoad::kOutOfRange) return PushBool(L, false);
  if (loaded == SlotLoad::kNotCreated) {
    Reported("CANNOT LOAD IMAGE %d", slot);
    return PushBool(L, false);
  }
  Announced("LOADED IMAGE %d - %s", slot, member.c_str());
  return PushInt(L, slot);
}

int createimage(lua_State* L) {
  const bool automatic = ArgCount(L) == 2;
  const int32_t slot = automatic ? FreeSlot(L) : ArgInt(L, 1);
  const int32_t width = ArgInt(L, automatic ? 1 : 2), height = ArgInt(L, automatic ? 2 : 3);
  ScriptHost& host = HostOf(L);
  const auto make = [&] {
    std::unique_ptr<Surface> image = width > 0 && height > 0 ? Surface::Create(width, height) : nullptr;
    if (!image) return image;
    // Written exactly, whatever the blending level.
    image->Fill(host.transparentColor);
    image->SetColorKey(host.transparentColor);
    return image;
  };
  const SlotLoad created = LoadIntoSlot(host.graphics.images, slot, kCreateNames, ImageReleaser(host), make);
  if (created == SlotLoad::kOutOfRange) return PushBool(L, false);
  if (created == SlotLoad::kNotCreated) {
    Reported("UNABLE TO CREATE IMAGES %d - %d", host.graphics.images.Length(), slot);
    return PushInt(L, slot);
  }
  // The brief switch of target that filling stands for leaves the clip
  // covering the whole target.
  if (host.currentDisplay) ResetClip(*host.currentDisplay);
  return PushInt(L, slot);
}

int destroyimage(lua_State* L) {
  const int32_t slot = ArgInt(L, 1);
  if (slot < 0 || slot >= kCapacity) {
    Reported("DESTROYIMAGE: OUTBOUND IMAGE INDEX %d - MAX: %d", slot, kCapacity);
    return PushBool(L, false);
  }
  ReleaseImage(Graphics(L), slot, HostOf(L).currentDisplay);
  return PushBool(L, true);
}

int rendertarget(lua_State* L) {
  GraphicsState& graphics = Graphics(L);
  if (ArgCount(L) == 0) {
    Display* display = HostOf(L).FrameDisplay("RENDERTARGET");
    if (!display) return PushBool(L, false);
    display->SetRenderTarget(nullptr);
    graphics.renderTargetImage = -1;
    graphics.targetHold.reset();
    return PushBool(L, true);
  }
  const int32_t slot = ArgInt(L, 1);
  if (!graphics.images.InUse(slot)) {
    Reported("TRYING SET RENDER TARGET %d", slot);
    return PushBool(L, false);
  }
  Display* display = HostOf(L).FrameDisplay("RENDERTARGET");
  if (!display) return PushBool(L, false);
  graphics.targetHold = graphics.images.Handle(slot);
  display->SetRenderTarget(graphics.targetHold.get());
  graphics.renderTargetImage = slot;
  return PushBool(L, true);
}

int imagewidth(lua_State* L) {
  const int32_t slot = ArgInt(L, 1);
  if (const Surface* image = Graphics(L).images.Get(slot)) return PushInt(L, image->Width());
  Reported("IMAGEWIDTH: IMAGE INDEX NOT LOADED %d", slot);
  return PushInt(L, 0);
}

int imageheight(lua_State* L) {
  const int32_t slot = ArgInt(L, 1);
  if (const Surface* image = Graphics(L).images.Get(slot)) return PushInt(L, image->Height());
  ReportedSingleBar("IMAGEHEIGHT: IMAGE INDEX NOT LOADED %d", slot);
  return PushInt(L, 0);
}

int drawimage(lua_State* L) {
  ScriptHost& host = HostOf(L);
  const Surface* image = ImageToDraw(host, ArgInt(L, 1));
  if (!image) return PushBool(L, false);
  Display* display = host.FrameDisplay("DRAWIMAGE");
  if (!display) return PushBool(L, false);
  const int count = ArgCount(L);
  if (count == 3) {
    display->Blit(ArgInt(L, 2), ArgInt(L, 3), *image);
  } else if (count == 7) {
    const Rect source = ArgRect(L, 4);
    display->Blit(ArgInt(L, 2), ArgInt(L, 3), *image, &source);
  }
  return PushBool(L, true);
}

int drawstretchimage(lua_State* L) {
  ScriptHost& host = HostOf(L);
  const Surface* image = ImageToDraw(host, ArgInt(L, 1));
  if (!image) return PushBool(L, false);
  Display* display = host.FrameDisplay("DRAWSTRETCHIMAGE");
  if (!display) return PushBool(L, false);
  const Rect source = ArgRect(L, 2);
  display->BlitStretch(ArgRect(L, 6), *image, &source);
  return PushBool(L, true);
}

int drawrotateimage(lua_State* L) {
  ScriptHost& host = HostOf(L);
  const Surface* image = ImageToDraw(host, ArgInt(L, 1));
  if (!image) return PushBool(L, false);
  Display* display = host.FrameDisplay("DRAWROTATEIMAGE");
  if (!display) return PushBool(L, false);
  display->BlitRotated(ArgInt(L, 2), ArgInt(L, 3), AngleOf(host.graphics, ArgInt(L, 4)), *image);
  return PushBool(L, true);
}

int drawrotatestretchimage(lua_State* L) {
  ScriptHost& host = HostOf(L);
  const Surface* image = ImageToDraw(host, ArgInt(L, 1));
  if (!image) return PushBool(L, false);
  Surface* scratch = ImageToDraw(host, ArgInt(L, 2));
  if (!scratch) return PushBool(L, false);
  Display* display = host.FrameDisplay("DRAWROTATESTRETCHIMAGE");
  if (!display) return PushBool(L, false);
  const Rect source = ArgRect(L, 6);
  display->BlitRotatedStretch(ArgInt(L, 3), ArgInt(L, 4), AngleOf(host.graphics, ArgInt(L, 5)), *image,
                              *scratch, &source);
  return PushBool(L, true);
}

int colormask(lua_State* L) {
  const int32_t slot = ArgInt(L, 1);
  Surface* image = Graphics(L).images.Get(slot);
  if (!image) {
    Reported("TRYING TO COLORMASK AN IMAGE NOT LOADED! %d", slot);
    return PushBool(L, false);
  }
  image->SetColorKey(ArgColor(L, 2));
  return PushBool(L, true);
}

int imagecolor(lua_State* L) {
  const int32_t slot = ArgInt(L, 1);
  Surface* image = Graphics(L).images.Get(slot);
  if (!image) {
    ReportedSingleBar("IMAGECOLOR: IMAGE INDEX NOT LOADED %d", slot);
    return PushInt(L, 0);
  }
  const int32_t x = ArgInt(L, 2), y = ArgInt(L, 3);
  const bool inside = x >= 0 && y >= 0 && x < image->Width() && y < image->Height();
  if (ArgCount(L) == 3) return PushInt(L, inside ? image->Row(y)[x] : 0);
  if (inside) image->Row(y)[x] = ArgColor(L, 4);
  return PushBool(L, true);
}

}  // namespace zub::script_fn
