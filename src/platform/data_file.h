#pragma once
// An open file of a script: binary reading, or binary appending that never
// empties an existing file and adds a text whole or not at all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

namespace zub {

class DataFile {
 public:
  enum class Mode { kRead, kAppend };
  enum class Origin { kStart, kCurrent, kEnd };

  // Takes over an open descriptor (opened with O_APPEND for kAppend); `path`
  // names the file in messages.
  DataFile(UniqueFd fd, Mode mode, std::string path);

  // Up to `count` bytes from the current position; fewer at the end of the
  // file. Memory grows with the bytes actually read, never with the count.
  std::string Read(size_t count);
  // Appends all of the bytes, or none: a write that falls short (a full
  // disk) is undone by cutting the file back to its old length. 0 or the
  // error number; EBADF for a file opened for reading.
  int Write(const char* data, size_t size);
  // The current position, or -1. A file opened for appending is always at
  // its end, as the standard library's streams report it.
  long Tell() const;
  // 0 when the move succeeded, -1 otherwise.
  int Seek(long offset, Origin origin);

  const std::string& Path() const { return path_; }
  Mode GetMode() const { return mode_; }

 private:
  // Bytes between the current position and the end of the file, 0 when unknown.
  size_t Remaining() const;

  UniqueFd fd_;
  Mode mode_;
  std::string path_;
};

}  // namespace zub
