#pragma once
// A game's save-state slots: nine numbered slots and a quick one, each a
// state file in the "states" folder of the game's saves folder (never in
// the game directory). A slot's state carries a thumbnail of the frame it
// was saved at, which the pause menu's list of slots shows.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "shell/overlay_picture.h"
#include "states/state_file.h"

namespace zub {

constexpr int kQuickSlot = 0;
constexpr int kNumberedSlots = 9;

// The thumbnail's section of a state: the frame scaled down by a whole
// factor (each pixel the mean of its square) to at most 120 pixels wide and
// 160 high.
constexpr uint32_t kThumbnailTag = StateTag("PICT");
// As stored: u16 width, u16 height, then the RGB565 pixels row by row.
std::vector<uint8_t> EncodeThumbnail(const Surface& frame);
// Nothing for bytes that are not one.
std::shared_ptr<const OverlayPicture> DecodeThumbnail(const std::vector<uint8_t>& bytes);

class StateSlots {
 public:
  // `savesFolder` ends in '/'; empty: the game has no saves folder, and so
  // no slots.
  explicit StateSlots(std::string savesFolder = "");

  bool Available() const { return !folder_.empty(); }
  const std::string& Folder() const { return folder_; }
  // "slot-3.state", "quick.state".
  std::string Path(int slot) const;

  // The numbered slot that F2 and F4 use, 1 to 9.
  int Chosen() const { return chosen_; }
  void Choose(int slot);
  // The next (+1) or previous (-1) one, round.
  void Step(int delta);

  struct Info {
    bool saved = false;
    int64_t madeAtMs = 0;
    std::shared_ptr<const OverlayPicture> thumbnail;  // null when the file has none or is damaged
  };
  // What the slot's file holds now (read again only when the file changed).
  const Info& Describe(int slot);
  // "slot 3: saved today at 22:41:05", "quick slot: empty", as at `nowMs`.
  std::string Label(int slot, int64_t nowMs);

  // Writes the slot's file as one step (its folder made when missing): 0
  // or the error number.
  int Write(int slot, const std::vector<uint8_t>& bytes);

 private:
  struct Cached {
    int64_t modified = 0;
    uint64_t size = 0;
    Info info;
  };
  std::string folder_;
  int chosen_ = 1;
  std::map<int, Cached> cache_;
};

// How a slot is named to people: "slot 3", "quick slot".
std::string SlotName(int slot);

}  // namespace zub
