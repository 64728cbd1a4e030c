/*
 * Saves surfaces and the display's drawing state to a byte stream and restores them. Objects refer
 * to a shared surface by number, so the surface list has to be read before a display that may name
 * one as its target. Reading checks a whole record and hands back a separate object; the live
 * display changes only in PutBackDisplay.
 */
#include "graphics/surface_state.h"

#include <cstring>
#include <new>

namespace zub {

void WriteSurface(ByteWriter& out, const Surface& surface) {
  out.I32(surface.Width());
  out.I32(surface.Height());
  out.I32(surface.Stride());
  out.I32(surface.ColorKey());
  const size_t count = static_cast<size_t>(surface.Stride()) * surface.Height() + Surface::kPadPixels;
  out.Bytes({reinterpret_cast<const uint8_t*>(surface.Pixels()), count * sizeof(Color565)});
}

std::unique_ptr<Surface> ReadSurface(ByteReader& in) {
  const int32_t width = in.I32();
  const int32_t height = in.I32();
  const int32_t stride = in.I32();
  const int32_t key = in.I32();
  // Bounding stride times height here keeps the byte count computed below from overflowing.
  if (in.Failed() || width <= 0 || height <= 0 || stride < width ||
      static_cast<int64_t>(stride) * height > Surface::kMaxPixels || key < -1 || key > 0xffff)
    return nullptr;
  const size_t pixels = static_cast<size_t>(stride) * static_cast<size_t>(height) + Surface::kPadPixels;
  // Checked before allocating, so a damaged size cannot claim more memory than the stream has data
  // for.
  if (pixels * sizeof(Color565) > in.Left()) return nullptr;
  const auto bytes = in.Bytes(pixels * sizeof(Color565));
  std::vector<Color565> data;
  try {
    data.resize(pixels);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::memcpy(data.data(), bytes.data(), bytes.size());
  auto surface = std::make_unique<Surface>(width, height, stride, std::move(data));
  if (key >= 0) surface->SetColorKey(key);
  // Comes last because SetColorKey clears the flag, which is not itself saved.
  surface->NoteKeyFree();
  return surface;
}

void WriteSurfaces(ByteWriter& out, const SurfaceWriter& surfaces) {
  out.U32(static_cast<uint32_t>(surfaces.Order().size()));
  for (const Surface* surface : surfaces.Order()) WriteSurface(out, *surface);
}

std::optional<SurfaceReader> ReadSurfaces(ByteReader& in) {
  SurfaceReader reader;
  // Four 4-byte fields and 16 padding pixels make 48 bytes, less than any valid record, as a lower
  // bound on the size of each.
  const uint32_t count = in.Count(16 + Surface::kPadPixels * sizeof(Color565));
  for (uint32_t i = 0; i < count; ++i) {
    std::shared_ptr<Surface> surface = ReadSurface(in);
    if (!surface) return std::nullopt;
    reader.Add(std::move(surface));
  }
  if (in.Failed()) return std::nullopt;
  return reader;
}

void WriteDisplay(ByteWriter& out, const Display& display, SurfaceWriter& surfaces) {
  WriteSurface(out, display.BackBuffer());
  const Surface* target = display.GetRenderTarget();
  // Asking for the number is what names the target in the list, so WriteSurfaces has to take the
  // list after this call.
  out.U32(target == &display.BackBuffer() ? 0 : surfaces.Id(target));
  const Rect& clip = display.GetClipRect();
  out.I32(clip.left);
  out.I32(clip.top);
  out.I32(clip.right);
  out.I32(clip.bottom);
  out.U8(display.GetBlending());
}

std::optional<SavedDisplay> ReadDisplay(ByteReader& in, const Display& display, const SurfaceReader& surfaces) {
  SavedDisplay saved;
  saved.picture = ReadSurface(in);
  const Surface& now = display.BackBuffer();
  // The stride must match too, because PutBackDisplay copies the pixels as one block.
  if (!saved.picture || saved.picture->Width() != now.Width() || saved.picture->Height() != now.Height() ||
      saved.picture->Stride() != now.Stride())
    return std::nullopt;
  bool valid = true;
  saved.target = surfaces.Get(in.U32(), valid);
  // Braced initialisers run left to right, which keeps the reads in the order WriteDisplay wrote
  // them.
  saved.clip = {in.I32(), in.I32(), in.I32(), in.I32()};
  saved.blending = in.U8();
  if (in.Failed() || !valid) return std::nullopt;
  return saved;
}

void PutBackDisplay(Display& display, SavedDisplay saved) {
  Surface& picture = display.BackBuffer();
  const size_t pixels = static_cast<size_t>(picture.Stride()) * picture.Height() + Surface::kPadPixels;
  std::memcpy(picture.Pixels(), saved.picture->Pixels(), pixels * sizeof(Color565));
  picture.SetColorKey(saved.picture->ColorKey());
  display.SetRenderTarget(saved.target.get());
  // Has to follow SetRenderTarget, which resets the clip to the whole new target.
  display.SetClipRect(saved.clip);
  display.SetBlending(saved.blending);
}

}  // namespace zub
