/*
 * Holds a map of tile numbers in one vector, column after column, and draws the part seen through
 * a viewport. Setting the scroll position splits it into a first cell and a pixel offset, and
 * drawing starts its walk from these. The walk is narrowed to the cells that lie both in the grid
 * and in the target's clip rectangle. Saved records hold the scroll position but not the values
 * derived from it; reading sets the position again to restore them.
 */
#include "tiles/tile_grid.h"

#include <algorithm>
#include <new>

namespace zub {
namespace {

// Floor division by a positive divisor.
int64_t FloorDiv(int64_t value, int64_t divisor) {
  // C++ division rounds toward zero, so a negative value with a remainder needs one less: -5 / 4
  // gives -1, and the floor is -2.
  const int64_t q = value / divisor;
  return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

int32_t Saturate(int64_t value) {
  // Clamping first keeps the conversion from wrapping to the opposite sign.
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The cells [first, last] of one axis whose tiles meet the clip span
// [clipLow, clipHigh), for a walk that starts at cell `start` drawn at `base`.
void VisibleRange(int64_t base, int32_t start, int32_t tileSize, int32_t count, int32_t clipLow,
                  int32_t clipHigh, int64_t& first, int64_t& last) {
  // With base -5, start 2, tile size 16 and clip [0, 40), stepsLow is 0 and stepsHigh is 44 / 16 =
  // 2, so cells 2 to 4 are visited; cell 4 covers pixels 27 to 42.
  const int64_t stepsLow = std::max<int64_t>(0, FloorDiv(clipLow - base, tileSize));
  // The clip's high edge is exclusive, so the last pixel that counts is one before it.
  const int64_t stepsHigh = FloorDiv(static_cast<int64_t>(clipHigh) - 1 - base, tileSize);
  // The start cell can be negative or past the end after scrolling beyond the grid. The limits
  // then leave first greater than last when nothing is visible, and the caller's loops do not run.
  first = std::max<int64_t>(start + stepsLow, 0);
  last = std::min<int64_t>(start + stepsHigh, static_cast<int64_t>(count) - 1);
}

}  // namespace

Loaded<std::unique_ptr<GameGrid>> GameGrid::Create(std::shared_ptr<const Surface> image, int32_t columns,
                                                   int32_t rows, int32_t tileWidth, int32_t tileHeight) {
  using Result = Loaded<std::unique_ptr<GameGrid>>;
  if (!image) return Result::Failed("it has no image");
  if (columns < 1 || rows < 1 || tileWidth < 1 || tileHeight < 1)
    return Result::Failed("a grid of " + std::to_string(columns) + " x " + std::to_string(rows) + " cells of " +
                          std::to_string(tileWidth) + " x " + std::to_string(tileHeight) +
                          " pixels: every size must be 1 or more");
  // Multiplied in 64 bits, as 100000 x 100000 would overflow 32. Exactly kMaxCells is still
  // accepted.
  if (static_cast<int64_t>(columns) * rows > kMaxCells)
    return Result::Failed(std::to_string(static_cast<int64_t>(columns) * rows) + " cells, more than the " +
                          std::to_string(kMaxCells) + " a grid holds");
  try {
    std::vector<int32_t> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows), kEmpty);
    return {std::make_unique<GameGrid>(std::move(image), columns, rows, tileWidth, tileHeight, std::move(cells)), ""};
  } catch (const std::bad_alloc&) {
    return Result::Failed("not enough memory for its cells");
  }
}

GameGrid::GameGrid(std::shared_ptr<const Surface> image, int32_t columns, int32_t rows,
                   int32_t tileWidth, int32_t tileHeight, std::vector<int32_t> cells)
    : image_(std::move(image)),
      cells_(std::move(cells)),
      columns_(columns),
      rows_(rows),
      tileWidth_(tileWidth),
      tileHeight_(tileHeight) {
  // Divides by the tile width, so the sizes must be set and be 1 or more by now; Create and Read
  // both check them first.
  SetWorldX(0);
  SetWorldY(0);
}

void GameGrid::Write(ByteWriter& out, SurfaceWriter& surfaces) const {
  out.U32(surfaces.Id(image_.get()));
  out.I32(columns_);
  out.I32(rows_);
  out.I32(tileWidth_);
  out.I32(tileHeight_);
  out.I32(worldX_);
  out.I32(worldY_);
  // Written in memory order, all rows of column 0 first. Read fills its vector in the same order.
  for (int32_t cell : cells_) out.I32(cell);
}

std::unique_ptr<GameGrid> GameGrid::Read(ByteReader& in, const SurfaceReader& surfaces) {
  bool valid = true;
  std::shared_ptr<const Surface> image = surfaces.Get(in.U32(), valid);
  const int32_t columns = in.I32();
  const int32_t rows = in.I32();
  const int32_t tileWidth = in.I32();
  const int32_t tileHeight = in.I32();
  const int32_t worldX = in.I32();
  const int32_t worldY = in.I32();
  // Each cell takes 4 bytes in the record. Comparing with what is left before allocating keeps a
  // damaged size from claiming memory for cells that are not there: 4000 x 4000 needs 64000000
  // bytes.
  if (!valid || in.Failed() || !image || columns < 1 || rows < 1 || tileWidth < 1 || tileHeight < 1 ||
      static_cast<int64_t>(columns) * rows > kMaxCells ||
      static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows) * 4 > in.Left())
    return nullptr;
  std::vector<int32_t> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int32_t& cell : cells) cell = in.I32();
  auto grid = std::make_unique<GameGrid>(std::move(image), columns, rows, tileWidth, tileHeight, std::move(cells));
  grid->SetWorldX(worldX);
  grid->SetWorldY(worldY);
  return grid;
}

