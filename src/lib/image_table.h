#pragma once
// The images that scripts load and create in 2000 numbered slots, which of
// them is the render target, and the render state scripts set.
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/display.h"
#include "graphics/glyph_cache.h"
#include "graphics/surface.h"
#include "lib/script_table.h"
#include "script/script_host.h"

namespace zub {

// Images are shared so that fonts and grids made from an image keep their
// surface alive when the script destroys or reloads the slot.
class ImageTable final : public ScriptTable<Surface, 2000, std::shared_ptr<Surface>, ImageTable> {
 public:
  ImageTable(const TableTexts& texts, const ScriptHost& host) : ScriptTable(texts), host_(host) {}

  // The slot of the image that is the render target; -1 for the screen.
  int32_t Target() const { return target_; }
  // Makes the screen, or the image of a slot in use, the render target.
  void TargetScreen(Display& display);
  void TargetImage(Display& display, int32_t slot);
  // For a save state: the target's slot and the surface it holds, as they
  // were (the display's own target is put back with the display).
  const std::shared_ptr<Surface>& TargetHold() const { return targetHold_; }
  void PutBackTarget(int32_t slot, std::shared_ptr<Surface> hold) {
    target_ = slot;
    targetHold_ = std::move(hold);
  }

 private:
  friend ScriptTable;
  // When the image is the render target, the screen becomes the target
  // again on the running frame's display (outside a frame that is only
  // logged).
  void Empty(int slot);

  const ScriptHost& host_;
  int32_t target_ = -1;
  // The image that is the target, kept alive while the display may still
  // draw on it.
  std::shared_ptr<Surface> targetHold_;
};

// Angle i degrees in radians, single precision, i = 0..359.
std::array<float, 360> MakeAngleTable();

struct RenderState {
  uint8_t blending = 255;
  std::array<float, 360> angles = MakeAngleTable();
  GlyphCache font;  // the built-in font of print

  // The angle table's entry of a whole-degree angle, taken modulo 360.
  float Angle(int32_t degrees) const {
    int32_t index = degrees % 360;
    if (index < 0) index += 360;
    return angles[static_cast<size_t>(index)];
  }
};

// Resets the clip to the whole current target, as a switch of target does.
inline void ResetClip(Display& display) { display.SetRenderTarget(display.GetRenderTarget()); }

}  // namespace zub
