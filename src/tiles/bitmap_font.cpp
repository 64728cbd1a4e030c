/*
 * Cuts glyphs out of an image by scanning its top row, and draws text with them either straight
 * from the image or through copies recoloured to one colour. Creating a font records a left and
 * right column for each character code, and direct drawing and text widths rest on those edges.
 * Coloured drawing scans the row again the first time a colour is used, then keeps the finished
 * glyphs in a list searched by colour. A saved font carries both edges and recoloured glyphs, so
 * reading it back does not scan the image.
 */
#include "tiles/bitmap_font.h"

#include <algorithm>
#include <new>

#include "base/log.h"

namespace zub {
namespace {

// Glyphs start below the two marker rows.
constexpr int32_t kGlyphTop = 2;

}  // namespace

Loaded<std::unique_ptr<GfxFont>> GfxFont::Create(std::shared_ptr<const Surface> image, std::string characters,
                                                 Color565 separator, uint8_t spacing) {
  using Result = Loaded<std::unique_ptr<GfxFont>>;
  if (!image) return Result::Failed("it has no image");
  try {
    auto font = std::make_unique<GfxFont>(std::move(image), std::move(characters), separator, spacing);
    // Kept out of the constructor because Read uses the same constructor and fills the edges from
    // the record instead.
    font->LocateGlyphs();
    return {std::move(font), ""};
  } catch (const std::bad_alloc&) {
    return Result::Failed("not enough memory for its glyphs");
  }
}

GfxFont::GfxFont(std::shared_ptr<const Surface> image, std::string characters,
                 Color565 separator, uint8_t spacing)
    : image_(std::move(image)),
      characters_(std::move(characters)),
      separator_(separator),
      spacing_(spacing) {}

void GfxFont::Write(ByteWriter& out, SurfaceWriter& surfaces) const {
  out.U32(surfaces.Id(image_.get()));
  out.Text(characters_);
  out.U16(separator_);
  out.U8(spacing_);
  // All 255 pairs are written, also those of codes without a glyph, whose edges are equal. Read
  // relies on this fixed number.
  for (int c = 0; c < kCodes; ++c) {
    out.U16(left_[c]);
    out.U16(right_[c]);
  }
  // Oldest first, so that reading them back in order puts the newest first.
  std::vector<const ColorCache*> caches;
  for (const ColorCache& cache : caches_) caches.insert(caches.begin(), &cache);
  out.U32(static_cast<uint32_t>(caches.size()));
  for (const ColorCache* cache : caches) {
    out.U16(cache->color);
    for (const auto& glyph : cache->glyphs) {
      out.Bool(glyph != nullptr);
      if (glyph) WriteSurface(out, *glyph);
    }
  }
}

std::unique_ptr<GfxFont> GfxFont::Read(ByteReader& in, const SurfaceReader& surfaces) {
  bool valid = true;
  std::shared_ptr<const Surface> image = surfaces.Get(in.U32(), valid);
  std::string characters = in.Text();
  const Color565 separator = in.U16();
  const uint8_t spacing = in.U8();
  // Tested before the font is built, since the edge checks below look into the image.
  if (!valid || !image || in.Failed()) return nullptr;
  auto font = std::make_unique<GfxFont>(std::move(image), std::move(characters), separator, spacing);
  // Glyphs are drawn from the image's columns: they must lie in it.
  for (int c = 0; c < kCodes; ++c) {
    font->left_[c] = in.U16();
    font->right_[c] = in.U16();
    // The right edge is exclusive, so it may equal the image width: in an image 100 wide, 90..100
    // passes and 90..101 is refused. Equal edges mean no glyph and ask nothing of the height.
    if (font->left_[c] > font->right_[c] || font->right_[c] > font->image_->Width() ||
        (font->left_[c] < font->right_[c] && font->image_->Height() <= kGlyphTop))
      return nullptr;
  }
  // The argument is the size of a cache that holds no glyphs: 2 for the colour and one flag for
  // each of the 255 codes.
  const uint32_t count = in.Count(2 + kCodes);
  for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
    font->caches_.emplace_front();
    ColorCache& cache = font->caches_.front();
    cache.color = in.U16();
    for (auto& glyph : cache.glyphs) {
      if (!in.Bool()) continue;
      glyph = ReadSurface(in);
      if (!glyph) return nullptr;
    }
  }
  if (in.Failed()) return nullptr;
  return font;
}

template <class Run>
void GfxFont::ForEachMarkerRun(Run run) const {
  // An image without room for glyph rows below the markers has no glyphs.
  if (image_->Height() <= kGlyphTop) return;
  const Color565* markers = image_->Row(0);
  // The cap keeps each column number at 65534 or less, so the edges fit their 16-bit fields.
  const int32_t width = std::min(image_->Width(), kMaxMarkerColumns);
  int g = 0;
  // -1 means no run is open. With separator S, the row S A A S B S gives run 0 as [1, 3) and run 1
  // as [4, 5).
  int32_t start = -1;
  for (int32_t x = 0; x < width; ++x) {
    if (markers[x] != separator_) {
      if (start < 0) start = x;
    } else if (start >= 0) {
      run(g++, start, x);
      start = -1;
    }
  }
  // A run still open at the right edge is no glyph.
}

int GfxFont::CharacterOfRun(int g) const {
  if (g >= static_cast<int>(characters_.size())) return -1;
  // Without the cast a byte such as 200 could turn negative where char is signed, pass the test
  // below and index before the arrays.
  const uint8_t c = static_cast<uint8_t>(characters_[static_cast<size_t>(g)]);
  return c < kCodes ? c : -1;
}

