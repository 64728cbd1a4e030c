#pragma once
// The file a save state is kept in: a header that ties it to one game and
// one build of the player, then sections of bytes (each packed with LZO1X
// where that makes it smaller), then a CRC-32 of everything before it.
//
//   "ZUBSTATE"  u32 format
//   text build  u64 game  u32 game size  i64 made at (ms)  u32 frame
//   u32 sections, each: u32 tag, u8 packed, u64 size, u64 stored size, bytes
//   u32 CRC-32
//
// Numbers are little-endian; a text is a u32 length and its bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zub {

constexpr uint32_t kStateFormat = 1;

// Four letters as a section tag.
constexpr uint32_t StateTag(const char (&name)[5]) {
  return static_cast<uint32_t>(name[0]) | static_cast<uint32_t>(name[1]) << 8 |
         static_cast<uint32_t>(name[2]) << 16 | static_cast<uint32_t>(name[3]) << 24;
}

struct ArchiveIdentity {
  uint64_t hash = 0;  // of the game's archive (CRC-32 and a second checksum)
  uint32_t size = 0;  // its bytes
  bool operator==(const ArchiveIdentity&) const = default;
};

// The identity of an archive's bytes.
ArchiveIdentity IdentifyArchive(std::span<const uint8_t> archive);

struct StateSection {
  uint32_t tag = 0;
  std::vector<uint8_t> bytes;
};

// The bytes of the section with `tag` in `sections`, or null.
const std::vector<uint8_t>* FindSection(const std::vector<StateSection>& sections, uint32_t tag);

struct StateFile {
  std::string build;  // the player's build (ProgramBuildId)
  ArchiveIdentity game;
  int64_t madeAtMs = 0;  // since 1970, UTC
  uint32_t frame = 0;    // the frame after which it was made
  std::vector<StateSection> sections;

  // The bytes of the section with `tag`, or null.
  const std::vector<uint8_t>* Section(uint32_t tag) const;
};

std::vector<uint8_t> EncodeStateFile(const StateFile& state);

// Reads a state file, checking its every size and count, that its sections
// unpack to exactly their sizes, that each tag comes once, and its checksum
// (a fuzzer, which cannot make one, turns that check off); nothing, with
// *error saying what is wrong, for anything else.
std::optional<StateFile> DecodeStateFile(std::span<const uint8_t> bytes, std::string* error,
                                         bool checkChecksum = true);

}  // namespace zub
