#pragma once
#include <optional>
#include <string>

#include "graphics/surface.h"

namespace zub {

// Saves the surface as DIR/screenshot-NNNN.png with the lowest free number;
// returns the path, or nothing when it could not be written (and why, in
// `cause`).
std::optional<std::string> SaveNumberedScreenshot(const Surface& surface, const std::string& directory,
                                                  std::string* cause);

}  // namespace zub