void GfxFont::LocateGlyphs() {
  // Equal edges make HasGlyph false, so codes that get no run stay without a glyph.
  left_.fill(0);
  right_.fill(0);
  // A character that stands more than once takes its last run.
  ForEachMarkerRun([this](int g, int32_t start, int32_t end) {
    const int c = CharacterOfRun(g);
    if (c < 0) return;
    left_[c] = static_cast<uint16_t>(start);
    right_[c] = static_cast<uint16_t>(end);
  });
  Emit(MessageKind::kLogged, "CACHED FONTDIRECT");
}

int32_t GfxFont::GlyphWidth(uint8_t code) const {
  return HasGlyph(code) ? right_[code] - left_[code] : 0;
}

int64_t GfxFont::TextWidth(std::string_view text) const {
  if (text.empty()) return 0;
  // The early return for empty text keeps size() - 1 from wrapping round. Two glyphs 5 and 7 wide
  // with spacing 1 give 5 + 7 + 1 = 13.
  int64_t width = static_cast<int64_t>(text.size() - 1) * spacing_;
  for (const char c : text) width += GlyphWidth(static_cast<uint8_t>(c));
  return width;
}

void GfxFont::DrawDirect(Rasterizer& target, int32_t x, int32_t y, std::string_view text) const {
  // 64 bits, so that advancing past the 32-bit range cannot overflow before the test in the loop
  // sees it.
  int64_t pen = x;
  for (const char byte : text) {
    if (pen > INT32_MAX) return;  // everything further right is off any target
    const uint8_t c = static_cast<uint8_t>(byte);
    if (HasGlyph(c)) {
      const Rect glyph{left_[c], kGlyphTop, right_[c], image_->Height()};
      target.Blit(static_cast<int32_t>(pen), y, *image_, &glyph);
    }
    // A code without a glyph has width 0 but still moves the pen by the spacing.
    pen += GlyphWidth(c) + spacing_;
  }
}

void GfxFont::DrawColored(Rasterizer& target, int32_t x, int32_t y, std::string_view text,
                          Color565 color, uint8_t blending) {
  const ColorCache* cache = nullptr;
  // Limits the search to one per call. If building fails for lack of memory, the remaining bytes
  // do not try again; they draw nothing and advance by the spacing.
  bool looked = false;
  int64_t pen = x;
  for (const char byte : text) {
    if (pen > INT32_MAX) return;
    const uint8_t c = static_cast<uint8_t>(byte);
    int32_t width = 0;
    if (c < kCodes) {
      if (!looked) {
        cache = FindCache(color);
        // The blending level is used only when a cache is built. Text in a colour already cached
        // leaves the target's blending as it was.
        if (!cache) cache = BuildCache(target, color, blending);
        looked = true;
      }
      const Surface* glyph = cache ? cache->glyphs[c].get() : nullptr;
      if (glyph) {
        target.Blit(static_cast<int32_t>(pen), y, *glyph);
        width = glyph->Width();
      }
    }
    pen += width + spacing_;
  }
}

const GfxFont::ColorCache* GfxFont::FindCache(Color565 color) const {
  // Blending is not part of the key, because the cached pixels do not depend on it.
  for (const ColorCache& cache : caches_)
    if (cache.color == color) return &cache;
  return nullptr;
}

const GfxFont::ColorCache* GfxFont::BuildCache(Rasterizer& target, Color565 color,
                                               uint8_t blending) {
  try {
    // List nodes do not move, so pointers to older caches stay valid when a new one goes in front.
    caches_.emplace_front();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ColorCache& cache = caches_.front();
  cache.color = color;
  bool madeGlyph = false;
  // A character that stands more than once takes its first run here.
  ForEachMarkerRun([&](int g, int32_t start, int32_t end) {
    const int c = CharacterOfRun(g);
    // An entry whose surface could not be made is still null, so a later run of the same character
    // gets another try.
    if (c < 0 || cache.glyphs[c]) return;
    cache.glyphs[c] = ColoredGlyph(start, end, color);
    madeGlyph = madeGlyph || cache.glyphs[c] != nullptr;
  });
  // Each glyph is rendered as a render target of its own; switching back
  // leaves the clip rectangle covering the whole target.
  if (madeGlyph && target.GetRenderTarget()) target.SetClipRect(target.GetRenderTarget()->Bounds());
  target.SetBlending(blending);
  Emit(MessageKind::kLogged, "CACHED COLOR: %ld", static_cast<long>(color));
  return &cache;
}

std::unique_ptr<Surface> GfxFont::ColoredGlyph(int32_t start, int32_t end, Color565 color) const {
  auto glyph = Surface::Create(end - start, image_->Height() - kGlyphTop);
  if (!glyph) return nullptr;
  // Written exactly, whatever the blending level: separator stays, every
  // other pixel takes the text colour.
  for (int32_t j = 0; j < glyph->Height(); ++j) {
    const Color565* src = image_->Row(j + kGlyphTop) + start;
    Color565* dst = glyph->Row(j);
    for (int32_t i = 0; i < glyph->Width(); ++i) dst[i] = src[i] == separator_ ? separator_ : color;
  }
  // The key makes blits leave out the background pixels, which kept the separator colour above.
  glyph->SetColorKey(separator_);
  return glyph;
}

}  // namespace zub
