#pragma once
// A tile map: columns x rows cells, each naming a tile of one image strip
// (tile t is the rectangle t x tile width .. (t + 1) x tile width across the
// top of the image), drawn through a viewport at a scroll position in grid
// pixels ("world" coordinates).
#include <cstdint>
#include <memory>
#include <vector>

#include "base/loaded.h"
#include "graphics/rasterizer.h"
#include "graphics/surface.h"
#include "graphics/surface_state.h"

namespace zub {

class GameGrid {
 public:
  // Larger grids are refused rather than exhausting memory.
  static constexpr int64_t kMaxCells = 16'000'000;
  static constexpr int32_t kEmpty = -1;

  // Keeps a share of the image, so the grid stays valid when the image slot
  // is destroyed or reloaded. Null, with the cause, when a dimension is
  // below 1, the grid has more than kMaxCells cells, or memory runs out.
  static Loaded<std::unique_ptr<GameGrid>> Create(std::shared_ptr<const Surface> image, int32_t columns,
                                          int32_t rows, int32_t tileWidth, int32_t tileHeight);

  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && x < columns_ && y >= 0 && y < rows_; }

  // The tile number of a cell, or -1 outside the grid.
  int32_t Cell(int32_t x, int32_t y) const;
  // False outside the grid.
  bool SetCell(int32_t x, int32_t y, int32_t tile);
  void Fill(int32_t tile);
  // A bound outside its range counts as 0; an empty range changes nothing.
  void FillRect(int32_t tile, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  int32_t WorldX() const { return worldX_; }
  int32_t WorldY() const { return worldY_; }
  void SetWorldX(int32_t value);
  void SetWorldY(int32_t value);
  int32_t FirstColumn() const { return firstColumn_; }
  int32_t FirstRow() const { return firstRow_; }
  int32_t OffsetX() const { return offsetX_; }
  int32_t OffsetY() const { return offsetY_; }

  // Draws the cells that meet the viewport (x, y, width, height), clipped to
  // it; the target's clip rectangle is put back afterwards.
  void Draw(Rasterizer& target, int32_t x, int32_t y, int32_t width, int32_t height) const;

  GameGrid(std::shared_ptr<const Surface> image, int32_t columns, int32_t rows, int32_t tileWidth,
           int32_t tileHeight, std::vector<int32_t> cells);

  // In a save state: the grid with its image's number, and back (nothing
  // for sizes out of range or a number the list does not have).
  void Write(ByteWriter& out, SurfaceWriter& surfaces) const;
  static std::unique_ptr<GameGrid> Read(ByteReader& in, const SurfaceReader& surfaces);

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(x) * static_cast<size_t>(rows_) + static_cast<size_t>(y);
  }
  void DrawTile(Rasterizer& target, int32_t tile, int32_t screenX, int32_t screenY) const;

  std::shared_ptr<const Surface> image_;
  std::vector<int32_t> cells_;  // column first, row second
  int32_t columns_;
  int32_t rows_;
  int32_t tileWidth_;
  int32_t tileHeight_;
  int32_t worldX_ = 0;
  int32_t worldY_ = 0;
  int32_t firstColumn_ = 0;
  int32_t firstRow_ = 0;
  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
};

}  // namespace zub
