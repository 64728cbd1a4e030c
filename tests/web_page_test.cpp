// What zubpack web writes beside the player for a phone: the on-screen
// controls and orientation from zub.ini, the web app manifest, and the
// icons made of the game's own picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/startup_settings.h"
#include "graphics/color.h"
#include "graphics/image_member.h"
#include "graphics/png_writer.h"
#include "platform/files.h"
#include "storage/pack_writer.h"
#include "platform/game_files.h"
#include "programs/web_page.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub {
namespace {

using testing::Member;
using testing::TempDir;

// Tests the making of a game's web page at two levels. Small inputs go straight to
// ReadPageSettings, GameJson, WebManifest and IconPixels, while Site runs the packer command on a
// temporary game folder. A run test writes the game first, then runs the command, then judges its
// exit code, its printed lines and the files it put in the output folder. ButtonNames turns the
// chosen buttons, held as pointers, into names, so that expected lists can be written as plain
// strings.
std::vector<std::string> ButtonNames(const TouchControls& controls) {
  std::vector<std::string> names;
  for (const TouchControls::Button* b : controls.buttons) names.emplace_back(b->name);
  return names;
}

// The cases form a table of zub.ini texts and the settings they must give. They cover a missing
// file, valid choices, bad values that are counted and replaced or dropped, and names whose case
// does not match.
TEST(WebPage, ZubIniChoosesTheControlsAndTheOrientation) {
  using Layout = TouchControls::Layout;
  struct Case {
    std::string ini;
    Layout layout;
    std::vector<std::string> buttons;
    bool vibrate;
    // Bad values are counted: `layout=left` with `buttons=fire1 jump` makes 2, one for the layout
    // and one for jump. A button named twice counts as no problem and is listed once.
    size_t problems;
    bool landscape;
  };
  // The list expected when the ini has no buttons key. An empty `buttons=` is a choice of its own
  // and gives no buttons.
  const std::vector<std::string> all{"fire1", "fire2", "fire3", "start"};
  const Case cases[] = {
      {"", Layout::kPadLeft, all, true, 0, false},
      {"[touch]\nlayout=none\n", Layout::kNone, all, true, 0, false},
      {"[touch]\nlayout=pad-right\nbuttons=start, fire1 fire1\nvibrate=0\n", Layout::kPadRight, {"start", "fire1"},
       false, 0, false},
      {"[touch]\nlayout=no-pad\nbuttons=\n", Layout::kNoPad, {}, true, 0, false},
      {"[touch]\nlayout=left\nbuttons=fire1 jump\n", Layout::kPadLeft, {"fire1"}, true, 2, false},
      // Section and key names are exact, as for every section of zub.ini.
      {"[Touch]\nlayout=none\n[touch]\nLayout=none\n", Layout::kPadLeft, all, true, 0, false},
      // The quarter turns are landscape; the half turn stays portrait.
      {"[startup]\norientation=2\n", Layout::kPadLeft, all, true, 0, true},
      {"[startup]\norientation=3\n", Layout::kPadLeft, all, true, 0, true},
      {"[startup]\norientation=1\n", Layout::kPadLeft, all, true, 0, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // An empty text writes no file at all, so the first case reads a folder without zub.ini. The
    // last check of the loop then also shows that reading did not create one.
    if (!c.ini.empty()) dir.Write("zub.ini", c.ini);
    // A new page for each case: a setting the ini leaves out must show its default, not what the
    // case before it chose.
    WebPage page;
    ReadPageSettings(dir.Path(), page);
    EXPECT_EQ(page.controls.layout, c.layout) << c.ini;
    EXPECT_EQ(ButtonNames(page.controls), c.buttons) << c.ini;
    EXPECT_EQ(page.controls.vibrate, c.vibrate) << c.ini;
    EXPECT_EQ(page.controls.problems.size(), c.problems) << c.ini;
    EXPECT_EQ(page.landscape, c.landscape) << c.ini;
    EXPECT_EQ(dir.Exists("zub.ini"), !c.ini.empty()) << "reading writes nothing back";
  }
}

// Every touch value here differs from its default: pad-right instead of pad-left, two buttons
// instead of four, no vibration. If the player's run between writing and reading lost the section,
// the page would fall back to the defaults and the checks would fail.
TEST(WebPage, TheStartupWriteBackKeepsTheTouchSection) {
  TempDir dir;
  dir.Write("zub.ini", "[startup]\nfps=30\n[touch]\nlayout=pad-right\nbuttons=fire2 start\nvibrate=0\n");
  testing::RunScript(dir, "function onmainloop() end", 2);
  const std::string written = dir.Read("zub.ini");
  EXPECT_NE(written.find("[touch]\n"), std::string::npos) << written;
  WebPage page;
  ReadPageSettings(dir.Path(), page);
  EXPECT_EQ(page.controls.layout, TouchControls::Layout::kPadRight) << written;
  EXPECT_EQ(ButtonNames(page.controls), (std::vector<std::string>{"fire2", "start"})) << written;
  EXPECT_FALSE(page.controls.vibrate) << written;
}

// The whole text of game.json is compared, so the order of the fields, the spaces and the final
// newline count too. The title has quotes in it to show that they are escaped, both here and in
// the manifest.
TEST(WebPage, GameJsonGivesTheDesktopsKeyCodes) {
  WebPage page;
  page.title = "A \"quoted\" game";
  page.files = {"zub.dat", "level.txt"};
  // The page holds pointers into the shared button table, not copies. Entries 0 and 3 are not
  // neighbours, so the expected text shows that the chosen buttons are written and not simply the
  // first two.
  page.controls.buttons = {&TouchControls::kButtons[0], &TouchControls::kButtons[3]};
  EXPECT_EQ(GameJson(page),
            "{\"title\": \"A \\\"quoted\\\" game\", \"files\": [\"zub.dat\", \"level.txt\"], \"orientation\": "
            "\"portrait\", \"controls\": {\"layout\": \"pad-left\", \"pad\": {\"up\": 38, \"down\": 40, \"left\": 37, "
            "\"right\": 39}, \"buttons\": [{\"name\": \"fire1\", \"label\": \"A\", \"code\": 32}, {\"name\": \"start\", "
            "\"label\": \"START\", \"code\": 13}], \"vibrate\": true}}\n");
  // The two buttons stay in the page on purpose: the empty list expected below must come from the
  // layout kNone, not from a page without buttons.
  page.controls.layout = TouchControls::Layout::kNone;
  page.landscape = true;
  const std::string none = GameJson(page);
  EXPECT_NE(none.find("\"orientation\": \"landscape\""), std::string::npos) << none;
  EXPECT_NE(none.find("\"pad\": null, \"buttons\": []"), std::string::npos) << "no controls but the menu: " << none;
  const std::string manifest = WebManifest(page);
  EXPECT_NE(manifest.find("\"orientation\": \"landscape\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"name\": \"A \\\"quoted\\\" game\""), std::string::npos) << manifest;
}

// A picture of rows of colours, `rows` giving each row's colour per column.
std::unique_ptr<Surface> Picture(const std::vector<std::vector<Color565>>& rows) {
  // The width is taken from the first row, so there must be at least one row and all rows must be
  // as long as the first.
  auto picture = Surface::Create(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) picture->Row(static_cast<int32_t>(y))[x] = rows[y][x];
  return picture;
}

TEST(WebPage, IconsTakeTheMiddleSquareWithSquarePixels) {
  // Colours of 5, 6 and 5 bits for red, green and blue. Each channel is either empty or full, so
  // it widens to exactly 0 or 255 and the expected bytes need no rounding for the colour format.
  constexpr Color565 kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF, kBlack = 0;
  struct Case {
    const char* what;
    std::vector<std::vector<Color565>> rows;
    int32_t size;
    // Three bytes a pixel, red, green, blue, row by row from the top. An icon of size 4 therefore
    // has 4 * 4 * 3 = 48 bytes.
    std::vector<uint8_t> rgb;
  };
  // The numbers behind the cases: the tall picture is 1 x 4, so its middle square is one of the
  // two green rows, whichever way the offset of 1.5 is rounded. Shrinking 4 x 4 to 2 x 2 makes
  // each icon pixel cover two black and two white ones, 510 / 4 = 127.5, rounded up to 128. From 2
  // columns to 3, an icon pixel is 2/3 of a source pixel wide, so the middle one takes 1/3 from
  // black and 1/3 from white and is again 128.
  const Case cases[] = {
      {"a whole multiple keeps every pixel a square of its own colour", {{kRed, kGreen}, {kBlue, kWhite}}, 4,
       {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0,
        0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255}},
      {"a tall picture gives its middle square", {{kRed}, {kGreen}, {kGreen}, {kBlue}}, 1, {0, 255, 0}},
      {"shrinking averages what each icon pixel covers",
       {{kBlack, kWhite, kBlack, kWhite}, {kWhite, kBlack, kWhite, kBlack}, {kBlack, kWhite, kBlack, kWhite},
        {kWhite, kBlack, kWhite, kBlack}},
       2, std::vector<uint8_t>(12, 128)},
      {"between whole multiples a border pixel blends its two neighbours", {{kBlack, kWhite}, {kBlack, kWhite}}, 3,
       {0, 0, 0, 128, 128, 128, 255, 255, 255, 0, 0, 0, 128, 128, 128, 255, 255, 255, 0, 0, 0, 128, 128, 128, 255, 255, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(IconPixels(*Picture(c.rows), c.size), c.rgb) << c.what;
}

// zubpack web as a person runs it on the game in `game`, with a stand-in
// player; the page goes to out/site.
struct Site {
  TempDir game, out;
  testing::ProcessResult Make() {
    for (const char* name : {"index.html", "sw.js", "zub.js", "zub.wasm"}) out.Write(name, "x");
    return testing::RunCommand(std::string(ZUB_PACK_PATH) + " web " + game.Path() + " -o " + out.File("site") +
                               " --player " + out.Path());
  }
  std::string Icon(int32_t size) const { return out.File("site/icon-" + std::to_string(size) + ".png"); }
};

// A game whose frames are red above and blue below, writing a save at once.
const char* kTwoColours =
    "local f = openfile('high', 'w') writefile(f, 'x') closefile(f)\n"
    "function onmainloop() fillrect(0, 0, 240, 160, 255, 0, 0) fillrect(0, 160, 240, 320, 0, 0, 255) end\n";

// An unreadable picture gives 1 for every position. Two positions then compare equal, which fails
// a check that they differ, and 1 is not the green that the icon test expects. The position must
// lie inside the picture.
Color565 PixelOf(const std::string& png, int x, int y) {
  int w = 0, h = 0;
  const std::vector<Color565> pixels = testing::ReadPng(png, w, h);
  return pixels.empty() ? 1 : pixels[static_cast<size_t>(y) * w + x];
}

// A full run with one bad setting: the unknown layout is reported, but the command still ends with
// 0 and the page gets the pad-left layout.
TEST(WebPage, ZubpackWebMakesAnInstallablePageWithTheGamesIcon) {
  Site site;
  site.game.Write("zub.ini", "[startup]\norientation=3\n[touch]\nlayout=sideways\n");
  site.game.WriteArchive({Member("main.zub", kTwoColours)});
  // Kept from before the run, to compare with the file afterwards.
  const std::string ini = site.game.Read("zub.ini");

  testing::ProcessResult r = site.Make();
  ASSERT_EQ(r.code, 0) << r.Output();
  EXPECT_NE(r.Output().find("zub.ini, section touch: layout=sideways is no layout"), std::string::npos) << r.Output();
  EXPECT_NE(r.Output().find("the app's icon: the game's frame 120"), std::string::npos) << r.Output();
  EXPECT_NE(site.out.Read("site/manifest.webmanifest").find("\"orientation\": \"landscape\""), std::string::npos);
  EXPECT_NE(site.out.Read("site/game.json").find("\"layout\": \"pad-left\""), std::string::npos);
  EXPECT_TRUE(site.out.Exists("site/sw.js"));
  // The frame is turned a quarter (the picture is 320 x 240): the game's
  // red top and blue bottom become its two sides, and the middle square
  // holds both.
  EXPECT_NE(PixelOf(site.Icon(192), 0, 96), PixelOf(site.Icon(192), 191, 96));
  // Both icon files must be readable pictures and square at the size their name gives.
  for (const int32_t size : {192, 512}) {
    int w = 0, h = 0;
    EXPECT_FALSE(testing::ReadPng(site.Icon(size), w, h).empty());
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
  }
  // Playing it for the frame left the game's folder as it was.
  EXPECT_EQ(site.game.Read("zub.ini"), ini);
  // The script opens `high` for writing as soon as it loads, so a run that saved into the game's
  // own folder would leave this file behind.
  EXPECT_FALSE(site.game.Exists("high.zubff"));
}

// Two runs on the same folders. In the first the frame would do as an icon, having two colours,
// but the member icon.img is taken before it. In the second there is no such member and the frame
// is one flat grey.
TEST(WebPage, AnIconMemberWinsAndAOneColourFrameGivesThePlayersIcon) {
  Site site;
  auto icon = Surface::Create(10, 10);
  // One colour all over, so scaling from 10 to 192 pixels mixes only equal pixels and the middle
  // of the icon must be exactly this green.
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) icon->Row(y)[x] = PackColor(0, 255, 0);
  const std::vector<uint8_t> member = EncodeImageMember(*icon);
  // The encoded picture is passed as a string built from a begin and an end, which keeps zero
  // bytes that a C string would stop at.
  site.game.WriteArchive({Member("main.zub", kTwoColours), Member("icon.img", std::string(member.begin(), member.end()))});
  testing::ProcessResult r = site.Make();
  ASSERT_EQ(r.code, 0) << r.Output();
  EXPECT_NE(r.Output().find("the app's icon: the game's icon.img"), std::string::npos) << r.Output();
  EXPECT_EQ(PixelOf(site.Icon(192), 100, 100), PackColor(0, 255, 0));

  // The archive is written anew without icon.img, so the member of the first run cannot be found
  // again. The rectangle covers the full 240 x 320 picture.
  site.game.WriteArchive({Member("main.zub", "function onmainloop() fillrect(0, 0, 240, 320, 9, 9, 9) end")});
  r = site.Make();
  ASSERT_EQ(r.code, 0) << r.Output();
  EXPECT_NE(r.Output().find("the app's icon: the player's own icon (the game has no icon.img, and its frame 120 is "
                            "of one colour)"),
            std::string::npos)
      << r.Output();
}

// A source folder given as `.`: packed as the player packs it (pictures as
// images, a name too long left out of it and named), the page titled by
// the folder's name, and beside zub.dat the files the game may open, as in
// folder play: not the scripts that went into it, nor the player's own files.
TEST(WebPage, ASourceFolderIsPackedAsThePlayerPlaysIt) {
  Site site;
  // The text is made a std::string first, as two character pointers cannot be added. The include
  // gives the folder a second script, which must be packed as well.
  site.game.Write("main.zub", std::string("include('util.zub')\n") + kTwoColours);
  site.game.Write("util.zub", "x = 1\n");
  site.game.Write("zub.ini", "[startup]\nfps=30\n");
  site.game.Write("level.txt", "ground");
  site.game.Write("high.zubff", "saved");
  site.game.Write("screenshot-0001.png", "a shot");
  site.game.Write("art/sketch.txt", "a subfolder's");
  site.game.Write("level-two-notes-for-later-use.txt", "too long a name");
  // A real picture of 2 x 2 pixels, 2 * 2 * 3 = 12 bytes, since packing has to decode it to store
  // it as hero.img.
  ASSERT_TRUE(WritePng(site.game.File("hero.png"), 2, 2, std::vector<uint8_t>(12, 200)));
  for (const char* name : {"index.html", "sw.js", "zub.js", "zub.wasm"}) site.out.Write(name, "x");

  // The command must run inside the game's folder for `.` to mean it, so a shell changes there
  // first. The inner ShellQuote protects the folder's path, the outer one makes the whole line a
  // single argument of sh -c. Site::Make does not fit here, as it passes the folder's full path.
  const testing::ProcessResult r = testing::RunCommand(
      "sh -c " + testing::ShellQuote("cd " + testing::ShellQuote(site.game.Path()) + " && " + ZUB_PACK_PATH +
                                     " web . -o " + site.out.File("site") + " --player " + site.out.Path()));
  ASSERT_EQ(r.code, 0) << r.Output();
  for (const char* line : {"left out ./level-two-notes-for-later-use.txt: its member name", "left out ./art/: a subfolder",
                           "left out main.zub: a script, packed into zub.dat", "left out util.zub: a script",
                           "left out high.zubff: a file the game saved", "left out screenshot-0001.png: a screenshot"})
    EXPECT_NE(r.Output().find(line), std::string::npos) << line << "\n" << r.Output();

  // The archive is checked before it is used: a failed read has no value to list.
  const auto archive = ReadWholeFile(site.out.File("site/zub.dat"));
  ASSERT_TRUE(archive) << r.Output();
  const auto listing = ListArchive(*archive, nullptr);
  ASSERT_TRUE(listing);
  std::vector<std::string> members;
  for (const PackListing& m : *listing) members.push_back(m.name);
  // The picture appears under its .img name, while zub.ini and the file with the long name are not
  // members. Both are still listed as files beside the archive in game.json below.
  EXPECT_EQ(members, (std::vector<std::string>{"hero.img", "level.txt", "main.zub", "util.zub"}));
  const std::string name = std::filesystem::path(site.game.Path()).filename().string();
  // rfind with position 0 can match at the very start and nowhere else, so this checks how the
  // text begins and leaves the fields after the file list open.
  EXPECT_EQ(site.out.Read("site/game.json").rfind("{\"title\": \"" + name +
                                                   "\", \"files\": [\"zub.dat\", \"hero.png\", "
                                                   "\"level-two-notes-for-later-use.txt\", \"level.txt\", \"zub.ini\"]",
                                                   0),
            0u)
      << site.out.Read("site/game.json");
  // The scripts reach the page inside zub.dat, so loose copies would be a second set. The save and
  // the screenshot belong to whoever played in the folder.
  for (const char* absent : {"main.zub", "util.zub", "high.zubff", "screenshot-0001.png"})
    EXPECT_FALSE(site.out.Exists(std::string("site/") + absent)) << absent;
  EXPECT_NE(r.Output().find("the app's icon: the game's frame 120"), std::string::npos) << r.Output();
}

}  // namespace
}  // namespace zub
