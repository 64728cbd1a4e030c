#pragma once
// The image member format of the archive: width and height (unsigned 32-bit,
// little-endian), 8 reserved bytes, then the pixel rows, top row first, each
// row width RGB565 values (little-endian) padded to a multiple of 4 bytes -
// the row layout of a Surface.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "storage/game_context.h"

namespace zub {

constexpr size_t kImageHeaderSize = 16;

// A surface from member bytes, or null when the data is shorter than the
// header or the size cannot be made (zero, negative as a signed number, or
// above Surface::kMaxPixels). A short pixel block fills the rows it covers,
// the rest stays 0; bytes beyond the last row are ignored. No colour key.
std::unique_ptr<Surface> ParseImageMember(const uint8_t* data, size_t size);

// The member bytes of a surface (reserved bytes and row padding zero).
std::vector<uint8_t> EncodeImageMember(const Surface& surface);

// Extracts `member` from the game's zub.dat and parses it; null, with the
// cause, on failure.
Loaded<std::unique_ptr<Surface>> LoadImageMember(const GameArchive& archive, const std::string& member);

// The member a script's image name refers to: a name ending in .png or .jpg
// (any case, longer than 3 characters) has its last three characters
// replaced by "img"; a name ending in .img is kept; any other gets ".img".
std::string ImageMemberName(const std::string& name);

}  // namespace zub
