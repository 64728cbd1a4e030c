/*
 * Checks the archive format from both ends: what the reader accepts, and what the writer produces.
 * Well-formed archives come from BuildArchive. Malformed or unusual ones are assembled by hand
 * from Header, AppendRecord and PutU32, which store whatever numbers they are given. Both kinds
 * mostly go through the fixture's Extract, which writes the bytes to disk and looks up one name.
 * Two tests drive ResourcePack directly, because opening, closing and entry states do not show
 * through that helper.
 */
#include "storage/resource_pack.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/game_files.h"
#include "storage/game_context.h"
#include "storage/lzo_codec.h"
#include "storage/pack_writer.h"
#include "support/game_runner.h"

namespace zub {
namespace {

using testing::Member;
using testing::TempDir;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Stores the value lowest byte first, so 49 becomes 31 00 00 00 in hex. It overwrites in place and
// never grows the vector: four bytes must already exist at the offset.
void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Appends a raw record with chosen fields; returns its offset.
size_t AppendRecord(std::vector<uint8_t>& archive, const std::string& name, uint32_t packedSize,
                    uint32_t unpackedSize, uint32_t entrySize, bool packed, const std::vector<uint8_t>& data) {
  const size_t at = archive.size();
  // The zero fill comes before the copy, so a name of up to 31 characters ends in a NUL inside its
  // 32-byte field. Names must not be longer than that field, since the sizes follow it at 32.
  archive.resize(at + kPackRecordSize, 0);
  std::memcpy(archive.data() + at, name.data(), name.size());
  // None of the three sizes is compared with the data, which lets a test announce more bytes than
  // it appends. An honest stored record has an entry size of 48 plus its data, so one byte gives
  // 49.
  PutU32(archive, at + 32, packedSize);
  PutU32(archive, at + 36, unpackedSize);
  PutU32(archive, at + 40, entrySize);
  archive[at + 44] = packed ? 1 : 0;
  archive.insert(archive.end(), data.begin(), data.end());
  return at;
}

// Tests that pass 0 as the end fill it in later, with FixEnd or a chosen value, once the records
// are in place.
std::vector<uint8_t> Header(uint32_t count, uint32_t end) {
  std::vector<uint8_t> h(kPackHeaderSize, 0);
  PutU32(h, 0, kPackMagic);
  PutU32(h, 4, count);
  PutU32(h, 8, end);
  return h;
}

// Must run after the last append, because the end offset is taken from the archive's current
// length.
void FixEnd(std::vector<uint8_t>& archive) { PutU32(archive, 8, static_cast<uint32_t>(archive.size())); }

class ResourcePackTest : public ::testing::Test {
 protected:
  // Rewrites zub.dat and opens it afresh on each call, so a test may patch its vector between
  // lookups. A missing name and a failed read or unpack both come back as nullopt, while an empty
  // member gives an empty string.
  std::optional<std::string> Extract(const std::vector<uint8_t>& archive, const std::string& name) {
    dir.Write("zub.dat", archive);
    const auto bytes = GameArchive(dir.File("zub.dat")).Extract(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }
  TempDir dir;
};

TEST_F(ResourcePackTest, OpenChecksTheHeader) {
  ResourcePack pack;
  EXPECT_FALSE(pack.OpenPath(dir.File("zub.dat"))) << "missing file";
  dir.Write("zub.dat", std::string(".lza\1\0\0\0"));  // 8 bytes
  EXPECT_FALSE(pack.OpenPath(dir.File("zub.dat"))) << "short header";
  dir.Write("zub.dat", std::string("xlza\1\0\0\0\x40\0\0\0", 12));
  EXPECT_FALSE(pack.OpenPath(dir.File("zub.dat"))) << "wrong magic";
  EXPECT_FALSE(pack.Opened());
  // A header with no record behind it still opens, although it counts one member: the records
  // matter only at lookup.
  dir.Write("zub.dat", Header(1, 12));
  EXPECT_TRUE(pack.OpenPath(dir.File("zub.dat")));
}

TEST_F(ResourcePackTest, StoredAndPackedMembersRoundTrip) {
  const std::string text(5000, 'z');
  auto archive = BuildArchive({Member("main.zub", "print('hi')", PackMember::kStored),
                               Member("big.txt", text, PackMember::kPacked),
                               Member("empty", "", PackMember::kStored)});
  ASSERT_TRUE(archive);
  EXPECT_EQ(Extract(*archive, "main.zub"), "print('hi')");
  EXPECT_EQ(Extract(*archive, "big.txt"), text);
  EXPECT_EQ(Extract(*archive, "empty"), "");
  EXPECT_EQ(Extract(*archive, "nothing"), std::nullopt);
}

// The records are made by hand because BuildArchive lower-cases names. A stored name with a
// capital is found by neither spelling, not even its own.
TEST_F(ResourcePackTest, NamesMatchCaseInsensitivelyOnlyForLowerCaseStoredNames) {
  auto archive = Header(2, 0);
  AppendRecord(archive, "main.zub", 0, 1, 49, false, Bytes("a"));
  AppendRecord(archive, "Hero.img", 0, 1, 49, false, Bytes("b"));
  FixEnd(archive);
  for (const char* name : {"main.zub", "MAIN.ZUB", "Main.Zub"}) EXPECT_EQ(Extract(archive, name), "a") << name;
  EXPECT_EQ(Extract(archive, "Hero.img"), std::nullopt);
  EXPECT_EQ(Extract(archive, "hero.img"), std::nullopt);
}

TEST_F(ResourcePackTest, FirstOfTwoEqualNamesWins) {
  auto archive = Header(2, 0);
  AppendRecord(archive, "a", 0, 5, 53, false, Bytes("first"));
  AppendRecord(archive, "a", 0, 6, 54, false, Bytes("second"));
  FixEnd(archive);
  EXPECT_EQ(Extract(archive, "a"), "first");
}

TEST_F(ResourcePackTest, HeaderWordsLimitTheWalk) {
  auto archive = Header(2, 0);
  AppendRecord(archive, "a", 0, 1, 49, false, Bytes("1"));
  const size_t second = AppendRecord(archive, "b", 0, 1, 49, false, Bytes("2"));
  // The first record starts at 12 and takes 49 bytes, so the end becomes 61, exactly where b
  // begins.
  PutU32(archive, 8, static_cast<uint32_t>(second));  // b lies at endOffset
  EXPECT_EQ(Extract(archive, "a"), "1");
  EXPECT_EQ(Extract(archive, "b"), std::nullopt) << "record at endOffset is never read";
  FixEnd(archive);
  EXPECT_EQ(Extract(archive, "b"), "2");
  PutU32(archive, 4, 0);
  EXPECT_EQ(Extract(archive, "a"), std::nullopt) << "memberCount 0 finds nothing";
  PutU32(archive, 4, 2);
  PutU32(archive, 8, 12);
  EXPECT_EQ(Extract(archive, "a"), std::nullopt) << "endOffset 12 finds nothing";
}

TEST_F(ResourcePackTest, WalksThatCannotAdvanceEnd) {
  // From offset 12 these sizes lead nowhere useful in 32-bit arithmetic: 0 stays at 12, 0xFFFFFFF4
  // wraps to 0 and 0xFFFFFFFF wraps to 11. The walk has to stop instead of looping.
  for (uint32_t entrySize : {0u, 0xFFFFFFFFu - 11u, 0xFFFFFFFFu}) {
    auto archive = Header(2, 0);
    AppendRecord(archive, "a", 0, 1, entrySize, false, Bytes("1"));
    AppendRecord(archive, "b", 0, 1, 49, false, Bytes("2"));
    // A huge end offset keeps the end check from stopping the walk first, so the entry size alone
    // decides.
    PutU32(archive, 8, 0xFFFFFFF0u);
    EXPECT_EQ(Extract(archive, "b"), std::nullopt) << entrySize;
    // The first record is matched before its entry size is needed to step on.
    EXPECT_EQ(Extract(archive, "a"), "1");
  }
}

TEST_F(ResourcePackTest, TruncatedArchivesFailTheLookup) {
  auto archive = Header(1, 0);
  AppendRecord(archive, "a", 0, 100, 148, false, Bytes("only ten b"));
  // The end agrees with the announced 100 bytes (12 + 48 + 100), so only the real file length,
  // with ten bytes of data, shows the cut.
  PutU32(archive, 8, 148 + 12);
  EXPECT_EQ(Extract(archive, "a"), std::nullopt) << "data cut short";
  auto cut = Header(1, 1000);
  cut.insert(cut.end(), {'a', 0, 0});  // record cut short
  EXPECT_EQ(Extract(cut, "a"), std::nullopt);
  auto huge = Header(1, 0);
  AppendRecord(huge, "a", 0xFFFFFFFFu, 0xFFFFFFFFu, 49, true, Bytes("x"));
  FixEnd(huge);
  EXPECT_EQ(Extract(huge, "a"), std::nullopt) << "announced size beyond the file";
}

// The unpacked size acts as an upper bound: a larger one yields just the real text, a smaller one
// fails. The packed bytes must be used up exactly.
TEST_F(ResourcePackTest, UnpackRequiresAnExactStream) {
  const std::string text = "abcabcabcabcabcabcabcabcabcabcabcabc";
  const auto lzo = CompressLzo(Bytes(text));
  ASSERT_FALSE(lzo.empty());
  struct Case {
    const char* what;
    uint32_t unpackedSize;
    std::vector<uint8_t> data;
    std::optional<std::string> expected;
  };
  std::vector<uint8_t> stray = lzo;
  stray.push_back(0);
  const std::vector<Case> cases = {
      {"exact", static_cast<uint32_t>(text.size()), lzo, text},
      {"room for more", static_cast<uint32_t>(text.size() + 100), lzo, text},
      {"too small", static_cast<uint32_t>(text.size() - 1), lzo, std::nullopt},
      {"stray bytes", static_cast<uint32_t>(text.size()), stray, std::nullopt},
      {"cut stream", static_cast<uint32_t>(text.size()),
       std::vector<uint8_t>(lzo.begin(), lzo.end() - 3), std::nullopt},
      {"unpacked size 0", 0, lzo, std::nullopt},
  };
  for (const Case& c : cases) {
    auto archive = Header(1, 0);
    // Packed and entry sizes follow each case's own data, so the walk and the read succeed and
    // only unpacking can fail.
    AppendRecord(archive, "m", static_cast<uint32_t>(c.data.size()), c.unpackedSize,
                 static_cast<uint32_t>(kPackRecordSize + c.data.size()), true, c.data);
    FixEnd(archive);
    EXPECT_EQ(Extract(archive, "m"), c.expected) << c.what;
  }
}

TEST_F(ResourcePackTest, EntryStatesFollowTheCallingOrder) {
  const auto archive = BuildArchive({Member("s", "stored", PackMember::kStored),
                                     Member("p", std::string(300, 'p'), PackMember::kPacked)});
  dir.Write("zub.dat", *archive);
  ResourcePack pack;
  ASSERT_TRUE(pack.OpenPath(dir.File("zub.dat")));
  PackEntry stored;
  ASSERT_TRUE(pack.Extract("s", stored));
  EXPECT_EQ(stored.Size(), 6u) << "stored data is available before Unpack";
  // The name p does exist in the pack, so the refusal comes from the entry, whose earlier contents
  // stay untouched.
  EXPECT_FALSE(pack.Extract("p", stored)) << "an entry that holds data is refused";
  EXPECT_EQ(stored.Size(), 6u);
  // Unpack also succeeds on stored data, so a caller need not ask which kind it got.
  EXPECT_TRUE(stored.Unpack());
  PackEntry packed;
  ASSERT_TRUE(pack.Extract("p", packed));
  // Extract succeeds for a packed member, yet no data is visible until Unpack has run.
  EXPECT_EQ(packed.Data(), nullptr);
  EXPECT_EQ(packed.Size(), 0u);
  ASSERT_TRUE(packed.Unpack());
  EXPECT_EQ(packed.Size(), 300u);
  packed.Release();
  EXPECT_TRUE(packed.Empty());
  pack.Close();
  PackEntry after;
  EXPECT_FALSE(pack.Extract("s", after)) << "closed pack";
}

TEST(PackWriter, RefusesLongNamesAndStoresWhatDoesNotShrink) {
  std::string error;
  EXPECT_FALSE(BuildArchive({Member(std::string(32, 'a'), "x")}, &error));
  EXPECT_NE(error.find("31"), std::string::npos);
  EXPECT_TRUE(BuildArchive({Member(std::string(31, 'a'), "x")}));
  // No storage kind is given, so the writer chooses: three differing bytes stay stored, 4096 zeros
  // are packed.
  const auto archive = BuildArchive({Member("Noise.BIN", "\x01\x02\x03"), Member("zeros", std::string(4096, '\0'))});
  const auto listing = ListArchive(*archive);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->size(), 2u);
  EXPECT_EQ((*listing)[0].name, "noise.bin");
  EXPECT_FALSE((*listing)[0].packed);
  EXPECT_TRUE((*listing)[1].packed);
  EXPECT_LT((*listing)[1].packedSize, 4096u);
}

}  // namespace
}  // namespace zub
