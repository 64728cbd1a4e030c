#include "graphics/rasterizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/pixel_mix.h"

namespace zub {
namespace {

using Wide = __int128;  // products of two 64-bit quantities

// Floor and ceiling of a / b for b > 0.
template <class T>
T FloorDiv(T a, T b) {
  T q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}
template <class T>
T CeilDiv(T a, T b) {
  T q = a / b;
  if ((a % b) != 0 && a > 0) ++q;
  return q;
}

// A pixel stops changing after at most 63 mixes with the same colour (each
// mix that changes a channel moves it at least one step closer and never
// past the colour), so more repetitions than this change nothing.
constexpr int64_t kMixesToSettle = 64;

// Integer square roots of non-negative 64-bit values.
int64_t FloorSqrt(int64_t v) {
  if (v <= 0) return 0;
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && static_cast<Wide>(r) * r > v) --r;
  while (static_cast<Wide>(r + 1) * (r + 1) <= v) ++r;
  return r;
}
int64_t CeilSqrt(int64_t v) {
  if (v <= 0) return 0;
  const int64_t r = FloorSqrt(v);
  return r * r == v ? r : r + 1;
}

}  // namespace

// cos and sin of recent angles: scripts turn by whole degrees, so a few
// hundred distinct angles recur.
struct Rasterizer::TurnCache {
  static constexpr int kBits = 10;
  struct Entry {
    uint32_t angleBits = 0;
    bool known = false;
    int32_t c = 0, s = 0;
  };
  Entry entries[1 << kBits];
};

Rasterizer::Rasterizer(Surface* target) : kernels_(KernelsFor(StartupSimdLevel())) {
  SetRenderTarget(target);
}

Rasterizer::~Rasterizer() = default;

void Rasterizer::UseSimdLevel(SimdLevel level) { kernels_ = KernelsFor(level); }

SimdLevel Rasterizer::GetSimdLevel() const { return kernels_ ? kernels_->level : SimdLevel::kScalar; }

Surface* Rasterizer::SetRenderTarget(Surface* target) {
  Surface* previous = target_;
  target_ = target;
  clip_ = target_ ? target_->Bounds() : Rect{};
  return previous;
}

void Rasterizer::SetClipRect(const Rect& rect) {
  clip_ = target_ ? Intersect(target_->Bounds(), rect) : Rect{};
}

Color565 Rasterizer::Blend(Color565 dst, Color565 src, uint8_t level) {
  if (level >= 252) return src;
  return MixPixel(dst, src, level & 0xF8, level & 0xFC);
}

class Rasterizer::Drawing {
 public:
  explicit Drawing(Rasterizer& r) : r_(r), outer_(r.depth_++ == 0) {
    if (!outer_) return;
    ++r.stats_.calls;
    if (r.timing_) start_ = std::chrono::steady_clock::now();
  }
  ~Drawing() {
    --r_.depth_;
    if (outer_ && r_.timing_)
      r_.stats_.nanoseconds += static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
  }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

 private:
  Rasterizer& r_;
  const bool outer_;
  std::chrono::steady_clock::time_point start_;
};

// ---------------------------------------------------------------- spans

// Source and destination may overlap (an image drawn onto itself); the
// loops then behave as if run pixel by pixel.
void Rasterizer::WriteSpan(Color565* dst, const Color565* src, int32_t count, int32_t key) const {
  stats_.pixels += static_cast<uint64_t>(count);
  if (Opaque()) {
    if (key < 0) {
      std::memmove(dst, src, static_cast<size_t>(count) * sizeof(Color565));
      return;
    }
    const Color565 k = static_cast<Color565>(key);
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i] != k ? src[i] : dst[i];
    return;
  }
  const int32_t rb = blending_ & 0xF8, g = blending_ & 0xFC;
  if (key < 0) {
    for (int32_t i = 0; i < count; ++i) dst[i] = MixPixel(dst[i], src[i], rb, g);
    return;
  }
  const Color565 k = static_cast<Color565>(key);
  for (int32_t i = 0; i < count; ++i) {
    const Color565 mixed = MixPixel(dst[i], src[i], rb, g);
    dst[i] = src[i] != k ? mixed : dst[i];
  }
}

// Runs this short cost less in scalar code than a kernel's set-up.
constexpr int32_t kShortestKernelFill = 16;

