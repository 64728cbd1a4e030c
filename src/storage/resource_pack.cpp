/*
 * Reads members out of a game archive through one stdio stream, be it over a file or over memory.
 * The openers end in OpenStream, which checks the header and notes the sizes; Extract then walks
 * the records from the front and moves one member's data into an empty PackEntry. A stored member
 * is ready at once, while a packed one needs Unpack before its bytes can be read.
 */
#include "storage/resource_pack.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/byte_order.h"
#include "base/case_folding.h"
#include "storage/lzo_codec.h"

namespace zub {

namespace {

// Sizes come from the archive, so running out of memory is answered with false and an empty
// buffer, not an exception.
bool Allocate(std::optional<std::vector<uint8_t>>& buffer, size_t size) {
  try {
    buffer.emplace(size);
  } catch (const std::bad_alloc&) {
    buffer.reset();
    return false;
  }
  return true;
}


}  // namespace

// The record's size is only an upper limit for DecompressLzo; afterwards unpackedSize_ is the true
// count, or 0 after a failure, which makes later calls fail at once.
bool PackEntry::Unpack() {
  if (unpacked_) return true;
  if (!packed_ || packedSize_ == 0 || unpackedSize_ == 0) return false;
  unpacked_ = DecompressLzo({packed_->data(), packedSize_}, unpackedSize_);
  if (!unpacked_) {
    unpackedSize_ = 0;
    return false;
  }
  unpackedSize_ = static_cast<uint32_t>(unpacked_->size());
  return true;
}

std::vector<uint8_t> PackEntry::TakeData() {
  std::vector<uint8_t> data;
  if (unpacked_) data = std::move(*unpacked_);
  unpacked_.reset();
  unpackedSize_ = 0;
  return data;
}

void PackEntry::Release() {
  packed_.reset();
  packedSize_ = 0;
  unpacked_.reset();
  unpackedSize_ = 0;
}


bool ResourcePack::OpenShared(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  if (!bytes || !OpenMemory(*bytes)) return false;
  // Set last, because OpenMemory calls Close, which drops memory_.
  memory_ = std::move(bytes);
  return true;
}

bool ResourcePack::OpenPath(const std::string& path) {
  Close();
  return OpenStream(std::fopen(path.c_str(), "rb"));
}

bool ResourcePack::OpenMemory(const std::vector<uint8_t>& bytes) {
  Close();
  if (bytes.empty()) return false;
  // A read-only stream over the bytes: the reader works on it as on a file.
  return OpenStream(fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb"));
}

// Callers close an earlier stream first, as OpenPath and OpenMemory do, because file_ is simply
// overwritten here.
bool ResourcePack::OpenStream(FILE* file) {
  if (!file) return false;
  uint8_t header[kPackHeaderSize];
  if (std::fread(header, 1, sizeof header, file) != sizeof header || ReadLe32(header) != kPackMagic) {
    std::fclose(file);
    return false;
  }
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  fileSize_ = size > 0 ? static_cast<uint64_t>(size) : 0;
  file_ = file;
  memberCount_ = ReadLe32(header + 4);
  endOffset_ = ReadLe32(header + 8);
  return true;
}

void ResourcePack::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  memory_.reset();
}

bool ResourcePack::Extract(const std::string& member, PackEntry& entry) {
  // The member count serves only as a test for an empty archive; the end offset bounds the walk.
  // The entry must be empty, or old bytes would mix with new ones.
  if (!file_ || memberCount_ == 0 || !entry.Empty() || endOffset_ <= kPackHeaderSize) return false;
  const std::string wanted = AsciiLowered(member);
  if (wanted.size() >= 128) return false;

  uint32_t offset = kPackHeaderSize;
  uint8_t record[kPackRecordSize];
  for (;;) {
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(record, 1, sizeof record, file_) != sizeof record)
      return false;  // a record cut short by the end of the file
    const size_t nameLength = strnlen(reinterpret_cast<const char*>(record), kPackNameSize);
    // A name that fills the 32 bytes without a NUL matches nothing.
    const bool match = nameLength < kPackNameSize && nameLength == wanted.size() &&
                       std::memcmp(record, wanted.data(), nameLength) == 0;
    if (match) break;
    const uint32_t next = offset + ReadLe32(record + 40);
    // An entry size of 0, or one that wraps, would never end the walk.
    if (next <= offset || next >= endOffset_) return false;
    offset = next;
  }

  const uint32_t packedSize = ReadLe32(record + 32);
  const uint32_t unpackedSize = ReadLe32(record + 36);
  const bool packed = record[44] != 0;
  const uint32_t length = packed ? packedSize : unpackedSize;
  // Data that would run past the end of the file is never read (nor allocated).
  if (static_cast<uint64_t>(offset) + kPackRecordSize + length > fileSize_) return false;
  std::optional<std::vector<uint8_t>> data;
  if (!Allocate(data, length)) return false;
  // The walk left the stream just behind the record, which is where the data starts.
  if (!data->empty() && std::fread(data->data(), 1, data->size(), file_) != data->size())
    return false;  // member data cut short
  if (packed) {
    entry.packed_ = std::move(data);
    entry.packedSize_ = packedSize;
    entry.unpackedSize_ = unpackedSize;
  } else {
    // Stored bytes count as unpacked, so Unpack returns true without work.
    entry.unpacked_ = std::move(data);
    entry.unpackedSize_ = unpackedSize;
    entry.packedSize_ = packedSize;
  }
  return true;
}


}  // namespace zub
