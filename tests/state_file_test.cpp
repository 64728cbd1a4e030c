// The save state's file: what is written reads back, and a file that was cut
// short, damaged or made up is refused with a reason before anything of it
// is used.
#include <gtest/gtest.h>

#include <random>

#include "base/byte_stream.h"
#include "states/state_file.h"
#include "storage/lzo_codec.h"

namespace zub::testing {
namespace {

// The sections stand for three cases: one that packs well, one that does not, and one that is
// empty. The random numbers have a fixed seed, so each run gets the same bytes.
StateFile Sample() {
  StateFile state;
  state.build = "0123abcd";
  state.game = IdentifyArchive(std::vector<uint8_t>(1000, 7));
  state.madeAtMs = 1700000000123;
  state.frame = 700;
  std::vector<uint8_t> noise(3000);
  std::mt19937 random(3);
  for (auto& byte : noise) byte = static_cast<uint8_t>(random());
  state.sections = {{StateTag("HEAP"), std::vector<uint8_t>(50000, 0x2a)},  // packs well
                    {StateTag("NOIS"), noise},                               // does not pack
                    {StateTag("NONE"), {}}};
  return state;
}

// A file's bytes with its checksum made right again, for the checks behind it.
std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes) {
  // Drops the last four bytes and puts the checksum of the rest in their place, lowest byte first:
  // 0x11223344 is stored as 44 33 22 11. The input must have at least those four bytes.
  bytes.resize(bytes.size() - 4);
  const uint32_t crc = Crc32(bytes);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return bytes;
}

TEST(StateFile, WhatIsWrittenReadsBack) {
  const StateFile state = Sample();
  const std::vector<uint8_t> bytes = EncodeStateFile(state);
  // Unpacked, the sections alone would take 53000 bytes. The noise keeps its 3000, so the limit
  // holds only if the 50000 equal bytes shrink.
  EXPECT_LT(bytes.size(), 10000u) << "the heap section is packed";
  std::string error;
  const auto back = DecodeStateFile(bytes, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->build, state.build);
  EXPECT_EQ(back->game, state.game);
  EXPECT_EQ(back->madeAtMs, state.madeAtMs);
  EXPECT_EQ(back->frame, state.frame);
  ASSERT_EQ(back->sections.size(), 3u);
  // Sections are found by tag, not by place. The empty one must come back as an empty section, not
  // as a missing one.
  for (const StateSection& section : state.sections) {
    ASSERT_NE(back->Section(section.tag), nullptr);
    EXPECT_EQ(*back->Section(section.tag), section.bytes);
  }
  EXPECT_EQ(back->Section(StateTag("MISS")), nullptr);
}

TEST(StateFile, ACutOrChangedByteIsRefused) {
  const std::vector<uint8_t> bytes = EncodeStateFile(Sample());
  std::string error;
  // Tries every shorter length, from no bytes at all to one byte less than the whole, and wants a
  // reason each time.
  for (size_t length = 0; length < bytes.size(); ++length) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
    ASSERT_FALSE(DecodeStateFile(cut, &error)) << length;
    ASSERT_FALSE(error.empty());
  }
  // Flips one bit in every 97th byte, which reaches the header as well as the sections.
  for (size_t at = 0; at < bytes.size(); at += 97) {
    std::vector<uint8_t> changed = bytes;
    changed[at] ^= 0x04;
    EXPECT_FALSE(DecodeStateFile(changed, &error)) << at;
  }
  std::mt19937 random(11);
  std::vector<uint8_t> noise(5000);
  for (auto& byte : noise) byte = static_cast<uint8_t>(random());
  EXPECT_FALSE(DecodeStateFile(noise, &error));
  EXPECT_EQ(error, "not a save state");
}