void Rasterizer::FillSpan(Color565* __restrict dst, int32_t count, Color565 color) const {
  stats_.pixels += static_cast<uint64_t>(count);
  if (Opaque()) {
    std::fill(dst, dst + count, color);
    return;
  }
  if (kernels_ && count >= kShortestKernelFill) {
    kernels_->blendFill(dst, 0, count, 1, color, blending_);
    return;
  }
  const int32_t rb = blending_ & 0xF8, g = blending_ & 0xFC;
  for (int32_t i = 0; i < count; ++i) dst[i] = MixPixel(dst[i], color, rb, g);
}

void Rasterizer::Clear(Color565 color) {
  const Drawing drawing(*this);
  if (!target_) return;
  if (kernels_ && !Opaque()) {
    stats_.pixels += static_cast<uint64_t>(target_->Width()) * static_cast<uint64_t>(target_->Height());
    kernels_->blendFill(target_->Row(0), target_->Stride(), target_->Width(), target_->Height(), color,
                        blending_);
    return;
  }
  for (int32_t y = 0; y < target_->Height(); ++y) FillSpan(target_->Row(y), target_->Width(), color);
}

void Rasterizer::SetPixel(int32_t x, int32_t y, Color565 color) {
  const Drawing drawing(*this);
  if (!target_ || x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
  ++stats_.pixels;
  Color565& p = target_->Row(y)[x];
  p = Blend(p, color, blending_);
}

Color565 Rasterizer::GetPixel(int32_t x, int32_t y) const {
  if (!target_ || x < 0 || y < 0 || x >= target_->Width() || y >= target_->Height()) return 0;
  return target_->Row(y)[x];
}

// ---------------------------------------------------------------- runs

void Rasterizer::DrawHLine(int32_t x, int32_t y, int32_t length, Color565 color) {
  const Drawing drawing(*this);
  DrawHLineRepeated(x, y, length, color, 1);
}

void Rasterizer::DrawHLineRepeated(int64_t x, int64_t y, int64_t length, Color565 color,
                                   int64_t times) {
  const Drawing drawing(*this);
  if (!target_ || length <= 0 || times <= 0 || y < clip_.top || y >= clip_.bottom) return;
  const int64_t left = std::max<int64_t>(x, clip_.left);
  const int64_t right = std::min<int64_t>(x + length, clip_.right);
  if (right <= left) return;
  Color565* row = target_->Row(static_cast<int32_t>(y)) + left;
  const int64_t passes = Opaque() ? 1 : std::min(times, kMixesToSettle);
  for (int64_t pass = 0; pass < passes; ++pass) FillSpan(row, static_cast<int32_t>(right - left), color);
}

void Rasterizer::DrawVLine(int32_t x, int32_t y, int32_t length, Color565 color) {
  const Drawing drawing(*this);
  if (!target_ || length <= 0 || x < clip_.left || x >= clip_.right) return;
  const int64_t top = std::max<int64_t>(y, clip_.top);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + length, clip_.bottom);
  for (int64_t row = top; row < bottom; ++row) FillSpan(target_->Row(static_cast<int32_t>(row)) + x, 1, color);
}

void Rasterizer::FillRect(const Rect& rect, Color565 color) {
  const Drawing drawing(*this);
  if (!target_) return;
  const Rect r = Intersect(rect, clip_);
  if (r.Empty()) return;
  if (kernels_ && !Opaque()) {
    stats_.pixels += static_cast<uint64_t>(r.Width()) * static_cast<uint64_t>(r.Height());
    kernels_->blendFill(target_->Row(r.top) + r.left, target_->Stride(), r.Width(), r.Height(), color,
                        blending_);
    return;
  }
  for (int32_t y = r.top; y < r.bottom; ++y) FillSpan(target_->Row(y) + r.left, r.Width(), color);
}

void Rasterizer::DrawRect(const Rect& rect, Color565 color) {
  const Drawing drawing(*this);
  const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
  const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
  DrawHLineRepeated(rect.left, rect.top, width, color, 1);
  if (height > 0) {
    const int32_t h = static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX));
    DrawVLine(rect.left, rect.top, h, color);
    DrawVLine(rect.right, rect.top, h, color);
  }
  DrawHLineRepeated(rect.left, rect.bottom, width, color, 1);
}

// ---------------------------------------------------------------- lines

