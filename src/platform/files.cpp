/*
 * Wraps the POSIX file calls: whole-file reads, queries by path, directory listing and creation,
 * and two ways to write a file. ReplaceFileAt fills a locked temporary file beside the target and
 * renames it over the old one, so readers of the name see the old content or the new;
 * WriteFileReplacing does the same by path. RewriteFile instead overwrites an open file in place.
 * The writers report failures as error numbers.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/unique_fd.h"

namespace zub {
namespace {

constexpr size_t kMaxNameLength = 255;
constexpr int kTakeAttempts = 64;

// flock that says whether the file system knows locks at all.
enum class Lock { kTaken, kBusy, kUnsupported };

// The lock belongs to the open file description, so it lasts until the descriptor closes, and a
// second open of the same file conflicts with it even within one process.
Lock TryLock(int fd, bool wait) {
  for (;;) {
    if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return Lock::kTaken;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Lock::kBusy : Lock::kUnsupported;
  }
}

// Holds the directory's lock while a temporary name is taken, so no process
// sees another's new temporary file before its owner has locked it.
class DirectoryLock {
 public:
  // Waits for the lock; where it cannot be had, held_ is false and the work goes on without it.
  explicit DirectoryLock(int dirfd) : fd_(dirfd), held_(TryLock(dirfd, true) == Lock::kTaken) {}
  ~DirectoryLock() { Unlock(); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  void Unlock() {
    if (held_) flock(fd_, LOCK_UN);
    held_ = false;
  }
  bool Held() const { return held_; }

 private:
  int fd_;
  bool held_;
};

// Creates the temporary file exclusively and locks it. An existing one that
// no process holds is a killed run's leftover: it is removed and the name
// taken again. One that is held belongs to a writer still at work: its
// end is waited for.
UniqueFd TakeTemporary(int dirfd, const std::string& temp, int* error) {
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    DirectoryLock directory(dirfd);
    UniqueFd fd(openat(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd) {
      // The returned descriptor carries this lock, so the caller owns the temporary name for as
      // long as it stays open.
      TryLock(fd.Get(), false);
      *error = 0;
      return fd;
    }
    if (errno != EEXIST) {
      *error = errno;
      return {};
    }
    UniqueFd old(openat(dirfd, temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const Lock lock = old ? TryLock(old.Get(), false) : Lock::kUnsupported;
    if (lock == Lock::kBusy) {
      // The directory lock is given up first so that this wait does not hold up writers of other
      // names in the directory.
      directory.Unlock();
      TryLock(old.Get(), true);  // until that writer has renamed or removed it
      continue;
    }
    // Nobody holds it (or locks are not known here, or it is no plain file).
    if (unlinkat(dirfd, temp.c_str(), 0) != 0 && errno != ENOENT) {
      *error = errno;
      return {};
    }
  }
  *error = EBUSY;
  return {};
}

// Depends on the text alone, so a later run computes the same temporary name for the same leaf and
// can find what a killed run left.
uint32_t NameHash(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n <= 0 ? std::string() : std::string(buffer.data(), static_cast<size_t>(n));
}

std::string ExecutableDirectory() {
  const std::string path = ExecutablePath();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::optional<std::vector<uint8_t>> ReadAll(int fd, int* error) {
  std::vector<uint8_t> bytes;
  struct stat st {};
  // The size is a hint for the reservation only; pipes and files that report 0 are still read
  // until read returns 0.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = errno;
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  if (error) *error = 0;
  return bytes;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, int* error) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (error) *error = errno;
    return std::nullopt;
  }
  return ReadAll(fd.Get(), error);
}

std::optional<std::string> ReadWholeText(const std::string& path, int* error) {
  const auto bytes = ReadWholeFile(path, error);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // Inode numbers are unique only within one device, so both must match; two missing files are not
  // the same.
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::optional<int64_t> ModifiedTime(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

namespace {

DirectoryEntry::Kind KindOfMode(mode_t mode) {
  return S_ISREG(mode) ? DirectoryEntry::kFile : S_ISDIR(mode) ? DirectoryEntry::kDirectory : DirectoryEntry::kOther;
}

}  // namespace

std::optional<DirectoryEntry::Kind> KindOf(const std::string& path, int* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (error) *error = errno;
    return std::nullopt;
  }
  return KindOfMode(st.st_mode);
}

std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& path, int* error) {
  DIR* d = opendir(path.c_str());
  if (!d) {
    if (error) *error = errno;
    return std::nullopt;
  }
  std::vector<DirectoryEntry> entries;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = WithSlash(path) + name;
    struct stat st {};
    DirectoryEntry entry{name, DirectoryEntry::kOther, lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode)};
    // stat follows the link that lstat described, so a link to a directory is listed as kDirectory
    // and a dangling one stays kOther.
    if (stat(full.c_str(), &st) == 0) entry.kind = KindOfMode(st.st_mode);
    entries.push_back(std::move(entry));
  }
  closedir(d);
  if (error) *error = 0;
  return entries;
}

int WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

std::string TemporaryName(const std::string& leaf) {
  std::string name = "." + leaf + ".zubtmp";
  if (name.size() <= kMaxNameLength) return name;
  char hash[16];
  std::snprintf(hash, sizeof hash, "-%08x", NameHash(leaf));
  // A leaf of up to 247 bytes fits as it is (1 + 247 + 7 = 255). A longer one is cut to 238 bytes
  // and gets a 9-byte hash suffix, 1 + 238 + 9 + 7 = 255, so that long names sharing a beginning
  // are told apart by the hash.
  return "." + leaf.substr(0, kMaxNameLength - 17) + hash + ".zubtmp";
}

int ReplaceFileAt(int dirfd, const std::string& leaf, const void* data, size_t size, mode_t mode) {
  const std::string temp = TemporaryName(leaf);
  int error = 0;
  UniqueFd fd = TakeTemporary(dirfd, temp, &error);
  if (!fd) return error;
  struct stat old {};
  // An existing target passes its permission bits on to its replacement; the mode argument counts
  // only for a new file. fchmod sets them exactly, since the umask does not apply to it.
  if (fstatat(dirfd, leaf.c_str(), &old, 0) == 0) mode = old.st_mode & 07777;
  fchmod(fd.Get(), mode);
  error = WriteAll(fd.Get(), data, size);
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (error == 0 && fsync(fd.Get()) != 0) error = errno;
  if (error == 0 && renameat(dirfd, temp.c_str(), dirfd, leaf.c_str()) != 0) error = errno;
  if (error != 0) {
    unlinkat(dirfd, temp.c_str(), 0);  // still ours: the lock is held until fd closes
    return error;
  }
  fsync(dirfd);  // the rename itself reaches the disk
  return 0;
}

int RewriteFile(int fd, const void* data, size_t size) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  if (size > static_cast<size_t>(st.st_size)) {
    // Reserving the growth first makes a full disk fail here, before an old byte is overwritten.
    // posix_fallocate returns its error number and does not set errno.
    if (const int error = posix_fallocate(fd, 0, static_cast<off_t>(size))) {
      // An emulated reservation may have grown it; the reservation's error is reported.
      static_cast<void>(ftruncate(fd, st.st_size) == 0);
      return error;
    }
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  // Cut only after the new bytes are in: 10 bytes over an old 25 are written at offsets 0 to 9,
  // then the tail of 15 goes.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return errno;
  return fsync(fd) == 0 ? 0 : errno;
}

bool WriteFileReplacing(const std::string& path, const void* data, size_t size, int* error) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  const UniqueFd dirfd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // "a/b.txt" splits into "a/" and "b.txt"; "a/" leaves an empty leaf and gives EISDIR.
  const int result = !dirfd ? errno : leaf.empty() ? EISDIR : ReplaceFileAt(dirfd.Get(), leaf, data, size);
  if (error) *error = result;
  errno = result;
  return result == 0;
}

int MakeDirectory(const std::string& path, mode_t mode) {
  return mkdir(path.c_str(), mode) == 0 || errno == EEXIST ? 0 : errno;
}

bool MakeDirectories(const std::string& path, mode_t mode, int* error) {
  int first = 0;
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    // "/a/b" tries "/a" and then "/a/b". A failed step does not end the loop, because an existing
    // parent may refuse mkdir with something other than EEXIST, such as EROFS; the first error is
    // kept only for the report if path is no directory in the end.
    if (!prefix.empty() && mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST && first == 0) first = errno;
    if (slash == std::string::npos) break;
  }
  if (IsDirectory(path)) return true;
  if (error) *error = first != 0 ? first : ENOTDIR;
  return false;
}

void WriteToStandardError(const char* first, const char* second) {
  // Written straight to the descriptor, without stdio buffering or allocation; second is left out
  // when first fails.
  if (WriteAll(STDERR_FILENO, first, std::strlen(first)) == 0) WriteAll(STDERR_FILENO, second, std::strlen(second));
}

}  // namespace zub
