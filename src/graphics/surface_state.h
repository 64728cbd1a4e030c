#pragma once
// Surfaces in a save state, each once in the state's list of them (the
// objects that share one name it by its number there).
#include <cstdint>
#include <memory>
#include <optional>

#include "base/byte_stream.h"
#include "base/shared_pool.h"
#include "graphics/display.h"
#include "graphics/surface.h"

namespace zub {

// One surface: its size, pitch, key and every pixel (the padding too).
void WriteSurface(ByteWriter& out, const Surface& surface);
// Null when the record is damaged (sizes out of range, pixels missing).
std::unique_ptr<Surface> ReadSurface(ByteReader& in);

using SurfaceWriter = PoolWriter<Surface>;
using SurfaceReader = PoolReader<Surface>;

// Every surface named so far, and back (nothing when any is damaged).
void WriteSurfaces(ByteWriter& out, const SurfaceWriter& surfaces);
std::optional<SurfaceReader> ReadSurfaces(ByteReader& in);

// The display: its picture, its render target (0 for the screen, else the
// surface's number), clip and blending.
struct SavedDisplay {
  std::unique_ptr<Surface> picture;
  std::shared_ptr<Surface> target;  // null for the screen
  Rect clip;
  uint8_t blending = 255;
};
void WriteDisplay(ByteWriter& out, const Display& display, SurfaceWriter& surfaces);
// Nothing when the record is damaged or its picture is not of this
// display's size.
std::optional<SavedDisplay> ReadDisplay(ByteReader& in, const Display& display, const SurfaceReader& surfaces);
void PutBackDisplay(Display& display, SavedDisplay saved);

}  // namespace zub
