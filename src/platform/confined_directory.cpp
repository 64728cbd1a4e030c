#include "platform/confined_directory.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <vector>

#if defined(__linux__) && defined(SYS_openat2)
#include <linux/openat2.h>
#define ZUB_HAVE_OPENAT2 1
#endif

namespace zub {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit
#ifdef O_PATH
constexpr int kLookupFlags = O_PATH;
#else
constexpr int kLookupFlags = O_RDONLY;
#endif
constexpr int kWalkDirectoryFlags = kLookupFlags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<bool> gComponentWalk{false};

// The components of a path, "." and empty ones left out. `directory` tells
// whether the path ends in "/" or "/." (or is "."), which the kernel reads
// as: the last component must be a directory.
std::deque<std::string> Components(std::string_view path, bool* directory) {
  *directory = !path.empty() && (path.back() == '/' || path == "." ||
                                 (path.size() >= 2 && path.substr(path.size() - 2) == "/."));
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

int ReadLink(int dirfd, const std::string& name, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t n = readlinkat(dirfd, name.c_str(), buffer, sizeof buffer);
  if (n < 0) return errno;
  if (static_cast<size_t>(n) == sizeof buffer) return ENAMETOOLONG;
  target.assign(buffer, static_cast<size_t>(n));
  if (target.empty()) return ENOENT;
  return target[0] == '/' ? EXDEV : 0;
}

bool IsLink(int dirfd, const std::string& name) {
  struct stat st {};
  return fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The walk for kernels (and systems) without openat2. Every component is
// opened relative to the one before with O_NOFOLLOW; a link is read and its
// text walked in place of it, ".." steps back to the directory before, and
// stepping back from the top is refused.
int WalkBeneath(int root, std::string_view name, int flags, mode_t mode, UniqueFd& out) {
  if (name.empty()) return ENOENT;
  if (name[0] == '/') return EXDEV;
  bool directory = false;
  std::deque<std::string> parts = Components(name, &directory);
  if (directory) flags |= O_DIRECTORY;
  std::vector<UniqueFd> walked;  // the directories below `root`, in order
  auto current = [&] { return walked.empty() ? root : walked.back().Get(); };
  const bool exclusive = (flags & O_CREAT) && (flags & O_EXCL);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == "..") {
      if (walked.empty()) return EXDEV;
      walked.pop_back();
      continue;
    }
    const bool last = parts.empty();
    UniqueFd fd(openat(current(), part.c_str(), last ? flags | O_NOFOLLOW | O_CLOEXEC : kWalkDirectoryFlags, mode));
    const int error = fd ? 0 : errno;
    bool link = false;
    if (fd && last && kLookupFlags != O_RDONLY && (flags & kLookupFlags)) {
      struct stat st {};
      link = fstat(fd.Get(), &st) == 0 && S_ISLNK(st.st_mode);  // O_PATH opens the link itself
    } else if (!fd && !(last && exclusive && error == EEXIST)) {
      link = IsLink(current(), part);
    }
    if (link) {
      if (++links > kMaxLinks) return ELOOP;
      std::string target;
      if (const int e = ReadLink(current(), part, target)) return e;
      std::deque<std::string> more = Components(target, &directory);
      if (directory && parts.empty()) flags |= O_DIRECTORY;  // the link ends the name
      parts.insert(parts.begin(), more.begin(), more.end());
      continue;
    }
    if (!fd) return error;
    if (last) {
      out = std::move(fd);
      return 0;
    }
    walked.push_back(std::move(fd));
  }
  // The name ends at a directory ("sub/..", or a link to one).
  out.Reset(openat(current(), ".", flags | O_CLOEXEC, mode));
  return out ? 0 : errno;
}

#ifdef ZUB_HAVE_OPENAT2
int OpenAt2(int dirfd, const std::string& name, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = -1;
  // EAGAIN: a rename raced a ".." of the walk; the kernel asks to try again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    fd = syscall(SYS_openat2, dirfd, name.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EAGAIN) break;
  }
  return static_cast<int>(fd);
}

// Whether the call is there: asked once, of the directory itself, which
// cannot fail but where the kernel lacks the call (ENOSYS) or a sandbox
// refuses calls it does not know (EPERM).
bool Openat2Works(int dirfd) {
  static const bool works = [dirfd] {
    const int fd = OpenAt2(dirfd, ".", O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
  }();
  return works;
}
#endif

}  // namespace

void ConfinedDirectory::UseComponentWalk(bool on) { gComponentWalk = on; }

int ConfinedDirectory::Open(const std::string& path) {
  fd_.Reset(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd_ ? 0 : errno;
}

UniqueFd ConfinedDirectory::OpenBeneath(std::string_view name, int flags, mode_t mode, int* error) const {
  *error = 0;
  if (!fd_) {
    *error = EBADF;
    return {};
  }
  const std::string text(name);
  if (text.find('\0') != std::string::npos) {
    *error = EINVAL;
    return {};
  }
#ifdef ZUB_HAVE_OPENAT2
  if (!gComponentWalk && Openat2Works(fd_.Get())) {
    const int fd = OpenAt2(fd_.Get(), text, flags, mode);
    if (fd < 0) *error = errno;
    return UniqueFd(fd);
  }
#endif
  UniqueFd out;
  *error = WalkBeneath(fd_.Get(), text, flags, mode, out);
  return out;
}

int ConfinedDirectory::OpenParent(std::string_view name, ParentDirectory& out) const {
  const size_t slash = name.rfind('/');
  const std::string_view directory = slash == std::string_view::npos ? "." : name.substr(0, slash + 1);
  out.leaf = std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (out.leaf.empty() || out.leaf == "." || out.leaf == "..") return EISDIR;
  if (slash == std::string_view::npos) {
    out.owned.Reset();
    out.fd = fd_.Get();
    return fd_ ? 0 : EBADF;
  }
  int error = 0;
  out.owned = OpenBeneath(directory, O_RDONLY | O_DIRECTORY, 0, &error);
  out.fd = out.owned.Get();
  return error;
}

int ConfinedDirectory::OpenTarget(std::string_view name, ParentDirectory& out) const {
  std::string current(name);
  for (int links = 0;; ++links) {
    if (const int error = OpenParent(current, out)) return error;
    if (!IsLink(out.fd, out.leaf)) return 0;
    if (links >= kMaxLinks) return ELOOP;
    std::string target;
    if (const int error = ReadLink(out.fd, out.leaf, target)) return error;
    const size_t slash = current.rfind('/');
    current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
  }
}

int ConfinedDirectory::Stat(std::string_view name, struct stat& st) const {
  if (!fd_) return EBADF;
  if (name.find('/') == std::string_view::npos && name != "." && name != "..") {
    const std::string leaf(name);
    if (fstatat(fd_.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISLNK(st.st_mode)) return 0;
  }
  int error = 0;
  const UniqueFd fd = OpenBeneath(name, kLookupFlags, 0, &error);
  if (!fd) return error;
  return fstat(fd.Get(), &st) == 0 ? 0 : errno;
}

}  // namespace zub