void Rasterizer::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color565 color) {
  const Drawing drawing(*this);
  if (!target_) return;
  if (x1 == x2) {
    const int64_t length = std::abs(static_cast<int64_t>(y2) - y1);
    const int32_t top = std::min(y1, y2);
    if (x1 < clip_.left || x1 >= clip_.right) return;
    const int64_t from = std::max<int64_t>(top, clip_.top);
    const int64_t to = std::min<int64_t>(top + length, clip_.bottom);
    for (int64_t row = from; row < to; ++row) FillSpan(target_->Row(static_cast<int32_t>(row)) + x1, 1, color);
    return;
  }
  if (y1 == y2) {
    DrawHLineRepeated(std::min(x1, x2), y1, std::abs(static_cast<int64_t>(x2) - x1), color, 1);
    return;
  }
  if (clip_.Empty()) return;

  // Step along the major axis from its smaller end; `a` is the major
  // coordinate, `b` the minor one. The minor offset after i steps is
  // floor((2 i db + da) / (2 da)), i.e. i db / da rounded half up.
  const bool xMajor = std::abs(static_cast<int64_t>(x2) - x1) >= std::abs(static_cast<int64_t>(y2) - y1);
  int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
  int64_t a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
  if (a2 < a1) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int64_t da = a2 - a1, db = std::abs(b2 - b1), sb = b2 > b1 ? 1 : -1;
  const int64_t aLo = xMajor ? clip_.left : clip_.top, aHi = (xMajor ? clip_.right : clip_.bottom) - 1;
  const int64_t bLo = xMajor ? clip_.top : clip_.left, bHi = (xMajor ? clip_.bottom : clip_.right) - 1;

  // Steps whose major coordinate lies in the clip.
  int64_t first = std::max<int64_t>(0, aLo - a1), last = std::min<int64_t>(da, aHi - a1);
  // Steps whose minor offset lies in [offLo, offHi].
  const int64_t offLo = sb > 0 ? bLo - b1 : b1 - bHi, offHi = sb > 0 ? bHi - b1 : b1 - bLo;
  first = std::max<int64_t>(first, static_cast<int64_t>(
                                       CeilDiv<Wide>(static_cast<Wide>(2 * offLo - 1) * da, 2 * db)));
  last = std::min<int64_t>(last, static_cast<int64_t>(
                                     CeilDiv<Wide>(static_cast<Wide>(2 * offHi + 1) * da, 2 * db)) - 1);
  if (first > last) return;

  const Wide startNum = static_cast<Wide>(2 * first) * db + da;
  int64_t offset = static_cast<int64_t>(startNum / (2 * da));
  int64_t rest = static_cast<int64_t>(startNum % (2 * da));
  const uint8_t level = blending_;
  for (int64_t i = first; i <= last; ++i) {
    const int64_t a = a1 + i, b = b1 + sb * offset;
    const int32_t px = static_cast<int32_t>(xMajor ? a : b), py = static_cast<int32_t>(xMajor ? b : a);
    Color565& p = target_->Row(py)[px];
    p = Blend(p, color, level);
    rest += 2 * db;
    if (rest >= 2 * da) {
      rest -= 2 * da;
      ++offset;
    }
  }
}

// ---------------------------------------------------------------- circles

// The midpoint circle of radius r plots, in its first octant, the pixel
// (x, y(x)) for every x <= y(x), where y(x) is the smallest y >= 0 with
// x^2 + (y + 1/2)^2 >= r^2, i.e. y^2 + y >= r^2 - x^2; the other seven
// octants are its mirror images. Each row of the outline is computed
// directly, so only rows inside the clip cost anything.
void Rasterizer::DrawCircle(int32_t cx, int32_t cy, int32_t radius, Color565 color) {
  const Drawing drawing(*this);
  if (!target_ || radius < 0 || clip_.Empty()) return;
  const int64_t r = radius, rr = r * r;
  // Smallest x >= 0 with x^2 + x >= t.
  auto octantY = [](int64_t t) {
    if (t <= 0) return int64_t{0};
    int64_t x = static_cast<int64_t>((std::sqrt(4.0 * static_cast<double>(t) + 1.0) - 1.0) / 2.0);
    while (x > 0 && static_cast<Wide>(x - 1) * (x - 1) + (x - 1) >= t) --x;
    while (static_cast<Wide>(x) * x + x < t) ++x;
    return x;
  };
  const int64_t top = std::max<int64_t>(clip_.top, static_cast<int64_t>(cy) - r);
  const int64_t bottom = std::min<int64_t>(clip_.bottom - 1, static_cast<int64_t>(cy) + r);
  for (int64_t row = top; row <= bottom; ++row) {
    const int64_t b = std::abs(row - cy);
    // Columns x <= b of the octant whose y(x) is b: r^2 - b^2 - b <= x^2 < r^2 - b^2 + b.
    int64_t lo = CeilSqrt(rr - b * b - b), hi = -1;
    if (b == 0) {
      hi = rr <= 0 ? 0 : -1;
    } else if (rr - b * b + b > 0) {
      hi = FloorSqrt(rr - b * b + b - 1);
    }
    hi = std::min(hi, b);
    // The mirrored octant's column on this row.
    const int64_t far = octantY(rr - b * b);
    const bool hasFar = b <= far && !(lo <= far && far <= hi);
    auto plotPair = [&](int64_t from, int64_t to) {  // x from..to on both sides, x = 0 once
      if (from > to) return;
      DrawHLineRepeated(cx - to, row, to - from + 1, color, 1);
      const int64_t rightFrom = std::max<int64_t>(from, 1);
      if (rightFrom <= to) DrawHLineRepeated(cx + rightFrom, row, to - rightFrom + 1, color, 1);
    };
    plotPair(lo, hi);
    if (hasFar) plotPair(far, far);
  }
}

