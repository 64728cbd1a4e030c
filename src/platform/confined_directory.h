#pragma once
// A directory opened once, beneath which relative names are resolved so that
// neither ".." nor a symbolic link leads outside it: by openat2 with
// RESOLVE_BENEATH where the kernel has it, else by a walk component by
// component that opens each one with O_NOFOLLOW and follows links itself.
// A link that stays inside works; one that leaves the directory, or is
// absolute, is refused with EXDEV, as is an absolute name.
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace zub {

// The directory that holds a name, and the name's last component in it.
// Opened for reading, so it can be flushed and locked. For a name without a
// directory part it is the confined directory itself, and takes no
// descriptor of its own.
struct ParentDirectory {
  UniqueFd owned;
  int fd = -1;       // `owned`, or the confined directory's own
  std::string leaf;  // never empty, "." or ".."
};

class ConfinedDirectory {
 public:
  // 0 or the error number.
  int Open(const std::string& path);
  bool IsOpen() const { return static_cast<bool>(fd_); }
  int Fd() const { return fd_.Get(); }

  // Opens `name` with open(2) flags and mode; empty with *error set on failure.
  UniqueFd OpenBeneath(std::string_view name, int flags, mode_t mode, int* error) const;
  // The directory holding `name`; a link in the last component is not followed.
  // 0 or the error number.
  int OpenParent(std::string_view name, ParentDirectory& out) const;
  // As OpenParent, but a last component that is a symbolic link is followed to
  // the name it gives, which need not exist yet.
  int OpenTarget(std::string_view name, ParentDirectory& out) const;
  // stat(2) of what `name` names. A name without a directory part that is no
  // link is looked up without taking a descriptor.
  int Stat(std::string_view name, struct stat& st) const;

  // Resolves by the component walk even where openat2 exists (tests, fuzzing).
  static void UseComponentWalk(bool on);

 private:
  UniqueFd fd_;
};

}  // namespace zub
