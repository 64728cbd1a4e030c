#pragma once
// The bitmap font and tile grid tables.
#include "platform/slot_table.h"
#include "tiles/bitmap_font.h"
#include "tiles/tile_grid.h"

namespace zub {

struct TilesState {
  static constexpr int kFontCapacity = 15;
  static constexpr int kGridCapacity = 10;
  SlotTable<GfxFont, kFontCapacity> fonts;
  SlotTable<GameGrid, kGridCapacity> grids;
};

}  // namespace zub

namespace zub {

// The lowest free slot of a table, or its capacity when every slot is used
// (which the callers then report as out of range).
template <class Table>
int32_t LowestFreeSlot(const Table& table) {
  const int slot = table.FirstFree();
  return slot < 0 ? Table::kCapacity : slot;
}

}  // namespace zub
