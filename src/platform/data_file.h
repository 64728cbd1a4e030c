#pragma once
// An open file of a script: binary reading, or binary appending that never
// empties an existing file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zub {

class DataFile {
 public:
  enum class Mode { kRead, kAppend };
  enum class Origin { kStart, kCurrent, kEnd };

  // Null when the platform refuses the open or the path names a directory.
  static std::unique_ptr<DataFile> Open(const std::string& path, Mode mode);
  // Takes over an open stream.
  explicit DataFile(FILE* file) : file_(file) {}
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Up to `count` bytes from the current position; fewer at the end of the
  // file. Memory grows with the bytes actually read, never with the count.
  std::string Read(size_t count);
  // True when every byte was written and handed to the system.
  bool Write(const char* data, size_t size);
  // The current position, or -1.
  long Tell() const;
  // 0 when the move succeeded.
  int Seek(long offset, Origin origin);

 private:
  // Bytes between the current position and the end of the file, 0 when unknown.
  size_t Remaining() const;

  FILE* file_;
};

// True when `path` can be opened for reading.
bool CanOpenForReading(const std::string& path);
// Creates `path` empty when it does not exist; an existing file is left as it is.
bool CreateFileIfMissing(const std::string& path);

}  // namespace zub