// Behind the checksum (which a fuzzer does without), every size and count.
TEST(StateFile, EverySizeAndCountIsChecked) {
  // Writes a sound header by hand, lets the case add the section count and sections, and makes the
  // checksum right. A refusal then comes from the check the case is about.
  const auto write = [](const std::function<void(ByteWriter&)>& sections) {
    ByteWriter out;
    out.Bytes(std::vector<uint8_t>{'Z', 'U', 'B', 'S', 'T', 'A', 'T', 'E'});
    out.U32(kStateFormat);
    out.Text("build");
    out.U64(1);
    out.U32(2);
    out.I64(3);
    out.U32(4);
    sections(out);
    out.U32(0);  // the checksum's place
    return Resealed(out.Take());
  };
  // Writes one section marked as not packed. Both sizes and the number of bytes really written are
  // separate arguments, so that a case can let them disagree.
  const auto stored = [](ByteWriter& out, uint32_t tag, uint64_t size, uint64_t storedSize, size_t bytes) {
    out.U32(tag);
    out.U8(0);
    out.U64(size);
    out.U64(storedSize);
    out.Bytes(std::vector<uint8_t>(bytes, 1));
  };
  struct Case {
    const char* what;
    std::function<void(ByteWriter&)> sections;
    // An empty text means that the file must be accepted.
    const char* error;
  };
  const Case cases[] = {
      {"sound", [&](ByteWriter& o) { o.U32(1), stored(o, 1, 10, 10, 10); }, ""},
      {"a count beyond the bytes", [&](ByteWriter& o) { o.U32(1000); }, "cut short"},
      {"too many sections",
       [&](ByteWriter& o) {
         // The 65 sections have different tags and no bytes, so nothing but their number is wrong.
         o.U32(65);
         for (uint32_t i = 0; i < 65; ++i) stored(o, i, 0, 0, 0);
       },
       "damaged (too many sections)"},
      {"a section beyond the end", [&](ByteWriter& o) { o.U32(1), stored(o, 1, 10, 11, 10); }, "cut short"},
      {"sizes that differ", [&](ByteWriter& o) { o.U32(1), stored(o, 1, 9, 10, 10); },
       "damaged (a section's sizes differ)"},
      {"a tag twice", [&](ByteWriter& o) { o.U32(2), stored(o, 1, 1, 1, 1), stored(o, 1, 1, 1, 1); },
       "damaged (a section comes twice)"},
      {"an unknown packing",
       [&](ByteWriter& o) {
         // The sizes agree and the byte is there. Only the packing number, 7, is one the reader
         // does not know.
         o.U32(1), o.U32(1), o.U8(7), o.U64(1), o.U64(1), o.U8(0);
       },
       "damaged (a section's packing is unknown)"},
      {"a packed section that does not unpack",
       [&](ByteWriter& o) {
         // Marked as packed, with three bytes that claim to unpack to 100.
         o.U32(1), o.U32(1), o.U8(1), o.U64(100), o.U64(3), o.U8(1), o.U8(2), o.U8(3);
       },
       "damaged (a section does not unpack)"},
      {"bytes after the last section", [&](ByteWriter& o) { o.U32(1), stored(o, 1, 1, 1, 1), o.U8(0); },
       "damaged (bytes after its last section)"},
  };
  // The error is compared whole, so each damaged file must fail for its own reason and not by an
  // earlier check.
  for (const Case& c : cases) {
    std::string error;
    const auto state = DecodeStateFile(write(c.sections), &error, false);
    EXPECT_EQ(state.has_value(), *c.error == '\0') << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  // Another format is named.
  std::vector<uint8_t> other = EncodeStateFile(Sample());
  // Byte 8 follows the eight letters at the start and is the lowest byte of the format number. The
  // checksum is made right again, so only the format is wrong.
  other[8] = 9;
  std::string error;
  EXPECT_FALSE(DecodeStateFile(Resealed(other), &error));
  EXPECT_EQ(error, "of another format (9; this player reads 1)");
}

}  // namespace
}  // namespace zub::testing
