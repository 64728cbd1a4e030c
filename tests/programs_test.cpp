// The programs as users run them: zub-headless, zubpack and zub.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>

#include "graphics/simd_level.h"
#include "lib/registry.h"
#include "support/process.h"
#include "support/game_runner.h"

namespace zub {
namespace {

using testing::Member;
using testing::TempDir;

// The tests tell exit codes apart: 0 is success, 2 is a command line or an events file the program
// will not take, and 1 is a job that was understood but failed.
struct Result {
  int code;
  std::string output;  // stdout and stderr
};

// The command string goes through a shell, so tests can put `env` in front or redirect a stream in
// it. It also means that a path with characters special to the shell has to go through Quote().
// The output of both streams comes back as one string, so a test that cares about the stream must
// send the other one to /dev/null.
Result Shell(const std::string& command) {
  const testing::ProcessResult r = testing::RunCommand(command);
  return {r.code, r.Output()};
}

std::string Quote(const std::string& text) { return testing::ShellQuote(text); }

TEST(Headless, BadUsageExitsWithTwo) {
  TempDir dir;
  // This event has no value after its name, unlike the "2 key_down 32" of the log test below, and
  // so the file must be refused.
  dir.Write("bad.events", "1 key_down\n");
  for (const std::string& args : std::vector<std::string>{"", std::string("--frames x ") + dir.Path(),
                                  std::string("--size 10 ") + dir.Path(), std::string("--bogus ") + dir.Path(),
                                  "--events " + dir.File("bad.events") + " " + dir.Path(),
                                  "--events " + dir.File("missing") + " " + dir.Path(), "a b"}) {
    const Result r = Shell(std::string(ZUB_HEADLESS_PATH) + " " + args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
    // Exactly one line break means a single finished line. A usage text printed after the reason
    // would fail this check.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line says why\n" << args << "\n" << r.output;
  }
}

TEST(Headless, WritesTheLogAndTheFrames) {
  TempDir dir;
  // Two layers of escapes apply here. The C++ literal gives the script 'a\\b\nc', which the script
  // reads as a, one backslash, b, a line break, c. The log must show that on one line, with the
  // backslash doubled and the break written as \n. Level 0 keeps error() from putting the script
  // position in front of the message.
  dir.WriteArchive({Member("main.zub", "function onmainloop() error('a\\\\b\\nc', 0) end")});
  // A comment and an empty line come before the event, so the run succeeds only if the reader
  // skips both.
  dir.Write("events", "# comment\n\n2 key_down 32\n");
  const std::string frames = dir.File("frames");
  ASSERT_EQ(Shell("mkdir " + Quote(frames)).code, 0);
  const Result r = Shell(std::string(ZUB_HEADLESS_PATH) + " --frames 3 --events " + dir.File("events") + " --log " +
                       dir.File("log") + " --screenshot " + dir.File("shot.png") + " --dump-frames " + frames +
                       " --size 100x50 " + dir.Path());
  // The script raises an error in its loop function, and still the run has to end with 0: the
  // error is reported in the log and not through the exit code. The checks below read files of
  // this run, hence ASSERT.
  ASSERT_EQ(r.code, 0) << r.output;
  const std::string log = dir.Read("log");
  EXPECT_NE(log.find("SYS FIXING FPS: 60\n"), std::string::npos) << log;
  EXPECT_NE(log.find("HOST 2 INF||MAIN SCRIPT LOADED!\n"), std::string::npos);
  EXPECT_NE(log.find("SYS ONGAMELOOP ERROR a\\\\b\\nc\n"), std::string::npos) << "escaped line breaks and backslashes";
  const std::string png = dir.Read("shot.png");
  // The checks below index up to byte 23, so a shorter file has to end the test here.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height sit big-endian at bytes 16 and 20 of a PNG.
  EXPECT_EQ(static_cast<unsigned char>(png[19]), 100);
  // Each size is four bytes long, but 50 and 100 fit in one, so looking at the last byte, 19 for
  // the width and 23 for the height, is enough.
  EXPECT_EQ(static_cast<unsigned char>(png[23]), 50);
  for (const char* name : {"frame-00001.png", "frame-00002.png", "frame-00003.png"})
    EXPECT_TRUE(dir.Exists(std::string("frames/") + name)) << name;
  // Frames are numbered from 1, so --frames 3 ends with 00003.
  EXPECT_FALSE(dir.Exists("frames/frame-00004.png"));
}

// Every instruction-set level draws the same frame; a ZUB_SIMD value that
// names no level is reported and the best level is used.
TEST(Headless, EverySimdLevelDrawsTheSameFrame) {
  // The script leaves out every pixel where x + y is a multiple of 4, so the image has holes. It
  // draws it turned, stretched and plain, with blending at 100 and at 255. Its width of 21 is no
  // multiple of 4, 8 or 16, so its rows do not divide into whole vectors of such sizes.
  TempDir dir;
  dir.WriteArchive({Member("main.zub",
                           "local img = createimage(21, 13)\n"
                           "for y = 0, 12 do for x = 0, 20 do\n"
                           "  if (x + y) % 4 ~= 0 then imagecolor(img, x, y, x * 12, y * 19, (x * y) % 256) end\n"
                           "end end\n"
                           "function onmainloop()\n"
                           "  blending(100); fillrect(3, 5, 90, 40, 200, 30, 90)\n"
                           "  for i = 0, 40 do drawrotateimage(img, 10 + i * 2, 20 + i, i * 9) end\n"
                           "  drawstretchimage(img, 0, 0, 21, 13, -5, 30, 70, 49)\n"
                           "  blending(255); drawimage(img, 60, 3)\n"
                           "end\n")});
  std::string first;
  for (const char* level : {"scalar", "sse2", "avx2", "avx512", "fast"}) {
    const std::string shot = dir.File(std::string(level) + ".png");
    const Result r = Shell(std::string("env ZUB_SIMD=") + level + " " + ZUB_HEADLESS_PATH + " --frames 2 --size 100x50 " +
                           "--log " + dir.File("log") + " --screenshot " + shot + " " + dir.Path());
    ASSERT_EQ(r.code, 0) << level << "\n" << r.output;
    // A script that failed would leave the same picture at every level, and the comparison below
    // would pass without having tested the drawing.
    EXPECT_EQ(dir.Read("log").find("ERROR"), std::string::npos) << dir.Read("log");
    // ParseSimdLevel gives nothing for "fast", and a real level may be beyond this CPU. Both must
    // be reported. On a CPU that ends at avx2, for example, avx512 and fast give a message while
    // scalar, sse2 and avx2 stay silent.
    const std::optional<SimdLevel> asked = ParseSimdLevel(level);
    if (!asked || *asked > CpuSimdLevel())
      EXPECT_NE(r.output.find(std::string("zub: ZUB_SIMD=") + level), std::string::npos) << r.output;
    else
      EXPECT_EQ(r.output.find("ZUB_SIMD"), std::string::npos) << r.output;
    const std::string png = dir.Read(std::string(level) + ".png");
    // The scalar run comes first and becomes the reference for the others. Whole PNG files are
    // compared, so the encoder must give the same bytes for the same pixels too.
    if (first.empty()) first = png;
    EXPECT_EQ(png, first) << level;
  }
}

TEST(Zubpack, PacksListsAndExtracts) {
  TempDir dir;
  ASSERT_EQ(Shell("mkdir " + Quote(dir.File("src"))).code, 0);
  // The capitals matter: the listing and the extracted file below must have the name as main.zub.
  dir.Write("src/Main.ZUB", "function onmainloop() end");
  dir.Write("src/level.txt", std::string(2000, 'x'));
  const std::string pack = std::string(ZUB_PACK_PATH);
  Result r = Shell(pack + " pack " + dir.File("src") + " -o " + dir.File("zub.dat"));
  ASSERT_EQ(r.code, 0) << r.output;
  r = Shell(pack + " list " + dir.File("zub.dat"));
  EXPECT_NE(r.output.find("main.zub"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("lzo1x"), std::string::npos) << "the repetitive text is packed";
  r = Shell(pack + " extract " + dir.File("zub.dat") + " -o " + dir.File("out"));
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(dir.Read("out/main.zub"), "function onmainloop() end");
  EXPECT_EQ(dir.Read("out/level.txt"), std::string(2000, 'x'));

  // One character more than a member name may have. The message must give the limit of 31, and no
  // archive may be left behind.
  dir.Write("src/" + std::string(32, 'n'), "x");
  r = Shell(pack + " pack " + dir.File("src") + " -o " + dir.File("zub2.dat"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("31"), std::string::npos) << r.output;
  EXPECT_FALSE(dir.Exists("zub2.dat"));
  // A file that is no archive is a failed job and gives 1, while leaving out the command
  // altogether is wrong usage and gives 2.
  EXPECT_EQ(Shell(pack + " list " + dir.File("src/level.txt")).code, 1);
  EXPECT_EQ(Shell(pack).code, 2);
}

// A folder that holds `files` (name -> content); names ending in '/' are
// made as subdirectories.
void MakeFolder(const TempDir& dir, const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files) {
  // ASSERT macros return without a value, so this helper has to be void. A failure here ends only
  // the helper, and the calling test goes on.
  ASSERT_EQ(Shell("mkdir -p " + Quote(dir.File(folder))).code, 0);
  for (const auto& [name, content] : files) {
    // Names must not be empty, since back() needs a last character. The content given for a
    // subdirectory is ignored.
    if (name.back() == '/')
      ASSERT_EQ(Shell("mkdir -p " + Quote(dir.File(folder + "/" + name))).code, 0);
    else
      dir.Write(folder + "/" + name, content);
  }
}

const std::string kPack = ZUB_PACK_PATH;

TEST(Zubpack, RefusesAFolderWithoutMainScriptUnlessAskedTo) {
  TempDir dir;
  MakeFolder(dir, "assets", {{"level.txt", "x"}});
  Result r = Shell(kPack + " pack " + dir.File("assets") + " -o " + dir.File("zub.dat"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("no main.zub"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--no-main"), std::string::npos) << r.output;
  EXPECT_FALSE(dir.Exists("zub.dat"));
  r = Shell(kPack + " pack " + dir.File("assets") + " -o " + dir.File("zub.dat") + " --no-main");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(dir.Exists("zub.dat"));
  // A main script in any case of letters counts: it is stored as main.zub.
  dir.Write("assets/MAIN.Zub", "x");
  // The archive of the --no-main run is still there, so success here also needs pack to accept an
  // existing output file.
  EXPECT_EQ(Shell(kPack + " pack " + dir.File("assets") + " -o " + dir.File("zub.dat")).code, 0);
}

TEST(Zubpack, SkipsWhatThePlayerWritesWithOneLineEach) {
  TempDir dir;
  // Here the second string is a phrase the skip message must contain, while in `files` below it is
  // the file's content. ZUB.INI and Save.ZubFF show that capitals make no difference to what is
  // skipped.
  const std::vector<std::pair<std::string, std::string>> skipped = {
      {"zub.dat", "archive itself"},           {"ZUB.INI", "startup settings"},
      {"demo.zubff", "the game writes"},       {"Save.ZubFF", "the game writes"},
      {"screenshot-0001.png", "screenshot"},   {"arm_textkit.so", "plug-in"},
      {"levels/", "subdirectory"}};
  std::vector<std::pair<std::string, std::string>> files = {{"main.zub", "x"}, {"screenshot.png", "not a png"}};
  // Every file gets the same content "x", so the packer can tell them apart by name only.
  for (const auto& [name, why] : skipped) files.push_back({name, "x"});
  // Kept out of `skipped` because that list demands a message for each entry, and a hidden file
  // must not get one.
  files.push_back({".hidden", "x"});
  MakeFolder(dir, "game", files);
  dir.Write("game/screenshot.png", std::string("junk"));
  // screenshot.png is no screenshot of the player: it is packed, and being
  // no picture it fails the pack, naming the file.
  Result r = Shell(kPack + " pack " + dir.File("game") + " -o " + dir.File("out.dat"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("screenshot.png:"), std::string::npos) << r.output;
  ASSERT_EQ(Shell("rm " + Quote(dir.File("game/screenshot.png"))).code, 0);

  r = Shell(kPack + " pack " + dir.File("game") + " -o " + dir.File("out.dat"));
  ASSERT_EQ(r.code, 0) << r.output;
  for (const auto& [name, why] : skipped) {
    // A subdirectory is reported with its slash, as in "skipping levels/", and a file with a colon
    // after it, as in "skipping zub.dat:".
    const std::string shown = name.back() == '/' ? name : name + ":";
    const size_t at = r.output.find("skipping " + shown);
    ASSERT_NE(at, std::string::npos) << name << "\n" << r.output;
    // Cut down to this one line, so that a reason given for another file cannot satisfy the check.
    // Without a line break the count is huge and substr() takes the rest.
    const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
    EXPECT_NE(line.find(why), std::string::npos) << line;
  }
  EXPECT_EQ(r.output.find(".hidden"), std::string::npos) << "hidden entries are left out without a word";
  EXPECT_NE(r.output.find("packed 1 members"), std::string::npos) << r.output;
}

TEST(Zubpack, TheSameFolderAlwaysGivesTheSameBytesInMemberOrder) {
  TempDir dir;
  MakeFolder(dir, "one", {{"b.txt", "b"}, {"Main.zub", "m"}, {"a.TXT", "a"}});
  // The same three files are made in the opposite order and a little later, so neither the order
  // of creation nor the time may show in the archive.
  MakeFolder(dir, "two", {{"a.TXT", "a"}, {"Main.zub", "m"}, {"b.txt", "b"}});
  ASSERT_EQ(Shell(kPack + " pack " + dir.File("one") + " -o " + dir.File("one.dat")).code, 0);
  ASSERT_EQ(Shell(kPack + " pack " + dir.File("two") + " -o " + dir.File("two.dat")).code, 0);
  EXPECT_EQ(dir.Read("one.dat"), dir.Read("two.dat"));
  const Result r = Shell(kPack + " list " + dir.File("one.dat"));
  const size_t a = r.output.find("a.txt"), b = r.output.find("b.txt"), m = r.output.find("main.zub");
  // Checking m alone is enough: if a.txt or b.txt were not found, its position would be npos, the
  // largest value, and one of the comparisons below would fail.
  ASSERT_NE(m, std::string::npos) << r.output;
  EXPECT_LT(a, b);
  EXPECT_LT(b, m);
}

TEST(Zubpack, ATruncatedArchiveFailsWithTheRecordNumberAndWritesNothing) {
  TempDir dir;
  dir.WriteArchive({Member("a.txt", "aaaa", PackMember::kStored), Member("b.txt", std::string(100, 'b'), PackMember::kStored),
                    Member("main.zub", "m", PackMember::kStored)});
  const std::string whole = dir.Read("zub.dat");
  // The members are stored unpacked, so offsets can be worked out: 12 bytes before the first
  // record, 48 before its content and 4 of content make 64.
  const size_t second = 12 + 48 + 4;  // record 2 starts here
  struct Cut {
    size_t length;
    std::string says;
  };
  // The cuts fall at 84, before the content of record 2 begins, at 162, after half of its 100
  // bytes, at 212, exactly where record 3 should begin, and at 7, inside the first 12 bytes. At
  // 212 no record is broken, so only the missing third one gives the damage away.
  for (const Cut& cut : {Cut{second + 20, "record 2"}, Cut{second + 48 + 50, "record 2"},
                         Cut{second + 48 + 100, "before record 3"}, Cut{7, "not a game archive"}}) {
    dir.Write("cut.dat", whole.substr(0, cut.length));
    for (const std::string command : {" list ", " extract "}) {
      std::string line = kPack + command + dir.File("cut.dat");
      if (command == std::string(" extract ")) line += " -o " + dir.File("out");
      const Result r = Shell(line);
      EXPECT_EQ(r.code, 1) << cut.length << command;
      EXPECT_NE(r.output.find(cut.says), std::string::npos) << cut.length << command << r.output;
      EXPECT_EQ(r.output.find("a.txt  "), std::string::npos) << "nothing is listed of a damaged archive";
      // Record 1 is whole in three of the four cuts, so extract has to go through the entire
      // archive before it creates its folder.
      EXPECT_FALSE(dir.Exists("out")) << "nothing is extracted of a damaged archive";
    }
  }
}

TEST(Zubpack, ExtractChecksEveryNameBeforeWritingAnything) {
  TempDir dir;
  for (const std::string bad : {"../evil", "..", "sub/x"}) {
    // The acceptable name comes first, so an extractor that checked and wrote one member at a time
    // would already have made out/good.txt.
    dir.WriteArchive({Member("good.txt", "g"), Member(bad, "e")});
    const Result r = Shell(kPack + " extract " + dir.File("zub.dat") + " -o " + dir.File("out"));
    EXPECT_EQ(r.code, 1) << bad;
    EXPECT_NE(r.output.find("refusing member name \"" + bad + "\""), std::string::npos) << r.output;
    EXPECT_FALSE(dir.Exists("out")) << bad;
    // This is where "../evil" would land when taken relative to out.
    EXPECT_FALSE(dir.Exists("evil"));
  }
}

TEST(Zubpack, EveryFailureToWriteSaysWhy) {
  TempDir dir;
  MakeFolder(dir, "game", {{"main.zub", "m"}});
  // A plain file, used below as if it were a folder, which makes the system report "Not a
  // directory" and not a missing path.
  dir.Write("file", std::string("x"));
  Result r = Shell(kPack + " pack " + dir.File("game") + " -o " + dir.File("missing/zub.dat"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("missing/zub.dat: No such file or directory"), std::string::npos) << r.output;
  ASSERT_EQ(Shell(kPack + " pack " + dir.File("game") + " -o " + dir.File("zub.dat")).code, 0);
  r = Shell(kPack + " extract " + dir.File("zub.dat") + " -o " + dir.File("file/out"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("Not a directory"), std::string::npos) << r.output;
  r = Shell(kPack + " pack " + dir.File("nothere") + " -o " + dir.File("zub.dat"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("No such file or directory"), std::string::npos) << r.output;
}

TEST(Programs, HelpGoesToStdoutAndVersionIsKnown) {
  for (const std::string& program : {std::string(ZUB_PACK_PATH), std::string(ZUB_HEADLESS_PATH), std::string(ZUB_PLAYER_PATH)}) {
    // With stderr thrown away, only text on stdout can satisfy the check.
    Result r = Shell(program + " --help 2>/dev/null");
    EXPECT_EQ(r.code, 0) << program;
    EXPECT_NE(r.output.find("usage"), std::string::npos) << program << ": help on stdout";
    r = Shell(program + " --version 2>/dev/null");
    EXPECT_EQ(r.code, 0) << program;
    EXPECT_NE(r.output.find("ZUB 0.2462"), std::string::npos) << program << r.output;
  }
  EXPECT_EQ(Shell(kPack + " pack").code, 2);
  EXPECT_EQ(Shell(kPack + " --bogus").code, 2);
}

TEST(Player, WithoutADisplayItSaysSoAndFails) {
  // Both display variables are removed and SDL is held to its x11 driver, so it cannot fall back
  // on one that needs no display. The game folder does not exist either, yet the message must be
  // about the window.
  const Result r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + std::string(ZUB_PLAYER_PATH) + " /nonexistent");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.output.find("Window creation failed"), std::string::npos) << r.output;
}

// The script authors' reference: every registered function, in order, with
// its arguments and its result.
TEST(Readme, ApiTableListsTheRegistryInOrderWithArgumentsAndResults) {
  std::ifstream in(std::string(ZUB_SOURCE_DIR) + "/README.md");
  std::string line;
  bool inTable = false;
  std::vector<std::string> names;
  while (std::getline(in, line)) {
    if (line.find("<!-- api:begin -->") != std::string::npos) {
      inTable = true;
    } else if (line.find("<!-- api:end -->") != std::string::npos) {
      inTable = false;
    } else if (inTable && line.rfind("| `", 0) == 0) {
      // The text between the backticks: a row starting "| `clock()` | " gives "clock()", and the
      // part before the parenthesis, "clock", is the name.
      const std::string form = line.substr(3, line.find('`', 3) - 3);
      const size_t open = form.find('(');
      names.push_back(form.substr(0, open));
      EXPECT_TRUE(open != std::string::npos && form.back() == ')') << "arguments in parentheses: " << line;
      const size_t result = line.find("` | ") + 4;
      // In an empty result cell the closing bar is found right at `result`, which fails the check;
      // any text in the cell moves it further right.
      EXPECT_GT(line.find(" | ", result), result) << "a result: " << line;
    }
  }
  std::vector<std::string> registered;
  for (const ScriptFunction& f : Registry()) registered.push_back(f.name);
  // Comparing whole lists catches a missing, extra, repeated or misplaced row alike.
  EXPECT_EQ(names, registered);
}

}  // namespace
}  // namespace zub

namespace zub {
namespace {

// A recording replayed: cut short by --frames it has not gone another way;
// a game that asks for none of the recorded values has.
TEST(Headless, OnlyAReplayThatDivergesWentAnotherWay) {
  struct Case {
    std::string script;
    // Empty or ending in a space, because it is put directly in front of --events.
    std::string frames;
    bool warned;
  };
  const Case cases[] = {
      {"function onmainloop() clock() end", "", false},
      {"function onmainloop() clock() end", "--frames 3 ", false},
      {"function onmainloop() end", "--frames 3 ", true},
      {"function onmainloop() end", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script + " " + c.frames);
    TempDir dir;
    dir.WriteArchive({testing::Member("main.zub", c.script)});
    // With --frames 3 the entry for 5 is never reached. That alone must not warn, whereas a script
    // that never calls clock() must, however long the run is.
    dir.Write("rec.txt", "0 files 0\n2 clock 100\n3 clock 116\n5 clock 200\n");
    const Result r = Shell(std::string(ZUB_HEADLESS_PATH) + " " + c.frames + "--events " + Quote(dir.File("rec.txt")) +
                           " " + Quote(dir.Path()));
    // Going another way is only a warning, and the exit code stays 0.
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("went another way") != std::string::npos, c.warned) << r.output;
  }
}

}  // namespace
}  // namespace zub
