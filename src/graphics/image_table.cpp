/*
 * Frees images by slot and keeps the render target consistent with that. Both release paths go
 * through ReleaseImage, which stops drawing into an image that is gone.
 */
#include "graphics/image_table.h"

#include "base/log.h"

namespace zub {

std::array<float, 360> MakeAngleTable() {
  std::array<float, 360> table{};
  const float radiansPerDegree = 0.0174532924f;
  for (int i = 0; i < 360; ++i) table[i] = static_cast<float>(i) * radiansPerDegree;
  return table;
}

void ReleaseImage(GraphicsState& graphics, int slot, Display* current) {
  if (graphics.images.InUse(slot)) graphics.images.Release(slot);
  if (slot != graphics.renderTargetImage) return;
  // Cleared before the display check, so the slot stops counting as target even without a display.
  graphics.renderTargetImage = -1;
  if (!current) {
    HostLog(0, "ERR||CANNOT RESET RENDERTARGET BECAUSE SCREEN IS NOT SET!");
    return;
  }
  current->SetRenderTarget(nullptr);
  // Dropped only after the display has switched away from the image.
  graphics.targetHold.reset();
  HostLog(3, "INF||RENDERTARGET RESET BECAUSE FREEIMAGE %d", slot);
}

void ReleaseAllImages(GraphicsState& graphics, Display* current) {
  for (int slot = 0; slot < GraphicsState::kImageCapacity; ++slot) ReleaseImage(graphics, slot, current);
  graphics.images.Clear();
}

float AngleOf(const GraphicsState& graphics, int32_t degrees) {
  int32_t index = degrees % 360;
  // The remainder keeps the sign of the dividend: -90 gives -90, then 270.
  if (index < 0) index += 360;
  return graphics.angles[static_cast<size_t>(index)];
}

void ResetClip(Display& display) { display.SetRenderTarget(display.GetRenderTarget()); }

}  // namespace zub
