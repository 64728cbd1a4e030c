/*
 * Turns a StateFile into one run of bytes and back. Encoding writes the header, then the sections,
 * and last a checksum over all of it, so nothing may be appended after that. Decoding reads the
 * same fields in the same order, so a change on one side needs its match on the other. It gives up
 * at the first thing that does not fit, and hands back a state only when the checks asked for have
 * passed.
 */
#include "states/state_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_stream.h"
#include "base/log.h"
#include "storage/lzo_codec.h"

namespace zub {
namespace {

constexpr char kMagic[8] = {'Z', 'U', 'B', 'S', 'T', 'A', 'T', 'E'};
constexpr uint32_t kMaxSections = 64;
constexpr size_t kMaxBuild = 256;
// The least a section takes in the file: its tag, packing and two sizes.
constexpr size_t kSectionHead = 4 + 1 + 8 + 8;

}  // namespace

ArchiveIdentity IdentifyArchive(std::span<const uint8_t> archive) {
  // The CRC-32 fills the upper half and the Adler-32 the lower: 0x11223344 and 0x55667788 give
  // 0x1122334455667788. The cast must come before the shift, as 32 bits shifted by 32 is
  // undefined.
  return {static_cast<uint64_t>(Crc32(archive)) << 32 | Adler32(archive), static_cast<uint32_t>(archive.size())};
}

// The pointer leads into `sections` and is good only until that vector changes. Where a tag comes
// twice, the first one is found.
const std::vector<uint8_t>* FindSection(const std::vector<StateSection>& sections, uint32_t tag) {
  for (const StateSection& section : sections)
    if (section.tag == tag) return &section.bytes;
  return nullptr;
}

const std::vector<uint8_t>* StateFile::Section(uint32_t tag) const { return FindSection(sections, tag); }

std::vector<uint8_t> EncodeStateFile(const StateFile& state) {
  ByteWriter out;
  out.Bytes({reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic});
  out.U32(kStateFormat);
  out.Text(state.build);
  out.U64(state.game.hash);
  out.U32(state.game.size);
  out.I64(state.madeAtMs);
  out.U32(state.frame);
  out.U32(static_cast<uint32_t>(state.sections.size()));
  for (const StateSection& section : state.sections) {
    const std::vector<uint8_t> packed = CompressLzo(section.bytes, false);
    // A section is stored as it is unless packing makes it strictly smaller: 100 bytes that pack
    // to 100 stay raw, and so does an empty section.
    const bool usePacked = !packed.empty() && packed.size() < section.bytes.size();
    out.U32(section.tag);
    out.U8(usePacked ? 1 : 0);
    out.U64(section.bytes.size());
    out.U64(usePacked ? packed.size() : section.bytes.size());
    out.Bytes(usePacked ? packed : section.bytes);
  }
  // The sum is taken before its own four bytes are appended, so it does not cover itself.
  out.U32(Crc32(out.Buffer()));
  return out.Take();
}

std::optional<StateFile> DecodeStateFile(std::span<const uint8_t> bytes, std::string* error, bool checkChecksum) {
  auto fail = [&](const std::string& why) -> std::optional<StateFile> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.size() < sizeof kMagic + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return fail("not a save state");
  // Magic, format and checksum take 16 bytes, so 12 to 15 bytes with the right magic end here.
  if (bytes.size() < sizeof kMagic + 8) return fail("cut short");
  // Its sizes and counts first, so that a file cut short is told as such;
  // then its checksum, for a change inside its bytes.
  const auto body = bytes.first(bytes.size() - 4);
  ByteReader in(body);
  in.Bytes(sizeof kMagic);
  if (const uint32_t format = in.U32(); format != kStateFormat)
    return fail(FormatText("of another format (%u; this player reads %u)", format, kStateFormat));
  StateFile state;
  const auto build = in.Blob();
  if (build.size() > kMaxBuild) return fail("damaged (its build is too long)");
  state.build.assign(reinterpret_cast<const char*>(build.data()), build.size());
  state.game.hash = in.U64();
  state.game.size = in.U32();
  state.madeAtMs = in.I64();
  state.frame = in.U32();
  const uint32_t count = in.Count(kSectionHead);
  // One test covers the header reads above, before the count steers the loop.
  if (in.Failed()) return fail("cut short");
  if (count > kMaxSections) return fail("damaged (too many sections)");
  for (uint32_t i = 0; i < count; ++i) {
    StateSection section;
    section.tag = in.U32();
    const uint8_t packed = in.U8();
    const uint64_t size = in.U64();
    const uint64_t stored = in.U64();
    // Compared while still 64 bits wide, so the cast below cannot lose any of the size.
    if (in.Failed() || stored > in.Left()) return fail("cut short");
    const auto data = in.Bytes(static_cast<size_t>(stored));
    if (state.Section(section.tag)) return fail("damaged (a section comes twice)");
    if (packed > 1) return fail("damaged (a section's packing is unknown)");
    if (packed == 0) {
      if (size != stored) return fail("damaged (a section's sizes differ)");
      section.bytes.assign(data.begin(), data.end());
    } else {
      // The size comes from the file. Where size_t has 32 bits, a plain cast would turn 2^32 + 10
      // into 10; the clamped value fails the comparison with the full size instead.
      auto unpacked = DecompressLzo(data, static_cast<size_t>(std::min<uint64_t>(size, SIZE_MAX)));
      if (!unpacked || unpacked->size() != size) return fail("damaged (a section does not unpack)");
      section.bytes = std::move(*unpacked);
    }
    state.sections.push_back(std::move(section));
  }
  if (!in.Done()) return fail("damaged (bytes after its last section)");
  ByteReader crc(bytes.last(4));
  if (checkChecksum && crc.U32() != Crc32(body)) return fail("damaged (its checksum does not match)");
  return state;
}

}  // namespace zub