// The filled circle: rr = r^2 and n = round(r * sqrt(2) / 2); for i = 0..n
// with s = sqrt(rr - i^2) and t() truncation toward zero, four runs:
//   1. row t(cy + s), columns cx - i .. cx + i - 1;
//   2. row t(cy - s), the same columns;
//   3. row cy + i, columns t(cx - s) .. t(cx + s) - 1;
//   4. row cy - i, the same columns.
// Runs on a row are mixed as often as they cover a pixel. Only the values
// of i whose runs can meet the clip are visited: runs 3 and 4 by their row,
// runs 1 and 2 by searching, for each clip row, the i whose row it is.
void Rasterizer::FillCircle(int32_t cx, int32_t cy, int32_t radius, Color565 color) {
  const Drawing drawing(*this);
  if (!target_ || clip_.Empty()) return;
  const double r = radius, rr = r * r;
  const double v = r * std::sqrt(2.0) * 0.5;
  int64_t n = static_cast<int64_t>(v);
  if (v - static_cast<double>(n) > 0.5) ++n;
  if (n < 0) return;
  auto s = [rr](int64_t i) {
    const double id = static_cast<double>(i);
    return std::sqrt(rr - id * id);
  };
  auto t = [](double z) { return static_cast<int64_t>(std::trunc(z)); };
  const int64_t x0 = cx, y0 = cy;

  // Runs 3 and 4.
  for (int run = 0; run < 2; ++run) {
    const int64_t sign = run == 0 ? 1 : -1;
    int64_t from = run == 0 ? clip_.top - y0 : y0 - (clip_.bottom - 1);
    int64_t to = run == 0 ? clip_.bottom - 1 - y0 : y0 - clip_.top;
    from = std::max<int64_t>(from, 0);
    to = std::min(to, n);
    for (int64_t i = from; i <= to; ++i) {
      const double si = s(i);
      const int64_t left = t(static_cast<double>(x0) - si), right = t(static_cast<double>(x0) + si);
      DrawHLineRepeated(left, y0 + sign * i, right - left, color, 1);
    }
  }

  // Runs 1 and 2: the row of run 1 never grows with i, that of run 2 never
  // shrinks, so the i of one row form an interval.
  auto rowOf = [&](int run, int64_t i) {
    return run == 0 ? t(static_cast<double>(y0) + s(i)) : t(static_cast<double>(y0) - s(i));
  };
  // First i in [1, n + 1) for which `past(i)` holds (past is monotone).
  auto search = [n](auto past) {
    int64_t lo = 1, hi = n + 1;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (past(mid)) hi = mid; else lo = mid + 1;
    }
    return lo;
  };
  for (int run = 0; run < 2; ++run) {
    for (int64_t row = clip_.top; row < clip_.bottom; ++row) {
      int64_t first, end;
      if (run == 0) {
        first = search([&](int64_t i) { return rowOf(0, i) <= row; });
        end = search([&](int64_t i) { return rowOf(0, i) < row; });
      } else {
        first = search([&](int64_t i) { return rowOf(1, i) >= row; });
        end = search([&](int64_t i) { return rowOf(1, i) > row; });
      }
      const int64_t last = end - 1;
      if (first > last) continue;
      if (Opaque()) {
        DrawHLineRepeated(x0 - last, row, 2 * last, color, 1);
        continue;
      }
      // The runs are nested: columns x0 - first .. x0 + first - 1 lie in all
      // of them, column pair x0 - j, x0 + j - 1 (first < j <= last) in
      // last - j + 1 of them.
      DrawHLineRepeated(x0 - first, row, 2 * first, color, last - first + 1);
      const int64_t leftFrom = std::max(first + 1, x0 - (clip_.right - 1));
      const int64_t leftTo = std::min(last, x0 - clip_.left);
      for (int64_t j = leftFrom; j <= leftTo; ++j) DrawHLineRepeated(x0 - j, row, 1, color, last - j + 1);
      const int64_t rightFrom = std::max(first + 1, clip_.left - x0 + 1);
      const int64_t rightTo = std::min(last, clip_.right - x0);
      for (int64_t j = rightFrom; j <= rightTo; ++j)
        DrawHLineRepeated(x0 + j - 1, row, 1, color, last - j + 1);
    }
  }
}

