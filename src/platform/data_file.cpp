#include "platform/data_file.h"

#include <sys/stat.h>

#include <algorithm>

namespace zub {
namespace {

bool IsDirectory(FILE* file) {
  struct stat st {};
  return fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::unique_ptr<DataFile> DataFile::Open(const std::string& path, Mode mode) {
  FILE* file = std::fopen(path.c_str(), mode == Mode::kAppend ? "ab" : "rb");
  if (!file) return nullptr;
  if (IsDirectory(file)) {
    std::fclose(file);
    return nullptr;
  }
  return std::make_unique<DataFile>(file);
}

DataFile::~DataFile() { std::fclose(file_); }

size_t DataFile::Remaining() const {
  struct stat st {};
  const long position = std::ftell(file_);
  if (position < 0 || fstat(fileno(file_), &st) != 0 || st.st_size <= position) return 0;
  return static_cast<size_t>(st.st_size - position);
}

std::string DataFile::Read(size_t count) {
  // The end-of-file flag would otherwise keep bytes appended since from being read.
  std::clearerr(file_);
  std::string bytes;
  bytes.reserve(std::min(count, Remaining()));
  char chunk[65536];
  while (bytes.size() < count) {
    const size_t wanted = std::min(sizeof chunk, count - bytes.size());
    const size_t got = std::fread(chunk, 1, wanted, file_);
    bytes.append(chunk, got);
    if (got < wanted) break;
  }
  return bytes;
}

bool DataFile::Write(const char* data, size_t size) {
  std::clearerr(file_);
  if (size == 0) return true;
  if (std::fwrite(data, 1, size, file_) != size) return false;
  // Flushing at once makes a full disk show in the result and lets other
  // descriptors of the same file read what was written.
  return std::fflush(file_) == 0;
}

long DataFile::Tell() const { return std::ftell(file_); }

int DataFile::Seek(long offset, Origin origin) {
  const int whence = origin == Origin::kStart ? SEEK_SET : origin == Origin::kEnd ? SEEK_END : SEEK_CUR;
  return std::fseek(file_, offset, whence);
}

bool CanOpenForReading(const std::string& path) { return DataFile::Open(path, DataFile::Mode::kRead) != nullptr; }

bool CreateFileIfMissing(const std::string& path) {
  return DataFile::Open(path, DataFile::Mode::kAppend) != nullptr;
}

}  // namespace zub
