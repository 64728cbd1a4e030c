#pragma once
// Reader of the resource archive: a 12-byte header (".lza", member count,
// end offset) followed by 48-byte member records, each followed by its data,
// stored or packed as one LZO1X stream. Nothing stays open between uses.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zub {

constexpr uint32_t kPackMagic = 0x617A6C2E;  // ".lza" read little-endian
constexpr uint32_t kPackHeaderSize = 12;
constexpr uint32_t kPackRecordSize = 48;
constexpr size_t kPackNameSize = 32;

// One extracted member: its packed bytes (packed members) and, once
// unpacked, its unpacked bytes.
class PackEntry {
 public:
  bool Unpack();
  // The unpacked bytes; null and 0 when there are none.
  const uint8_t* Data() const { return unpacked_ ? unpacked_->data() : nullptr; }
  uint32_t Size() const { return unpacked_ ? unpackedSize_ : 0; }
  // Hands the unpacked bytes over (empty when there are none).
  std::vector<uint8_t> TakeData();
  void Release();
  bool Empty() const { return !packed_ && !unpacked_; }

 private:
  friend class ResourcePack;
  std::optional<std::vector<uint8_t>> packed_;
  uint32_t packedSize_ = 0;
  std::optional<std::vector<uint8_t>> unpacked_;
  uint32_t unpackedSize_ = 0;
};

class ResourcePack {
 public:
  ResourcePack() = default;
  ~ResourcePack() { Close(); }
  ResourcePack(const ResourcePack&) = delete;
  ResourcePack& operator=(const ResourcePack&) = delete;

  // Opens a file by its full path and checks its header.
  bool OpenPath(const std::string& path);
  // Opens archive bytes held in memory; they must outlive the open pack.
  bool OpenMemory(const std::vector<uint8_t>& bytes);
  // The same for shared bytes, which the open pack keeps alive.
  bool OpenShared(std::shared_ptr<const std::vector<uint8_t>> bytes);
  // Takes over an open stream (closed on failure too); a stream over memory
  // (fmemopen) reads an archive that is no file.
  bool OpenStream(FILE* file);
  // Finds the first record named `member` (A-Z lowered) and reads its data.
  bool Extract(const std::string& member, PackEntry& entry);
  void Close();

  bool Opened() const { return file_ != nullptr; }
  uint32_t EndOffset() const { return endOffset_; }

 private:

  FILE* file_ = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> memory_;  // keeps shared bytes alive while open
  uint32_t memberCount_ = 0;
  uint32_t endOffset_ = 0;
  uint64_t fileSize_ = 0;
};


}  // namespace zub
