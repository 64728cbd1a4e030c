/*
 * Shrinks frames to small stored pictures, and finds, describes and writes the state files of one
 * folder. Write stores the bytes exactly as given, so a thumbnail must already be among them as a
 * section of the state. Label rests on Describe, which compares the file's time and size with its
 * cache on each call; that is why Write leaves the cache alone. The chosen slot is only remembered
 * here: the other methods take their slot as an argument.
 */
#include "app/state_slots.h"

#include <algorithm>
#include <cerrno>

#include "base/byte_stream.h"
#include "base/game_layout.h"
#include "platform/files.h"
#include "platform/player_folders.h"

namespace zub {
namespace {

constexpr int32_t kThumbnailWidth = 120, kThumbnailHeight = 160;

}  // namespace

std::vector<uint8_t> EncodeThumbnail(const Surface& frame) {
  // Rounded up so that both sides fit. A 320x240 frame needs 3 for its width and 2 for its height,
  // so the factor is 3 and the picture 106x80; the two columns left over are dropped. Small frames
  // keep factor 1 and are never enlarged.
  const int32_t factor = std::max({1, (frame.Width() + kThumbnailWidth - 1) / kThumbnailWidth,
                                   (frame.Height() + kThumbnailHeight - 1) / kThumbnailHeight});
  const int32_t width = std::max(1, frame.Width() / factor), height = std::max(1, frame.Height() / factor);
  ByteWriter out;
  out.U16(static_cast<uint16_t>(width));
  out.U16(static_cast<uint16_t>(height));
  const int32_t count = factor * factor;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      int32_t r = 0, g = 0, b = 0;
      for (int32_t dy = 0; dy < factor; ++dy) {
        // The clamp matters when a side is shorter than the factor. A 1x1600 frame has factor 10
        // and a width forced up to 1, so column 0 is read ten times.
        const Color565* row = frame.Row(std::min(frame.Height() - 1, y * factor + dy));
        for (int32_t dx = 0; dx < factor; ++dx) {
          // Red, green and blue are summed apart, as 5, 6 and 5 bits, because adding packed pixels
          // would carry from one into the next.
          const uint16_t c = row[std::min(frame.Width() - 1, x * factor + dx)];
          r += c >> 11;
          g += (c >> 5) & 63;
          b += c & 31;
        }
      }
      out.U16(static_cast<uint16_t>((r / count) << 11 | (g / count) << 5 | (b / count)));
    }
  return out.Take();
}

std::shared_ptr<const OverlayPicture> DecodeThumbnail(const std::vector<uint8_t>& bytes) {
  ByteReader in(bytes);
  const int32_t width = in.U16(), height = in.U16();
  // The length must match exactly: 106x80 needs 16960 bytes after the two sizes. This also bounds
  // the surface before it is made and ensures that the loop below has a value for each pixel.
  if (width <= 0 || height <= 0 || width > kThumbnailWidth || height > kThumbnailHeight ||
      in.Left() != static_cast<size_t>(width) * height * 2)
    return nullptr;
  auto surface = Surface::Create(width, height);
  if (!surface) return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    Color565* row = surface->Row(y);
    for (int32_t x = 0; x < width; ++x) row[x] = in.U16();
  }
  return std::make_shared<const OverlayPicture>(PictureOf(*surface));
}

std::string SlotName(int slot) { return slot == kQuickSlot ? "quick slot" : "slot " + std::to_string(slot); }

// An empty argument leaves `folder_` empty, without the states part, since that is what Available
// tests.
StateSlots::StateSlots(std::string savesFolder)
    : folder_(savesFolder.empty() ? "" : WithSlash(savesFolder) + std::string(layout::kStatesFolder) + "/") {}

std::string StateSlots::Path(int slot) const {
  return folder_ + (slot == kQuickSlot ? std::string("quick") : "slot-" + std::to_string(slot)) +
         std::string(layout::kStateSuffix);
}

void StateSlots::Choose(int slot) {
  // Anything else, the quick slot included, leaves the choice as it was.
  if (slot >= 1 && slot <= kNumberedSlots) chosen_ = slot;
}

// Counts from 0 inside: from slot 1, -1 gives (0 - 1 + 9) % 9 + 1 = 9, and from slot 9, +1 gives
// 1. Reducing `delta` first and adding 9 keeps the sum from going negative.
void StateSlots::Step(int delta) { chosen_ = (chosen_ - 1 + delta % kNumberedSlots + kNumberedSlots) % kNumberedSlots + 1; }

// The reference points into the cache, so a later call for the same slot can change what it shows.
const StateSlots::Info& StateSlots::Describe(int slot) {
  Cached& cached = cache_[slot];
  const std::string path = Path(slot);
  const std::optional<int64_t> modified = ModifiedTime(path);
  const std::optional<uint64_t> size = FileSize(path);
  if (!modified || !size) {
    cached = {};
    return cached.info;
  }
  if (cached.info.saved && cached.modified == *modified && cached.size == *size) return cached.info;
  cached = {*modified, *size, {}};
  // Set before the file is read, so a damaged file still counts as saved. It is cached like a good
  // one and not decoded again until its time or size changes.
  cached.info.saved = true;
  // The file's time is in nanoseconds. It stands in until the state's own time is decoded, and
  // stays if decoding fails.
  cached.info.madeAtMs = *modified / 1000000;
  if (const auto bytes = ReadWholeFile(path)) {
    std::string why;
    if (const auto state = DecodeStateFile(*bytes, &why)) {
      cached.info.madeAtMs = state->madeAtMs;
      if (const auto* picture = state->Section(kThumbnailTag)) cached.info.thumbnail = DecodeThumbnail(*picture);
    }
  }
  return cached.info;
}

std::string StateSlots::Label(int slot, int64_t nowMs) {
  const Info& info = Describe(slot);
  if (!info.saved) return SlotName(slot) + ": empty";
  const int64_t made = info.madeAtMs / 1000;
  // Compares local calendar days, not elapsed hours: a state saved at 23:59 is no longer "today"
  // two minutes later.
  const std::string day = LocalDay(made) == LocalDay(nowMs / 1000) ? "today" : "on " + LocalDate(made);
  return SlotName(slot) + ": saved " + day + " at " + LocalTimeOfDay(made);
}

// With no saves folder this returns ENOENT before touching the disk, so Path is not used with an
// empty folder.
int StateSlots::Write(int slot, const std::vector<uint8_t>& bytes) {
  if (!Available()) return ENOENT;
  int error = 0;
  if (!MakeDirectories(folder_, 0755, &error)) return error;
  if (!WriteFileReplacing(Path(slot), bytes.data(), bytes.size(), &error)) return error;
  return 0;
}

}  // namespace zub
