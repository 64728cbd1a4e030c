#pragma once
// Tracker music for the mixer: a ProTracker MOD file with 31 instruments.
// The mixer renders each start with an instance of its own (libopenmpt), made
// from the bytes this object keeps.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zub {

// The channel count that the signature at byte 1080 announces: 4 for "M.K."
// style signatures (M and K as first and third letter), the digits of "xCHN"
// and "xxCH"; 0 for anything else.
uint32_t ModChannelsFromSignature(const uint8_t* data, size_t size);

// The bytes a MOD file must have for its header, patterns and samples, or 0
// when the header is not a MOD header.
size_t ModAnnouncedSize(const uint8_t* data, size_t size);

class MusicModule {
 public:
  MusicModule() = default;
  virtual ~MusicModule() = default;
  MusicModule(const MusicModule&) = delete;
  MusicModule& operator=(const MusicModule&) = delete;

  // 0, or negative for data that is not a complete MOD file the renderer
  // accepts and reads as MOD: -1 no MOD header, -2 truncated, -3 refused by
  // the renderer, -4 another format of the renderer's that carries MOD's
  // markers. Without `copy` the caller keeps `data` alive as long as this
  // object plays it.
  int LoadFromMemory(const uint8_t* data, size_t size, bool copy);

  void SetLoop(bool loop) { loop_ = loop; }
  bool Loop() const { return loop_; }
  uint32_t Channels() const { return channels_; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  bool loop_ = false;
  uint32_t channels_ = 0;
  std::vector<uint8_t> copy_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace zub
