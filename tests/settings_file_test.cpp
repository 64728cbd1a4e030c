/*
 * Checks how settings text is parsed, changed and written back, first in memory and then on disk.
 * A SettingsDocument turns text into sections and keys and back, and the scramble functions give
 * the digit form it uses when a key is set. SettingsFile puts such a document behind a path: after
 * Open it is held in memory until Close or destruction writes it, and without Open each call goes
 * to the file. The tests on disk share a fixture with a temporary directory and a captured log.
 * The last test covers the player's own option file.
 */
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/log.h"
#include "platform/game_files.h"
#include "storage/player_settings.h"
#include "support/game_runner.h"

namespace zub {
namespace {

using testing::TempDir;

// One trip through parser and writer with the same key. Key 0 means plain text, so the result
// shows directly what the reading rules kept.
std::string Normalised(const std::string& text, uint8_t key = 0) {
  SettingsDocument document;
  document.Parse(text, key);
  return document.Serialize(key);
}

// New sections and new keys go to the front. Reading x then y therefore writes y then x, and each
// further pass turns the order round again.
TEST(SettingsDocument, WritesSectionsAndKeysNewestFirst) {
  const std::string once = Normalised("[a]\nx=1\ny=2\n[b]\nz=3\n");
  EXPECT_EQ(once, "[b]\nz=3\n\n[a]\ny=2\nx=1\n\n");
  EXPECT_EQ(Normalised(once), "[a]\nx=1\ny=2\n\n[b]\nz=3\n\n");  // a second pass restores the order
}

TEST(SettingsDocument, ReadsLinesByTheFileRules) {
  struct Case {
    const char* what;
    // A std::string rather than a C string, because one case holds a NUL. Its length of 13 is
    // given by hand: 7 characters up to the value, the NUL, "junk" and the line end.
    std::string file;
    std::string written;
  } cases[] = {
      {"entries before any header", "x=1\n", "[]\nx=1\n\n"},
      {"[] is no header", "[]\nx=1\n\n", "[]\nx=1\n\n"},
      {"[] under a section keeps its entries there", "[s]\ny=2\n\n[]\nx=1\n\n", "[s]\nx=1\ny=2\n\n"},
      {"spaces belong to key and value", "[s]\n k = v \n", "[s]\n k = v \n\n"},
      {"value keeps a second =", "[s]\na=b=c\n", "[s]\na=b=c\n\n"},
      {"leading = stores nothing but the section", "[s]\n=x\n", "[s]\n\n"},
      {"trailing = stores an empty value", "[s]\nk=\n", "[s]\nk=\n\n"},
      {"header followed by a header", "[a]\n[b]\nk=v\n", "[b]\nk=v\n\n"},
      {"header alone at the end", "[a]\n", ""},
      {"last header without line end", "[a]\nk=v\n[bb]", "[a]\nk=v\n\n"},
      {"keys differ by case", "[s]\nK=1\nk=2\n", "[s]\nk=2\nK=1\n\n"},
      {"later value replaces", "[s]\nk=1\nk=2\n", "[s]\nk=2\n\n"},
      {"empty header name keeps the section", "[s]\n[]]\nk=v\n", "[s]\nk=v\n\n"},
      {"header name ends at the first ]", "[a]b]\nk=v\n", "[a]\nk=v\n\n"},
      {"CR LF line ends", "[s]\r\nk=v\r\n", "[s]\nk=v\n\n"},
      {"a lone CR stays", "[s]\nk=v\rw\n", "[s]\nk=v\rw\n\n"},
      {"text after NUL is dropped", std::string("[s]\nk=v\0junk\n", 13), "[s]\nk=v\n\n"},
      {"line without = or header", "[s]\nhello\n", "[s]\n\n"},
  };
  // A header only sets the name, and the section comes into being with the next line that is no
  // header. That is why "[a]" alone writes nothing, while a line without "=" still leaves an empty
  // section. Entries before any header go to a section with an empty name, written as "[]".
  for (const Case& c : cases) EXPECT_EQ(Normalised(c.file), c.written) << c.what;
}

TEST(SettingsDocument, ReadsLongLinesInPiecesOf1499) {
  // The value ends with the first piece; the rest of the line is a line
  // without "=" and stores nothing.
  SettingsDocument document;
  // The line is 2002 characters long. The first piece of 1499 holds "k=" and 1497 of the x's, and
  // the other 503 form the second piece. The line after it is read as usual.
  document.Parse("[s]\nk=" + std::string(2000, 'x') + "\nj=1\n", 0);
  ASSERT_NE(document.Find("s", "k"), nullptr);
  EXPECT_EQ(*document.Find("s", "k"), std::string(1497, 'x'));
  EXPECT_EQ(*document.Find("s", "j"), "1");

  // A piece that starts with "=" after a long key stores nothing.
  SettingsDocument longKey;
  // The key fills the first piece exactly, so "=v" starts the second one and has no key. What
  // remains is the unnamed section without entries.
  longKey.Parse(std::string(1499, 'a') + "=v\n", 0);
  EXPECT_EQ(longKey.Serialize(0), "[]\n\n");

  // A 1 MB line without any line end does not take quadratic time or overrun.
  SettingsDocument huge;
  huge.Parse(std::string(1 << 20, '='), 0);
  EXPECT_EQ(huge.Serialize(0), "[]\n\n");
}

TEST(SettingsDocument, SurvivesBinaryJunk) {
  std::string junk;
  // The factor is odd, so the low byte runs through all 256 values, among them NUL, brackets, "="
  // and line ends, before it repeats.
  for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 7919) % 256);
  SettingsDocument document;
  document.Parse(junk, 0);
  const std::string written = document.Serialize(0);
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written.find('\0'), std::string::npos);
}

