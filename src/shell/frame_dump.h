#pragma once
// Shown frames as files: DIR/frame-00001.png for the first frame shown, and
// so on, as both programs' --dump-frames write them.
#include <cstdint>
#include <string>

#include "graphics/surface.h"

namespace zub {

std::string FrameFileName(uint32_t number);
// Writes the frame into `directory`; false when it cannot be written.
bool DumpFrame(const std::string& directory, uint32_t number, const Surface& frame);

}  // namespace zub
