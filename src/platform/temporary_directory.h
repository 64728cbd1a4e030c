#pragma once
// A directory of its own under $TMPDIR (or /tmp), removed with everything in
// it when the object goes.
#include <memory>
#include <string>

namespace zub {

class TemporaryDirectory {
 public:
  // Makes PREFIX-XXXXXX; nothing, with the reason, when it cannot.
  static std::unique_ptr<TemporaryDirectory> Make(const std::string& prefix, std::string* why);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& Path() const { return path_; }  // with a final '/'

 private:
  explicit TemporaryDirectory(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace zub
