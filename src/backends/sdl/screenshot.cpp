#include "backends/sdl/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/game_layout.h"
#include "graphics/png_writer.h"

namespace zub {

std::optional<std::string> SaveNumberedScreenshot(const Surface& surface, const std::string& directory) {
  for (int number = 1; number <= 9999; ++number) {
    const std::string path = directory + layout::Screenshot(number);
    // Claim the name first so an existing file is never overwritten.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    close(fd);
    if (WritePng(path, surface)) return path;
    unlink(path.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zub
