#pragma once
// The F3 overlay: the last seconds' frame times as a graph against the frame
// period, and the last second's shares of the script, its drawing and the
// presentation, the Lua memory against its budget, the drawing calls and
// pixels of a frame and the mixer's load.
#include <cstdint>
#include <vector>

#include "shell/frame_profile.h"

namespace zub {

class OverlayCanvas;

// Draws the panel at the top left of a picture `width` pixels wide; returns
// its height.
int32_t DrawPerformance(OverlayCanvas& canvas, int32_t width, const std::vector<FrameSample>& recent);

}  // namespace zub
