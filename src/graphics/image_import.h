#pragma once
// Pictures (PNG, JPEG, BMP) turned into RGB565 surfaces for the archive
// tool: each channel keeps its top bits (5 red, 6 green, 5 blue), so pure
// magenta stays 0xF81F. Alpha is dropped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace zub {

// Null when the bytes are not a picture or it is larger than a surface may be.
std::unique_ptr<Surface> DecodePicture(const uint8_t* data, size_t size, std::string* error = nullptr);

// True for the file names the tool converts (.png, .jpg, .jpeg, .bmp, any case).
bool IsPictureFileName(const std::string& name);

// The game folder's rule for pictures: a picture file NAME.png (.jpg, .jpeg,
// .bmp) becomes the image member NAME.img; other files stay as they are.
// False, with the reason, for a picture that does not decode.
bool ConvertPictureMember(std::string& member, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace zub
