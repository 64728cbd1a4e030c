/*
 * Creates a uniquely named scratch directory and ties its lifetime to an object that deletes the
 * tree on destruction.
 */
#include "platform/temporary_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zub {

std::unique_ptr<TemporaryDirectory> TemporaryDirectory::Make(const std::string& prefix, std::string* why) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data())) {
    if (why) *why = "cannot make a scratch directory in " + pattern + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<TemporaryDirectory>(new TemporaryDirectory(pattern + "/"));
}

TemporaryDirectory::~TemporaryDirectory() {
  // With an error code, remove_all reports file system failures without throwing from the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace zub
