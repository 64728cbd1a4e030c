#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace zub {

// Writes the surface as an 8-bit RGB PNG, each channel widened by bit
// replication so the 16-bit colour can be recovered exactly. Every build
// writes the very same bytes for the same pixels. Every build
// writes the very same bytes for the same pixels.
bool WritePng(const std::string& path, const Surface& surface);
// Writes 8-bit RGB pixels (width x height, row after row) as a PNG.
bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb);
// The same PNG file as bytes; empty when it cannot be made.
std::vector<uint8_t> PngBytes(const Surface& surface);

}  // namespace zub