// ---------------------------------------------------------------- polygons

void Rasterizer::DrawPolygon(std::span<const Point> points, Color565 color) {
  const Drawing drawing(*this);
  if (points.empty()) return;
  for (size_t k = 0; k + 1 < points.size(); ++k)
    DrawLine(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y, color);
  DrawLine(points.front().x, points.front().y, points.back().x, points.back().y, color);
}

void Rasterizer::FillPolygon(std::span<const Point> points, Color565 color) {
  const Drawing drawing(*this);
  if (!target_ || points.empty()) return;
  if (points.size() == 1) {
    SetPixel(points[0].x, points[0].y, color);
    return;
  }
  if (points.size() == 2) {
    DrawLine(points[0].x, points[0].y, points[1].x, points[1].y, color);
    return;
  }
  if (clip_.Empty()) return;
  struct Edge {
    int64_t x0, y0, x1, y1;  // y0 < y1
  };
  std::vector<Edge> edges;
  edges.reserve(points.size());
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (size_t k = 0; k < points.size(); ++k) {
    const Point& p = points[k];
    const Point& q = points[(k + 1) % points.size()];
    if (p.y == q.y) continue;
    Edge e = p.y < q.y ? Edge{p.x, p.y, q.x, q.y} : Edge{q.x, q.y, p.x, p.y};
    top = std::min(top, e.y0);
    bottom = std::max(bottom, e.y1);
    edges.push_back(e);
  }
  // Row Y is sampled at Y + 1/2: an edge crosses it when y0 <= Y < y1.
  const int64_t firstRow = std::max<int64_t>(top, clip_.top);
  const int64_t endRow = std::min<int64_t>(bottom, clip_.bottom);
  if (firstRow >= endRow) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*> active;
  std::vector<int64_t> crossings;
  size_t next = 0;
  for (int64_t row = firstRow; row < endRow; ++row) {
    while (next < edges.size() && edges[next].y0 <= row) active.push_back(&edges[next++]);
    std::erase_if(active, [row](const Edge* e) { return e->y1 <= row; });
    crossings.clear();
    // A pixel X is inside from crossing x when X + 1/2 >= x: its first
    // column is ceil(x - 1/2), computed exactly.
    for (const Edge* e : active) {
      const int64_t dy = e->y1 - e->y0;
      const Wide num = static_cast<Wide>(2 * (row - e->y0) + 1) * (e->x1 - e->x0) - dy;
      crossings.push_back(e->x0 + static_cast<int64_t>(CeilDiv<Wide>(num, 2 * static_cast<Wide>(dy))));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2)
      DrawHLineRepeated(crossings[k], row, crossings[k + 1] - crossings[k], color, 1);
  }
}

// ---------------------------------------------------------------- blits