// Each byte becomes three decimal digits after a mask is applied. The mask at position p is the
// key shifted left by p + 1, low 8 bits only: with key 1, 'A' is 65 ^ 2 = 67, written "067".
TEST(Scramble, MasksTheFirstSevenBytesAndByte255) {
  EXPECT_EQ(ScrambleText("AB", 1), "067070");  // 'A' ^ 2, 'B' ^ 4
  const std::string plain(300, 'a');          // 'a' = 97
  const std::string digits = ScrambleText(plain, 0x5A);
  ASSERT_EQ(digits.size(), 900u);
  // For key 0x5A: shifted by one it is 0xB4, by two 0x168 and so 0x68, and so on until no bits are
  // left in the low byte.
  const uint8_t masks[7] = {0xB4, 0x68, 0xD0, 0xA0, 0x40, 0x80, 0x00};
  for (int p = 0; p < 7; ++p) EXPECT_EQ(std::stoi(digits.substr(p * 3, 3)), 97 ^ masks[p]) << p;
  for (int p = 7; p < 255; ++p) ASSERT_EQ(digits.substr(p * 3, 3), "097") << p;
  // Position 255 uses the key unshifted: 97 ^ 90 is 59.
  EXPECT_EQ(std::stoi(digits.substr(255 * 3, 3)), 97 ^ 0x5A);
  EXPECT_EQ(digits.substr(256 * 3, 3), std::to_string(97 ^ 0xB4));  // the pattern repeats
  EXPECT_EQ(ScrambleText("abc", 0x80), "097098099");                 // 2k has no low bits
  EXPECT_EQ(UnscrambleText(digits, 0x5A), plain);
}

TEST(Scramble, DecodingFailsOnPartialGroups) {
  EXPECT_EQ(UnscrambleText("", 9), "");
  // Four digits are one group and a part of another, so there is no result at all rather than a
  // shortened text.
  EXPECT_FALSE(UnscrambleText("0970", 9));
  EXPECT_EQ(UnscrambleText(" 97", 0), "a");        // each group read as a leading integer
  EXPECT_EQ(UnscrambleText("-01", 0), "\xff");     // low 8 bits of -1
  EXPECT_EQ(UnscrambleText("353", 0), "a");        // 353 & 255 = 97
}

