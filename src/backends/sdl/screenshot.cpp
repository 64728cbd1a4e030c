/*
 * Tries the numbers from 1 upwards and claims the first free name by creating an empty file, which
 * the picture is then written to.
 */
#include "backends/sdl/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/game_layout.h"
#include "base/log.h"
#include "graphics/png_writer.h"

namespace zub {

std::optional<std::string> SaveNumberedScreenshot(const Surface& surface, const std::string& directory,
                                                  std::string* cause) {
  for (int number = 1; number <= 9999; ++number) {
    const std::string path = directory + layout::Screenshot(number);
    // Claim the name first so an existing file is never overwritten.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      // Only a taken name moves on to the next number; any other error ends the search.
      if (errno == EEXIST) continue;
      if (cause) *cause = FileErrorText(errno);
      return std::nullopt;
    }
    close(fd);
    // Cleared so that an old error is not given as the cause if WritePng fails without setting
    // errno.
    errno = 0;
    if (WritePng(path, surface)) return path;
    if (cause) *cause = errno ? FileErrorText(errno) : "the picture could not be written";
    unlink(path.c_str());
    return std::nullopt;
  }
  if (cause) *cause = "screenshot-0001.png to screenshot-9999.png exist";
  return std::nullopt;
}

}  // namespace zub
