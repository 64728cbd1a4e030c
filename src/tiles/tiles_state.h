#pragma once
// The bitmap font and tile grid tables.
#include "base/slot_table.h"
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