TEST(Scramble, DocumentItemsThatDoNotDecodeBecomeDashes) {
  const uint8_t key = 7;
  const std::string section = ScrambleText("sec", key);
  const std::string good = ScrambleText("k", key) + "=" + ScrambleText("v", key);
  SettingsDocument document;
  // "ab", "cd" and "xy" are two characters long and cannot be groups of three. Key, value and
  // section name each become "-" on their own, and the entry that follows under the bad header is
  // still read.
  document.Parse("[" + section + "]\n" + good + "\nab=cd\n[xy]\n" + good + "\n", key);
  EXPECT_EQ(*document.Find("sec", "k"), "v");
  EXPECT_EQ(*document.Find("sec", "-"), "-");
  EXPECT_EQ(*document.Find("-", "k"), "v");
  // Written scrambled, read back plain: the digits themselves.
  SettingsDocument plain;
  plain.Parse(document.Serialize(key), 0);
  EXPECT_EQ(*plain.Find(section, ScrambleText("k", key)), ScrambleText("v", key));
}

class SettingsFileTest : public ::testing::Test {
 protected:
  // Log lines are collected so that tests can check them. The sink holds a pointer to this
  // fixture, so TearDown has to remove it before the fixture goes away.
  void SetUp() override {
    game = std::make_unique<GameFiles>(dir.Path());
    SetLogSink({[this](const std::string& text) { log.push_back(text); }, {}});
  }
  void TearDown() override { SetLogSink({}); }
  // Declared first and so destroyed last: the directory is still there while the other members go.
  TempDir dir;
  std::unique_ptr<GameFiles> game;
  std::vector<std::string> log;
};

TEST_F(SettingsFileTest, TypedReadsAndTheirCapacities) {
  // Numbers are read from the front of the value: "12abc" gives 12 and "abc" gives 0, not the
  // default. Values beyond 32 bits stop at the nearest limit. The default serves only for a key
  // that is absent.
  dir.Write("t.ini", "[s]\nn1=12abc\nn2=abc\nn3= -7\nn4=99999999999\nn5=-99999999999\nb1=1\nb0=0\nby=yes\n"
                     "long=" + std::string(700, 'v') + "\n");
  SettingsFile file("t.ini", game.get());
  file.Open();
  EXPECT_EQ(file.ReadNumber("s", "n1", 5), 12);
  EXPECT_EQ(file.ReadNumber("s", "n2", 5), 0);
  EXPECT_EQ(file.ReadNumber("s", "n3", 5), -7);
  EXPECT_EQ(file.ReadNumber("s", "n4", 5), INT32_MAX);
  EXPECT_EQ(file.ReadNumber("s", "n5", 5), INT32_MIN);
  EXPECT_EQ(file.ReadNumber("s", "absent", -42), -42);
  EXPECT_TRUE(file.ReadBool("s", "b1", false));
  EXPECT_FALSE(file.ReadBool("s", "b0", true));
  // "yes" is neither 1 nor 0, so the caller's default comes back, whichever it is.
  EXPECT_TRUE(file.ReadBool("s", "by", true));
  EXPECT_FALSE(file.ReadBool("s", "by", false));
  EXPECT_TRUE(file.ReadBool("s", "absent", true));
  // Strings are cut to 512 characters. The same limit applies to a default, as the next line
  // shows.
  EXPECT_EQ(file.ReadString("s", "long", std::nullopt), std::string(512, 'v'));
  EXPECT_EQ(file.ReadString("s", "absent", std::string(600, 'd')), std::string(512, 'd'));
  EXPECT_EQ(file.ReadString("S", "n1", std::nullopt), "");  // sections differ by case
}

TEST_F(SettingsFileTest, HeldDocumentIsWrittenOnceAtClose) {
  dir.Write("h.ini", "[s]\nk=old\n");
  {
    SettingsFile file("h.ini", game.get());
    file.Open();
    file.WriteString("s", "k", "new");
    file.WriteNumber("t", "n", -3);
    EXPECT_EQ(dir.Read("h.ini"), "[s]\nk=old\n");  // nothing on disk yet
  }  // deleting a held document closes it
  // Section t is new and goes to the front, while k keeps its place because only its value
  // changed.
  EXPECT_EQ(dir.Read("h.ini"), "[t]\nn=-3\n\n[s]\nk=new\n\n");
}

// Without Open nothing is kept between calls. A change made to the file from outside is seen by
// the next read, and the next write builds on it.
TEST_F(SettingsFileTest, UnheldDocumentReadsAndWritesTheFileEachTime) {
  SettingsFile file("u.ini", game.get());
  file.WriteString("s", "k", "1");
  EXPECT_EQ(dir.Read("u.ini"), "[s]\nk=1\n\n");
  dir.Write("u.ini", "[s]\nk=2\n");
  EXPECT_EQ(file.ReadString("s", "k", std::nullopt), "2");
  file.WriteNumber("s", "m", 5);
  EXPECT_EQ(dir.Read("u.ini"), "[s]\nm=5\nk=2\n\n");
}

