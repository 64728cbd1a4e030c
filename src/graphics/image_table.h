#pragma once
// Operations on the image table shared by the image functions and the host's
// teardown.
#include "graphics/display.h"
#include "graphics/graphics_state.h"

namespace zub {

// Destroys the image of a slot (if any). When the slot is the script's render
// target, the screen becomes the target again on `current` (the display of
// the running frame; null outside a frame, which is only logged).
void ReleaseImage(GraphicsState& graphics, int slot, Display* current);

// Every slot released as above, then the pointer array.
void ReleaseAllImages(GraphicsState& graphics, Display* current);

// The angle table entry of a whole-degree angle, taken modulo 360.
float AngleOf(const GraphicsState& graphics, int32_t degrees);

// Resets the clip to the whole current target, as a switch of target does.
void ResetClip(Display& display);

}  // namespace zub
