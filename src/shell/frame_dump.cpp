/*
 * Writes shown frames as numbered PNG files.
 */
#include "shell/frame_dump.h"

#include <cstdio>

#include "graphics/png_writer.h"

namespace zub {

std::string FrameFileName(uint32_t number) {
  char name[32];
  // Five digits at least; from 100000 on, the name grows longer.
  std::snprintf(name, sizeof name, "frame-%05u.png", number);
  return name;
}

bool DumpFrame(const std::string& directory, uint32_t number, const Surface& frame) {
  return WritePng(directory + "/" + FrameFileName(number), frame);
}

}  // namespace zub