TEST_F(SettingsFileTest, ScrambledFileReadsBackOnlyWithItsKey) {
  {
    SettingsFile file("x.ini", game.get());
    // 0x1FF is 511, and its low 8 bits are 255. The second object below sets 255 directly and must
    // read the same file.
    file.SetScrambleKey(0x1FF);  // low 8 bits: 255
    file.Open();
    file.WriteString("save", "level", "12");
    file.Close();
  }
  const std::string written = dir.Read("x.ini");
  EXPECT_EQ(written.find("save"), std::string::npos);
  SettingsFile again("x.ini", game.get());
  again.SetScrambleKey(255);
  again.Open();
  EXPECT_EQ(again.ReadNumber("save", "level", 0), 12);
  again.Close();
  EXPECT_EQ(dir.Read("x.ini"), written);
}

TEST_F(SettingsFileTest, LongPathsAreRefusedWithoutTouchingAnyFile) {
  const std::string dirPart = dir.Path() + "/";
  // Fills the name so that the whole path has exactly the greatest length allowed. One more
  // character has to be refused. This needs a temporary directory whose path is shorter than the
  // limit.
  const std::string fits = std::string(SettingsFile::kMaxPathLength - dirPart.size(), 'f');
  SettingsFile ok(dirPart + fits, nullptr);
  EXPECT_TRUE(ok.PathAccepted());
  SettingsFile tooLong(dirPart + fits + "g", nullptr);
  EXPECT_FALSE(tooLong.PathAccepted());
  // The refused path does not stop the object from working: the document is held in memory and
  // reads back, and only the write at Close fails, with a line in the log.
  tooLong.Open();
  tooLong.WriteString("s", "k", "v");
  EXPECT_EQ(tooLong.ReadString("s", "k", std::nullopt), "v");  // kept in memory while held
  tooLong.Close();
  EXPECT_FALSE(dir.Exists(fits + "g"));
  EXPECT_EQ(log.back(), "CANNOT WRITE SETTINGS FILE " + dirPart + fits + "g");
}

TEST_F(SettingsFileTest, FailedWriteKeepsWhatIsThereAndIsLogged) {
  // A directory with something in it stands where the file should go, so the write cannot replace
  // it.
  std::filesystem::create_directory(dir.File("busy.ini"));
  dir.Write("busy.ini/inside", "x");
  SettingsFile file("busy.ini", game.get());
  file.Open();
  file.WriteString("s", "k", "v");
  file.Close();
  EXPECT_EQ(dir.Read("busy.ini/inside"), "x");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "CANNOT WRITE SETTINGS FILE " + dir.File("busy.ini"));
  // Counts the entries of the directory. Only busy.ini itself may be there, so a leftover of the
  // failed write would make it 2.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);  // no temporary file left behind
}

// The player's own settings file: its one option, kept between runs.
TEST(PlayerSettings, TheScreenshotScaleIsKeptAndAnythingElseMeansOne) {
  TempDir dir;
  PlayerSettings settings;
  settings.Load(dir.File("missing.ini"));
  EXPECT_FALSE(settings.screenshotsAtWindowScale);
  settings.screenshotsAtWindowScale = true;
  // The directories config and zub do not exist yet, so Save has to create them on the way.
  ASSERT_TRUE(settings.Save(dir.File("config/zub/settings.ini")));
  PlayerSettings loaded;
  loaded.Load(dir.File("config/zub/settings.ini"));
  EXPECT_TRUE(loaded.screenshotsAtWindowScale);
  // Another value, another case of the right word, and the right line outside its section all
  // leave the option off.
  for (const char* text : {"[screenshots]\nscale=2\n", "[screenshots]\nscale=Window\n", "scale=window\n"}) {
    PlayerSettings parsed;
    parsed.Parse(text);
    EXPECT_FALSE(parsed.screenshotsAtWindowScale) << text;
  }
}

}  // namespace
}  // namespace zub
