#pragma once
// Pictures (PNG, JPEG, BMP) turned into RGB565 surfaces for the archive
// tool: each channel keeps its top bits (5 red, 6 green, 5 blue), so pure
// magenta stays 0xF81F. Alpha is dropped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace zub {

enum class PictureFormat { kPng, kJpeg, kBmp };

// The format a file name promises: .png, .jpg or .jpeg, .bmp (any case);
// nothing for other names.
std::optional<PictureFormat> PictureFormatOf(const std::string& name);

// Decodes a picture of `format` only: bytes of another format are refused,
// whatever the decoder could make of them. The size is read first, and a
// picture larger than a surface may be, or than its bytes can carry, is
// refused before any pixel is decoded. Null, with the reason, on failure.
std::unique_ptr<Surface> DecodePicture(PictureFormat format, const uint8_t* data, size_t size,
                                       std::string* error = nullptr);

// The game folder's rule for pictures: a picture file NAME.png (.jpg, .jpeg,
// .bmp) becomes the image member NAME.img; other files stay as they are.
// False, with the reason, for a picture that does not decode.
bool ConvertPictureMember(std::string& member, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace zub
