#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zub {
namespace {

std::string& Directory() {
  static std::string directory = ExecutableDirectory();
  return directory;
}

std::string& Saves() {
  static std::string saves;
  return saves;
}

// The part of a game path below the game directory, or nothing for a path
// elsewhere (or when no saves directory is set).
std::optional<std::string> BelowGameDirectory(const std::string& path) {
  if (Saves().empty() || path.compare(0, Directory().size(), Directory()) != 0) return std::nullopt;
  return path.substr(Directory().size());
}

bool Newer(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SetGameDirectory(const std::string& directory) {
  Directory() = directory;
  if (Directory().empty() || Directory().back() != '/') Directory() += '/';
}

const std::string& GameDirectory() { return Directory(); }

void SetSavesDirectory(const std::string& directory) {
  Saves() = directory;
  if (!Saves().empty() && Saves().back() != '/') Saves() += '/';
}

const std::string& SavesDirectory() { return Saves(); }

std::string ReadablePath(const std::string& gamePath) {
  const auto below = BelowGameDirectory(gamePath);
  if (!below) return gamePath;
  const std::string saved = Saves() + *below;
  struct stat savedStat {}, ownStat {};
  if (stat(saved.c_str(), &savedStat) != 0) return gamePath;
  if (stat(gamePath.c_str(), &ownStat) == 0 && Newer(ownStat, savedStat)) return gamePath;
  return saved;
}

std::string WritablePath(const std::string& gamePath, bool keepContents) {
  const auto below = BelowGameDirectory(gamePath);
  if (!below) return gamePath;
  const std::string saved = Saves() + *below;
  MakeDirectories(saved.substr(0, saved.rfind('/')));
  if (keepContents && ReadablePath(gamePath) == gamePath) {
    if (const auto bytes = ReadWholeFile(gamePath)) WriteFileReplacing(saved, bytes->data(), bytes->size());
  }
  return saved;
}

std::string GamePath(const std::string& name) { return Directory() + name; }

std::string ExecutableDirectory() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "./";
  std::string path(buffer.data(), static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

bool WriteFileReplacing(const std::string& path, const void* data, size_t size) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // Keep the old file's permissions where there is one.
  struct stat old {};
  fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int cause = errno;  // the caller reports why
    unlink(temp.c_str());
    errno = cause;
  }
  return ok;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0755);
  mkdir(path.c_str(), 0755);
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace zub
