#pragma once
// Changes to the files of one directory, as the kernel tells them (inotify):
// a file written and closed, made, moved in or out, or removed. Hidden files
// (an editor's swap and lock files) do not count; nor does the directory's
// subdirectories' content.
#include <memory>
#include <string>

#include "platform/unique_fd.h"

namespace zub {

class DirectoryWatch {
 public:
  // Nothing, with the reason, where the directory cannot be watched.
  static std::unique_ptr<DirectoryWatch> Open(const std::string& directory, std::string* why);

  // True when a file changed since the last call; never waits.
  bool Changed();

 private:
  explicit DirectoryWatch(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace zub
