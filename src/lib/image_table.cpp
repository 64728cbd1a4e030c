/*
 * Switches drawing between the screen and an image slot, keeping the slot number, the shared hold
 * and the display's target in step, and fills the degree-to-radian table.
 */
#include "lib/image_table.h"

#include "base/log.h"

namespace zub {

std::array<float, 360> MakeAngleTable() {
  std::array<float, 360> table{};
  const float radiansPerDegree = 0.0174532924f;
  for (int i = 0; i < 360; ++i) table[i] = static_cast<float>(i) * radiansPerDegree;
  return table;
}

void ImageTable::TargetScreen(Display& display) {
  // The display leaves the surface before the hold lets go of it.
  display.SetRenderTarget(nullptr);
  target_ = -1;
  targetHold_.reset();
}

void ImageTable::TargetImage(Display& display, int32_t slot) {
  targetHold_ = Handle(slot);
  display.SetRenderTarget(targetHold_.get());
  target_ = slot;
}

void ImageTable::Empty(int slot) {
  // The hold keeps a target's surface alive past this, until the display has switched.
  Release(slot);
  if (slot != target_) return;
  target_ = -1;
  Display* current = host_.CurrentDisplay();
  if (!current) {
    Emit(MessageKind::kReported, {.host = "CANNOT RESET RENDERTARGET BECAUSE SCREEN IS NOT SET!"});
    return;
  }
  current->SetRenderTarget(nullptr);
  targetHold_.reset();
  Emit(MessageKind::kAnnounced, {.host = "RENDERTARGET RESET BECAUSE FREEIMAGE %d"}, slot);
}

}  // namespace zub