void Rasterizer::Blit(int32_t x, int32_t y, const Surface& source, const Rect* sourceRect) {
  const Drawing drawing(*this);
  if (!target_) return;
  Rect src = sourceRect ? Intersect(*sourceRect, source.Bounds()) : source.Bounds();
  if (src.Empty()) return;
  // A cut source rectangle keeps the position of what remains.
  const int64_t dl = static_cast<int64_t>(x) +
                     (sourceRect ? static_cast<int64_t>(src.left) - sourceRect->left : 0);
  const int64_t dt = static_cast<int64_t>(y) +
                     (sourceRect ? static_cast<int64_t>(src.top) - sourceRect->top : 0);
  const int64_t cl = std::max<int64_t>(dl, clip_.left), ct = std::max<int64_t>(dt, clip_.top);
  const int64_t cr = std::min<int64_t>(dl + src.Width(), clip_.right);
  const int64_t cb = std::min<int64_t>(dt + src.Height(), clip_.bottom);
  if (cr <= cl || cb <= ct) return;
  const int32_t sx = src.left + static_cast<int32_t>(cl - dl);
  const int32_t sy = src.top + static_cast<int32_t>(ct - dt);
  const int32_t width = static_cast<int32_t>(cr - cl);
  const int32_t key = KeyOf(source);
  if (const RasterKernels* kernels = KernelsToDraw(source)) {
    stats_.pixels += static_cast<uint64_t>(width) * static_cast<uint64_t>(cb - ct);
    kernels->copy({target_->Row(static_cast<int32_t>(ct)) + cl, target_->Stride(), source.Row(sy) + sx,
                   source.Stride(), width, static_cast<int32_t>(cb - ct)},
                  InkOf(source));
    return;
  }
  for (int32_t row = 0; row < cb - ct; ++row) {
    WriteSpan(target_->Row(static_cast<int32_t>(ct) + row) + cl, source.Row(sy + row) + sx, width,
              key);
  }
}

namespace {

// Writes dst[i] from src[map[i]] for one row of a scaled or turned blit.
template <bool kOpaque>
void GatherSpan(Color565* dst, const Color565* src, const int32_t* map,
                int32_t count, int32_t key, int32_t rb, int32_t g) {
  const uint32_t k = key < 0 ? 0x10000u : static_cast<uint32_t>(key);  // 0x10000 matches nothing
  for (int32_t i = 0; i < count; ++i) {
    const Color565 p = src[map[i]];
    const Color565 out = kOpaque ? p : MixPixel(dst[i], p, rb, g);
    dst[i] = p != k ? out : dst[i];
  }
}

}  // namespace

void Rasterizer::BlitStretch(const Rect& destination, const Surface& source, const Rect* sourceRect) {
  const Drawing drawing(*this);
  if (!target_) return;
  const Rect src = sourceRect ? *sourceRect : source.Bounds();
  const int64_t dw = static_cast<int64_t>(destination.right) - destination.left;
  const int64_t dh = static_cast<int64_t>(destination.bottom) - destination.top;
  if (dw <= 0 || dh <= 0) return;
  const int64_t sx = (static_cast<int64_t>(src.right) - src.left) * 1024 / dw;
  const int64_t sy = (static_cast<int64_t>(src.bottom) - src.top) * 1024 / dh;
  const Rect area = Intersect(destination, clip_);
  if (area.Empty()) return;
  stats_.pixels += static_cast<uint64_t>(area.Width()) * static_cast<uint64_t>(area.Height());
  if (const RasterKernels* kernels = KernelsToDraw(source))
    if (StretchByKernel(*kernels, {destination, area, src, sx, sy}, source)) return;
  // Source of destination offset d: start + floor((d + 1/2) * step / 1024).
  auto sourceOf = [](int64_t start, int64_t d, int64_t step) {
    return start + static_cast<int64_t>(FloorDiv<Wide>(static_cast<Wide>(2 * d + 1) * step, 2048));
  };
  // The source column of each destination column; those outside the
  // surface form a prefix or a suffix, since the mapping is monotone.
  std::vector<int32_t> columns;
  columns.reserve(static_cast<size_t>(area.Width()));
  int32_t firstColumn = -1;
  for (int32_t X = area.left; X < area.right; ++X) {
    const int64_t u = sourceOf(src.left, static_cast<int64_t>(X) - destination.left, sx);
    if (u < 0 || u >= source.Width()) {
      if (firstColumn >= 0) break;
      continue;
    }
    if (firstColumn < 0) firstColumn = X;
    columns.push_back(static_cast<int32_t>(u));
  }
  if (columns.empty()) return;
  const int32_t count = static_cast<int32_t>(columns.size());
  const int32_t rb = blending_ & 0xF8, g = blending_ & 0xFC;
  for (int32_t Y = area.top; Y < area.bottom; ++Y) {
    const int64_t v = sourceOf(src.top, static_cast<int64_t>(Y) - destination.top, sy);
    if (v < 0 || v >= source.Height()) continue;
    Color565* dst = target_->Row(Y) + firstColumn;
    const Color565* row = source.Row(static_cast<int32_t>(v));
    if (Opaque())
      GatherSpan<true>(dst, row, columns.data(), count, KeyOf(source), rb, g);
    else
      GatherSpan<false>(dst, row, columns.data(), count, KeyOf(source), rb, g);
  }
}