int32_t GameGrid::Cell(int32_t x, int32_t y) const {
  // The range test cannot be left to the vector's size: in a grid of 10 rows, (0, 10) would have
  // index 10, which is cell (1, 0).
  return Inside(x, y) ? cells_[Index(x, y)] : kEmpty;
}

bool GameGrid::SetCell(int32_t x, int32_t y, int32_t tile) {
  if (!Inside(x, y)) return false;
  cells_[Index(x, y)] = tile;
  return true;
}

void GameGrid::Fill(int32_t tile) { std::fill(cells_.begin(), cells_.end(), tile); }

void GameGrid::FillRect(int32_t tile, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Each bound on its own: one outside its range becomes 0, not the nearest
  // edge.
  auto bound = [](int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; };
  // In a grid of 10 columns, x from -2 to 4 fills columns 0 to 4, but x from 3 to 12 becomes 3 to
  // 0 and changes nothing.
  x0 = bound(x0, columns_);
  x1 = bound(x1, columns_);
  y0 = bound(y0, rows_);
  y1 = bound(y1, rows_);
  if (x0 > x1 || y0 > y1) return;
  // The cells of one column lie next to each other, so each column is a single fill. The + 1 is
  // there because y1 is inclusive.
  for (int32_t x = x0; x <= x1; ++x)
    std::fill(cells_.begin() + static_cast<ptrdiff_t>(Index(x, y0)),
              cells_.begin() + static_cast<ptrdiff_t>(Index(x, y1)) + 1, tile);
}

void GameGrid::SetWorldX(int32_t value) {
  worldX_ = value;
  // With tiles 16 wide, 37 gives column 2 and offset 5. Division rounds toward zero, so -20 gives
  // column -1 and offset -4; column and offset still add up to the position.
  firstColumn_ = value / tileWidth_;
  offsetX_ = value - firstColumn_ * tileWidth_;
}

void GameGrid::SetWorldY(int32_t value) {
  worldY_ = value;
  firstRow_ = value / tileHeight_;
  offsetY_ = value - firstRow_ * tileHeight_;
}

void GameGrid::Draw(Rasterizer& target, int32_t x, int32_t y, int32_t width,
                    int32_t height) const {
  const Rect saved = target.GetClipRect();
  // The far edges are summed in 64 bits and limited, so a huge width cannot wrap the rectangle
  // round.
  target.SetClipRect({x, y, Saturate(static_cast<int64_t>(x) + width),
                      Saturate(static_cast<int64_t>(y) + height)});
  const Rect clip = target.GetClipRect();
  if (!clip.Empty()) {
    // Cell (c, r) has its top-left corner at (x + c * tile width - world x,
    // y + r * tile height - world y); the walk starts at the first column
    // and row with their offsets and visits only the cells inside the clip.
    const int64_t baseX = static_cast<int64_t>(x) - offsetX_;
    const int64_t baseY = static_cast<int64_t>(y) - offsetY_;
    int64_t c0, c1, r0, r1;
    VisibleRange(baseX, firstColumn_, tileWidth_, columns_, clip.left, clip.right, c0, c1);
    VisibleRange(baseY, firstRow_, tileHeight_, rows_, clip.top, clip.bottom, r0, r1);
    for (int64_t r = r0; r <= r1; ++r) {
      // Rows are counted from the walk's start. With y 100, world y 37 and tiles 16 high, the base
      // is 95 and row 4 lands at 95 + 2 * 16 = 127, the same as 100 + 64 - 37.
      const int64_t screenY = baseY + (r - firstRow_) * tileHeight_;
      for (int64_t c = c0; c <= c1; ++c) {
        const int32_t tile = cells_[Index(static_cast<int32_t>(c), static_cast<int32_t>(r))];
        // Every negative number leaves the cell blank, not just kEmpty.
        if (tile < 0) continue;
        DrawTile(target, tile, static_cast<int32_t>(baseX + (c - firstColumn_) * tileWidth_),
                 static_cast<int32_t>(screenY));
      }
    }
  }
  // Outside the test for an empty clip, so the caller's rectangle comes back in that case too.
  target.SetClipRect(saved);
}

void GameGrid::DrawTile(Rasterizer& target, int32_t tile, int32_t screenX,
                        int32_t screenY) const {
  // A tile reaching past the image is cut to it.
  const int64_t left = static_cast<int64_t>(tile) * tileWidth_;
  // In a strip 40 wide with tiles 16 wide, tile 2 is cut to columns 32 to 39, while tile 3 would
  // start at 48 and is not drawn.
  if (left >= image_->Width()) return;
  const Rect source{static_cast<int32_t>(left), 0,
                    static_cast<int32_t>(std::min<int64_t>(left + tileWidth_, image_->Width())),
                    std::min(tileHeight_, image_->Height())};
  target.Blit(screenX, screenY, *image_, &source);
}

}  // namespace zub
