/*
 * Reads and appends through one owned descriptor, with the mode fixed at construction deciding
 * which is allowed. Position is kept by the kernel rather than in the object, so Read, Tell and
 * Seek all act on the descriptor's own offset.
 */
#include "platform/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"

namespace zub {

DataFile::DataFile(UniqueFd fd, Mode mode, std::string path) : fd_(std::move(fd)), mode_(mode), path_(std::move(path)) {}

size_t DataFile::Remaining() const {
  struct stat st {};
  const off_t position = lseek(fd_.Get(), 0, SEEK_CUR);
  if (position < 0 || fstat(fd_.Get(), &st) != 0 || st.st_size <= position) return 0;
  return static_cast<size_t>(st.st_size - position);
}

std::string DataFile::Read(size_t count) {
  std::string bytes;
  if (mode_ != Mode::kRead) return bytes;
  // Only a size hint: a count of 1000000 on a file with 10 bytes left reserves 10, and the loop
  // below still decides how much is read.
  bytes.reserve(std::min(count, Remaining()));
  char chunk[65536];
  while (bytes.size() < count) {
    const size_t wanted = std::min(sizeof chunk, count - bytes.size());
    const ssize_t got = read(fd_.Get(), chunk, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  return bytes;
}

int DataFile::Write(const char* data, size_t size) {
  // An empty text is written whole on any open descriptor, even one that
  // reads.
  if (size == 0) return 0;
  if (mode_ != Mode::kAppend) return EBADF;
  // The old length has to be taken before writing, since a failed WriteAll may already have added
  // some bytes and does not say how many.
  struct stat before {};
  if (fstat(fd_.Get(), &before) != 0) return errno;
  const int error = WriteAll(fd_.Get(), data, size);
  // Cut back what went in; the write's own error is the one to report.
  if (error != 0) static_cast<void>(ftruncate(fd_.Get(), before.st_size) == 0);
  return error;
}

long DataFile::Tell() const {
  return static_cast<long>(lseek(fd_.Get(), 0, mode_ == Mode::kAppend ? SEEK_END : SEEK_CUR));
}

int DataFile::Seek(long offset, Origin origin) {
  const int whence = origin == Origin::kStart ? SEEK_SET : origin == Origin::kEnd ? SEEK_END : SEEK_CUR;
  if (mode_ == Mode::kAppend && whence == SEEK_CUR) lseek(fd_.Get(), 0, SEEK_END);  // where Tell says it is
  return lseek(fd_.Get(), offset, whence) < 0 ? -1 : 0;
}

}  // namespace zub