// The same mapping as above with 64-bit products, when they fit: the floor
// of a division by 2048 is an arithmetic shift. Each distinct source row is
// scaled once, by the kernel.
bool Rasterizer::StretchByKernel(const RasterKernels& kernels, const StretchGeometry& at,
                                 const Surface& source) {
  constexpr int64_t kLargestStep = int64_t{1} << 29;  // (2d + 1) step stays below 2^63
  if (std::abs(at.sx) >= kLargestStep || std::abs(at.sy) >= kLargestStep) return false;
  auto sourceOf = [](int64_t start, int64_t d, int64_t step) { return start + (((2 * d + 1) * step) >> 11); };
  columns_.clear();
  int32_t firstColumn = -1;
  for (int32_t X = at.area.left; X < at.area.right; ++X) {
    const int64_t u = sourceOf(at.src.left, static_cast<int64_t>(X) - at.destination.left, at.sx);
    if (u < 0 || u >= source.Width()) {
      if (firstColumn >= 0) break;
      continue;
    }
    if (firstColumn < 0) firstColumn = X;
    columns_.push_back(static_cast<int32_t>(u));
  }
  if (columns_.empty()) return true;
  rows_.clear();
  for (int32_t Y = at.area.top; Y < at.area.bottom; ++Y) {
    const int64_t v = sourceOf(at.src.top, static_cast<int64_t>(Y) - at.destination.top, at.sy);
    rows_.push_back(v < 0 || v >= source.Height() ? nullptr : source.Row(static_cast<int32_t>(v)));
  }
  const int32_t count = static_cast<int32_t>(columns_.size());
  scratch_.resize(static_cast<size_t>(count) + StretchJob::kScratchSlack);
  kernels.stretch({target_->Row(at.area.top) + firstColumn, target_->Stride(), rows_.data(), columns_.data(),
                   count, at.area.Height(), scratch_.data()},
                  InkOf(source));
  return true;
}

// The square a turned image may cover, cut by the clip: its half side R is
// the integer part of the half diagonal, in floating point, plus 1.
Rasterizer::TurnArea Rasterizer::TurnAreaOf(int32_t x, int32_t y, const Surface& source) const {
  const double hw = static_cast<double>(source.Width()) / 2.0, hh = static_cast<double>(source.Height()) / 2.0;
  const int64_t radius = static_cast<int64_t>(std::sqrt(hw * hw + hh * hh)) + 1;
  return {std::max<int64_t>(static_cast<int64_t>(x) - radius, clip_.left),
          std::min<int64_t>(static_cast<int64_t>(x) + radius, clip_.right),
          std::max<int64_t>(static_cast<int64_t>(y) - radius, clip_.top),
          std::min<int64_t>(static_cast<int64_t>(y) + radius, clip_.bottom)};
}

void Rasterizer::BlitRotated(int32_t x, int32_t y, float angle, const Surface& source) {
  const Drawing drawing(*this);
  if (!target_) return;
  const TurnArea area = TurnAreaOf(x, y, source);
  if (area.Empty()) return;
  stats_.pixels += static_cast<uint64_t>((area.right - area.left) * (area.bottom - area.top));
  if (const RasterKernels* kernels = KernelsToDraw(source))
    if (RotateByKernel(*kernels, area, x, y, angle, source)) return;
  const int64_t w = source.Width(), h = source.Height();
  const int64_t left = area.left, right = area.right, top = area.top, bottom = area.bottom;
  const int64_t c = static_cast<int64_t>(std::cos(static_cast<double>(angle)) * 1024.0);
  const int64_t s = static_cast<int64_t>(std::sin(static_cast<double>(angle)) * 1024.0);
  // 16.16 fixed point. Offsets are odd multiples of 1/2, so c * dx / 1024
  // is exact and each step to the right adds c * 64 to u and s * 64 to v.
  const int64_t uLimit = w << 16, vLimit = h << 16;
  const int64_t du = c * 64, dv = s * 64;
  const int64_t dx0 = (left - x) * 65536 + 32768;
  const int32_t key = KeyOf(source);
  const int32_t rb = blending_ & 0xF8, g = blending_ & 0xFC;
  // Steps k >= 0 with 0 <= a + b k < limit, as [from, to).
  auto inside = [](int64_t a, int64_t b, int64_t limit, int64_t& from, int64_t& to) {
    if (b == 0) {
      if (a < 0 || a >= limit) to = from;
      return;
    }
    if (b > 0) {
      from = std::max(from, CeilDiv<int64_t>(-a, b));
      to = std::min(to, FloorDiv<int64_t>(limit - 1 - a, b) + 1);
    } else {
      from = std::max(from, CeilDiv<int64_t>(a - (limit - 1), -b));
      to = std::min(to, FloorDiv<int64_t>(a, -b) + 1);
    }
  };
  std::vector<int32_t> offsets(static_cast<size_t>(right - left));
  const int32_t stride = source.Stride();
  for (int64_t Y = top; Y < bottom; ++Y) {
    const int64_t dy = (Y - y) * 65536 + 32768;
    const int64_t u0 = w * 32768 + (c * dx0 - s * dy) / 1024;
    const int64_t v0 = h * 32768 + (s * dx0 + c * dy) / 1024;
    int64_t from = 0, to = right - left;
    inside(u0, du, uLimit, from, to);
    inside(v0, dv, vLimit, from, to);
    if (to <= from) continue;
    const int32_t count = static_cast<int32_t>(to - from);
    int64_t u = u0 + du * from, v = v0 + dv * from;
    for (int32_t i = 0; i < count; ++i, u += du, v += dv)
      offsets[i] = static_cast<int32_t>((v >> 16) * stride + (u >> 16));
    Color565* dst = target_->Row(static_cast<int32_t>(Y)) + left + from;
    if (Opaque())
      GatherSpan<true>(dst, source.Pixels(), offsets.data(), count, key, rb, g);
    else
      GatherSpan<false>(dst, source.Pixels(), offsets.data(), count, key, rb, g);
  }
}

// The same sampling with the 16.16 coordinates in 32 bits, which holds for
// images below 32768 pixels a side; the kernel finds each row's span.
bool Rasterizer::RotateByKernel(const RasterKernels& kernels, const TurnArea& area, int32_t x, int32_t y,
                                float angle, const Surface& source) {
  const int64_t w = source.Width(), h = source.Height();
  if (w >= 32768 || h >= 32768) return false;
  int32_t c = 0, s = 0;
  TurnOf(angle, c, s);
  const int64_t dx0 = (area.left - x) * 65536 + 32768;
  const int64_t dy0 = (area.top - y) * 65536 + 32768;
  // u0 and v0 of the area's first row as in BlitRotated; each row down adds
  // 65536 to dy, so -s * 64 to u0 and c * 64 to v0.
  const int32_t width = static_cast<int32_t>(area.right - area.left);
  const int32_t rows = static_cast<int32_t>(area.bottom - area.top);
  bounds_.resize(static_cast<size_t>(rows + RotateJob::kRowSlack) * 2);
  kernels.rotate({source.Pixels(), source.Stride(), target_->Row(static_cast<int32_t>(area.top)) + area.left,
                  target_->Stride(), width, rows, w * 32768 + (c * dx0 - s * dy0) / 1024, h * 32768 + (s * dx0 + c * dy0) / 1024, c * 64, s * 64,
                  -s * 64, c * 64, w << 16, h << 16, bounds_.data()},
                 InkOf(source));
  return true;
}

void Rasterizer::TurnOf(float angle, int32_t& c, int32_t& s) {
  if (!turns_) turns_ = std::make_unique<TurnCache>();
  uint32_t bits = 0;
  std::memcpy(&bits, &angle, sizeof bits);
  TurnCache::Entry& entry = turns_->entries[(bits * 2654435761u) >> (32 - TurnCache::kBits)];
  if (!entry.known || entry.angleBits != bits) {
    entry.angleBits = bits;
    entry.known = true;
    entry.c = static_cast<int32_t>(std::cos(static_cast<double>(angle)) * 1024.0);
    entry.s = static_cast<int32_t>(std::sin(static_cast<double>(angle)) * 1024.0);
  }
  c = entry.c;
  s = entry.s;
}

void Rasterizer::BlitRotatedStretch(int32_t x, int32_t y, float angle, const Surface& source,
                                    Surface& scratch, const Rect* sourceRect) {
  const Drawing drawing(*this);
  Surface* previous = SetRenderTarget(&scratch);
  if (source.ColorKey() != -1) {
    Clear(static_cast<Color565>(source.ColorKey()));
    scratch.SetColorKey(source.ColorKey());
  }
  BlitStretch(scratch.Bounds(), source, sourceRect);
  SetRenderTarget(previous);
  BlitRotated(x, y, angle, scratch);
}

}  // namespace zub
