// A game author's folder played as it is, and the reload that ends the game
// and starts it again with the author's edits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "app/app.h"
#include "app/game_loader.h"
#include "backends/headless/offline_audio.h"
#include "base/log.h"
#include "graphics/image_import.h"
#include "graphics/png_writer.h"
#include "platform/files.h"
#include "platform/game_files.h"
#include "storage/folder_pack.h"
#include "storage/pack_writer.h"
#include "storage/game_source.h"
#include "support/audio_fixtures.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// A small picture file.
std::string PictureFile(const TempDir& dir, Color565 color) {
  auto surface = Surface::Create(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) surface->Row(y)[x] = color;
  const std::string path = dir.File("picture.tmp.png");
  EXPECT_TRUE(WritePng(path, *surface));
  const auto bytes = ReadWholeFile(path);
  fs::remove(path);
  return std::string(bytes->begin(), bytes->end());
}

// A file that cannot be read gives a text of its own, so a comparison fails with a readable
// message instead of touching an empty result.
std::string ReadText(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(unreadable)");
}

// Every file below `dir`, with its contents.
std::map<std::string, std::string> Tree(const std::string& dir) {
  // Keyed by the path relative to `dir` and kept sorted by the map, so two snapshots compare equal
  // whatever order the directory is walked in. Directories leave no entry: a new empty subfolder
  // would go unnoticed.
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file()) continue;
    const auto bytes = ReadWholeFile(it->path().string());
    files[fs::relative(it->path(), dir).string()] = std::string(bytes->begin(), bytes->end());
  }
  return files;
}

// Frame numbers start at 1, so `corner[9]` is frame 10. Log lines carry the sink they came
// through: "SYS text" or "HOST level text".
struct Played {
  std::vector<std::string> log, notices;
  std::vector<Color565> corner;  // pixel (0, 0) of each shown frame
};

// Plays the game of `dir` as the programs do (through its GameSource),
// calling `atFrame` after each shown frame.
Played Play(const std::string& dir, uint32_t frames, const std::string& events,
            const std::function<void(uint32_t, App&)>& atFrame = {}) {
  Played played;
  // The sinks go in before the loader runs, so what loading reports is collected too. They write
  // to the local `played` by reference and must be taken out before it goes out of scope.
  SetLogSink({[&](const std::string& text) { played.log.push_back("SYS " + text); },
              [&](int level, const std::string& text) {
                played.log.push_back("HOST " + std::to_string(level) + " " + text);
              }});
  SetNoticeSink([&](const std::string& text, bool) { played.notices.push_back(text); });
  GameLoader loader(dir);
  std::unique_ptr<GameContext> game = loader.Load();
  if (!game->Playable()) played.notices.push_back(game->Source().reason);
  HeadlessShell::Options options;
  options.frames = frames;
  std::string error;
  // One event a line, frame number first, as in "11 reload\n"; an empty text means no events. The
  // text must parse, since the result is dereferenced at once.
  options.events = *ParseEvents(events, &error);
  // The shell's options need the callback before there is an App to pass to it. The lambda holds
  // this pointer by reference and sees the App once it is set below; until then frames are
  // recorded without calling `atFrame`.
  App* running = nullptr;
  options.onPresent = [&](const Surface& frame, uint32_t number) {
    played.corner.push_back(frame.Row(0)[0]);
    if (atFrame && running) atFrame(number, *running);
  };
  HeadlessShell shell(std::move(options));
  {
    // The App refers to the shell and the loader, so both are declared outside this block and
    // outlive it. The block also ends the App while the sinks are still in place, so lines logged
    // during its teardown are collected.
    AppOptions app;
    app.game = std::move(game);
    app.loader = &loader;
    App player(shell, std::make_unique<OfflineAudioOutput>(), std::move(app));
    running = &player;
    player.Main();
  }
  SetLogSink({});
  SetNoticeSink({});
  return played;
}

// Compares whole lines, prefix included: "SYS LEVEL 6 ground" counts, a longer line that contains
// it does not.
int Count(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

bool AnyChannelPlaying(App& app) {
  SoundSystem& mixer = app.Sound();
  for (uint32_t i = 0; i < mixer.ChannelCount(); ++i)
    if (const MixerChannel* channel = mixer.GetChannel(static_cast<int>(i)); channel && !channel->Idle()) return true;
  return false;
}

// `openres` has to run before `getres`; the operands of `..` run from left to right, so the one
// line gives the size and then the text: "LEVEL 6 ground" for a six-byte file. The picture is
// drawn at (0, 0), the pixel that `Play` records.
const char* kPictureGame = R"(
slot = loadimage("pic")
addconsole("LEVEL " .. openres("level.txt") .. " " .. getres())
function onmainloop()
  drawimage(slot, 0, 0)
  print(10, 10, "HELLO " .. getnumiterations(), 255, 255, 0)
end
)";

TEST(FolderPlay, AFolderPlaysAsItsArchiveWould) {
  TempDir folder, packed;
  folder.Write("Main.ZUB", std::string(kPictureGame));
  folder.Write("Pic.PNG", PictureFile(folder, PackColor(0, 0, 255)));
  folder.Write("level.txt", std::string("ground"));
  folder.Write("zub.ini", std::string("[startup]\nbgcolor_1=40\n"));
  FolderPackOptions options;
  options.convert = ConvertPictureMember;
  std::string error;
  const auto pack = PackFolder(folder.Path(), options, &error);
  ASSERT_TRUE(pack) << error;
  packed.Write("zub.dat", pack->archive);
  packed.Write("zub.ini", folder.Read("zub.ini"));

  const Played fromFolder = Play(folder.Path(), 5, "");
  const Played fromArchive = Play(packed.Path(), 5, "");
  EXPECT_EQ(fromFolder.log, fromArchive.log);
  EXPECT_EQ(fromFolder.corner, fromArchive.corner);
  // Equal logs could still be equally wrong, so one line and one colour are checked by value.
  // Index 1 is frame 2, the first frame the script draws.
  EXPECT_EQ(Count(fromFolder.log, "SYS LEVEL 6 ground"), 1);
  EXPECT_EQ(fromFolder.corner.at(1), PackColor(0, 0, 255)) << "the picture became the image member pic.img";
}

// The player packs a folder for memory alone, with every member stored;
// zubpack keeps LZO's best compression. Both hold the same members.
TEST(FolderPlay, ThePlayersArchiveStoresWhatZubpackCompresses) {
  TempDir folder;
  folder.Write("main.zub", std::string(kPictureGame));
  folder.Write("pic.png", PictureFile(folder, PackColor(0, 0, 255)));
  // 4000 equal bytes are sure to shrink under LZO, so the last check finds at least one compressed
  // member.
  folder.Write("level.txt", std::string(4000, 'g'));
  FolderPackOptions options;
  options.convert = ConvertPictureMember;
  std::string error;
  const auto best = PackFolder(folder.Path(), options, &error);
  // The same options are used again, so compression is the one difference between the two
  // archives.
  options.compress = false;
  const auto stored = PackFolder(folder.Path(), options, &error);
  ASSERT_TRUE(best && stored) << error;
  const auto bestList = ListArchive(best->archive), storedList = ListArchive(stored->archive);
  ASSERT_TRUE(bestList && storedList);
  ASSERT_EQ(bestList->size(), storedList->size());
  for (size_t i = 0; i < bestList->size(); ++i) {
    EXPECT_EQ((*storedList)[i].name, (*bestList)[i].name);
    EXPECT_EQ((*storedList)[i].unpackedSize, (*bestList)[i].unpackedSize);
    EXPECT_FALSE((*storedList)[i].packed) << (*storedList)[i].name;
  }
  EXPECT_TRUE(std::any_of(bestList->begin(), bestList->end(), [](const PackListing& m) { return m.packed; }));
}

// The script writes in several ways: a config file, a file opened for writing, and one opened for
// reading that does not exist yet. The write-back of zub.ini comes on top.
TEST(FolderPlay, WhatTheGameWritesGoesToTheSavesFolderNeverIntoTheFolder) {
  TempDir folder;
  folder.Write("main.zub", std::string(R"(
openconfig("save")
writeconfignumber("s", "n", 5)
closeconfig()
local fd = openfile("data", "w")
writefile(fd, "x")
closefile(fd)
fd = openfile("empty", "r")
closefile(fd)
function onmainloop() quit() end
)"));
  folder.Write("zub.ini", std::string("[startup]\nfps=60\n"));
  // Taken after the test's own last write, so a difference can only come from the run.
  const auto before = Tree(folder.Path());
  const Played played = Play(folder.Path(), 5, "");
  EXPECT_EQ(Tree(folder.Path()), before) << "nothing of the author's folder changed";
  const std::string saves = DefaultSavesFolder(folder.Path());
  EXPECT_NE(ReadText(saves + "save.zubff").find("n=5"), std::string::npos);
  EXPECT_EQ(ReadText(saves + "data.zubff"), "x");
  // Opening a missing file with "r" is enough to create it in the saves folder.
  EXPECT_TRUE(fs::exists(saves + "empty.zubff"));
  EXPECT_NE(ReadText(saves + "zub.ini").find("fps=60"), std::string::npos) << "zub.ini written back there";
  EXPECT_EQ(played.notices, std::vector<std::string>{});
}

TEST(FolderPlay, ReadsLookInTheSavesFolderFirstUnlessTheFoldersFileIsNewer) {
  TempDir folder;
  folder.Write("main.zub", std::string(R"(
openconfig("save")
addconsole("READ " .. readconfigstring("s", "k", "none"))
closeconfig()
local fd = openfile("log", "w")
writefile(fd, "d")
closefile(fd)
function onmainloop() quit() end
)"));
  const std::string saves = DefaultSavesFolder(folder.Path());
  ASSERT_TRUE(MakeDirectories(saves));
  folder.Write("save.zubff", std::string("[s]\nk=folder\n"));
  // The last argument is the byte count: 4 for "[s]\n" and 8 for "k=saves\n".
  WriteFileReplacing(saves + "save.zubff", "[s]\nk=saves\n", 12);
  folder.Write("log.zubff", std::string("abc"));
  // The saves folder's copy is the newer one.
  const auto old = fs::last_write_time(saves + "save.zubff") - std::chrono::seconds(10);
  // The two files were written moments apart, so their times are set ten seconds apart by hand;
  // which one is read depends on which is newer.
  fs::last_write_time(folder.File("save.zubff"), old);
  EXPECT_EQ(Count(Play(folder.Path(), 3, "").log, "SYS READ saves"), 1);
  // Mode "w" continues a file here: the folder's "abc" plus the written "d" gives "abcd". This has
  // to be checked before the second run, which appends once more.
  EXPECT_EQ(ReadText(saves + "log.zubff"), "abcd") << "an append continues the folder's file, in a copy";
  EXPECT_EQ(folder.Read("log.zubff"), "abc");

  // The author edits the folder's file: it is newer, so it is read.
  folder.Write("save.zubff", std::string("[s]\nk=edited\n"));
  fs::last_write_time(folder.File("save.zubff"), fs::last_write_time(saves + "save.zubff") +
                                                     std::chrono::seconds(10));
  EXPECT_EQ(Count(Play(folder.Path(), 3, "").log, "SYS READ edited"), 1);
}

// An archive wins over loose sources, a main.zub makes a folder game whatever its letter case, and
// a directory with neither is no game and comes with a reason.
TEST(FolderPlay, TheProbeDecidesWhatADirectoryHolds) {
  TempDir both, folder, none;
  both.WriteArchive({testing::Member("main.zub", "addconsole('ARCHIVE') function onmainloop() quit() end")});
  both.Write("main.zub", std::string("addconsole('FOLDER') function onmainloop() quit() end"));
  folder.Write("MAIN.ZUB", std::string("x"));
  none.Write("readme.txt", std::string("x"));
  EXPECT_EQ(ProbeGame(both.Path()).kind, GameSource::kArchive);
  // The archive is played whichever is newer; the note says when the sources are.
  const auto packed = fs::last_write_time(both.File("zub.dat"));
  // With main.zub five seconds older than the archive, the note names the choice alone, without
  // the advice to pack again.
  fs::last_write_time(both.File("main.zub"), packed - std::chrono::seconds(5));
  EXPECT_EQ(ProbeGame(both.Path()).notes,
            std::vector<std::string>{both.Path() + " holds both zub.dat and main.zub: playing zub.dat"});
  both.Write("notes.txt", std::string("x"));
  // Both files are dated five seconds after the archive. notes.txt counts as a source although no
  // script uses it, so the note lists it.
  for (const char* name : {"main.zub", "notes.txt"})
    fs::last_write_time(both.File(name), packed + std::chrono::seconds(5));
  EXPECT_EQ(ProbeGame(both.Path()).notes,
            std::vector<std::string>{both.Path() +
                                     " holds both zub.dat and main.zub: playing zub.dat, though its sources are "
                                     "newer (main.zub and notes.txt); zubpack pack " +
                                     both.Path() + " -o " + both.Path() + "/zub.dat packs them again"});
  EXPECT_EQ(Count(Play(both.Path(), 3, "").log, "SYS ARCHIVE"), 1);
  EXPECT_EQ(ProbeGame(folder.Path()).kind, GameSource::kFolder);
  EXPECT_TRUE(ProbeGame(folder.Path()).notes.empty());
  EXPECT_EQ(ProbeGame(none.Path()).kind, GameSource::kNone);
  EXPECT_NE(ProbeGame(none.Path()).reason.find("no zub.dat"), std::string::npos);
  EXPECT_FALSE(ProbeGame(none.File("missing")).Playable());
}

// The script alone would run; the one picture that cannot be converted keeps the whole folder from
// starting. The single notice is the source's reason, which `Play` records itself, so the App is
// expected to add none.
TEST(FolderPlay, AFolderThatDoesNotPackStartsNoGameAndSaysWhy) {
  TempDir folder;
  folder.Write("main.zub", std::string("addconsole('RAN') function onmainloop() end"));
  folder.Write("broken.png", std::string("not a picture"));
  const Played played = Play(folder.Path(), 3, "");
  ASSERT_EQ(played.notices.size(), 1u);
  EXPECT_NE(played.notices[0].find("broken.png"), std::string::npos) << played.notices[0];
  EXPECT_EQ(Count(played.log, "SYS RAN"), 0);
}

// A subfolder, a name longer than a member name can be and a file that cannot
// be read (even by root: a link to a process's memory, which reads fail at
// offset 0): the player leaves each out with a line naming it, zubpack refuses
// the last two.
TEST(FolderPlay, EntriesThatCannotBePackedAreLeftOutAndNamed) {
  TempDir folder;
  folder.Write("main.zub", std::string("addconsole('RAN') function onmainloop() end"));
  folder.Write("art/hero.png", std::string("not packed"));
  const std::string longName = "level-two-notes-for-later-use.txt";  // 33 bytes
  folder.Write(longName, std::string("x"));
  fs::create_symlink("/proc/self/mem", folder.File("locked.txt"));
  const std::string dir = folder.Path() + "/";

  GameLoader loader(folder.Path());
  const std::unique_ptr<GameContext> game = loader.Load();
  ASSERT_TRUE(game->Playable()) << loader.Source().reason;
  EXPECT_EQ(loader.Source().packedFiles, std::vector<std::string>{"main.zub"});
  // The notes are compared whole and in order: here the two files by name, then the subfolder.
  EXPECT_EQ(loader.Source().notes,
            (std::vector<std::string>{
                "left out " + dir + longName + ": its member name " + longName +
                    " is 33 bytes long; at most 31 fit in an archive; zubpack pack refuses it",
                "left out " + dir + "locked.txt: cannot be read (Input/output error); zubpack pack refuses it",
                "left out " + dir + "art/: a subfolder; only the folder's own files are played, as zubpack pack "
                "packs them"}));
  EXPECT_EQ(Count(Play(folder.Path(), 3, "").log, "SYS RAN"), 1);

  FolderPackOptions packer;
  std::string error;
  // The packer fails as a whole, but its one error text names both files, so an author can mend
  // them together.
  EXPECT_FALSE(PackFolder(folder.Path(), packer, &error));
  EXPECT_NE(error.find("locked.txt"), std::string::npos) << error;
  EXPECT_NE(error.find(longName), std::string::npos) << error;

  // The terminal hears each.
  const auto run = testing::RunCommand(std::string(ZUB_HEADLESS_PATH) + " --frames 2 " + testing::ShellQuote(folder.Path()));
  EXPECT_EQ(run.code, 0) << run.err;
  for (const std::string& note : loader.Source().notes)
    EXPECT_NE(run.err.find("zub-headless: " + note + "\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("zub-headless: playing the folder " + folder.Path() + " as zubpack would pack it\n"),
            std::string::npos)
      << run.err;
}

// Builds a script whose runs can be told apart: `version` appears in the line `onquit` logs, the
// colour fills the screen from (0, 0), and each frame logs one TICK. The slot line shows where
// `loadimage` put the picture.
std::string Game(const std::string& version, int red, int green, int blue) {
  return "slot = loadimage('pic')\naddconsole('IMAGE SLOT ' .. slot)\nplaysound(loadsound('beep'), true)\n"
         "function onmainloop() fillrect(0, 0, 240, 320, " +
         std::to_string(red) + ", " + std::to_string(green) + ", " + std::to_string(blue) +
         ") addconsole('TICK') end\n"
         "function onquit() addconsole('QUIT " + version + "') end\n";
}

TEST(Reload, EndsTheGameAndStartsItAgainWithTheEdits) {
  TempDir folder;
  folder.Write("main.zub", Game("v1", 255, 0, 0));
  folder.Write("pic.png", PictureFile(folder, 0));
  folder.Write("beep.wav", testing::SineWave(44100, 16, 2, 440, 0.5));
  // Each flag starts at the opposite of what is expected, so a callback that never runs fails the
  // test.
  bool playingBefore = false, playingAfter = true;
  const Played played = Play(folder.Path(), 14, "11 reload\n", [&](uint32_t frame, App& app) {
    // The edits are made once frame 10 is shown, just ahead of the reload event in frame 11.
    if (frame == 10) {
      playingBefore = AnyChannelPlaying(app);
      folder.Write("main.zub", Game("v2", 0, 0, 255));
      folder.Write("zub.ini", std::string("[startup]\nbgcolor_2=255\n"));
      // File times are as coarse as the kernel's tick: date the edit clearly
      // after the write-back of frame 0, as an author's edit is.
      fs::last_write_time(folder.File("zub.ini"), fs::file_time_type::clock::now() + std::chrono::seconds(2));
    }
    if (frame == 11) playingAfter = AnyChannelPlaying(app);
  });
  ASSERT_EQ(played.corner.size(), 14u);
  EXPECT_EQ(played.corner[9], PackColor(255, 0, 0)) << "frame 10: the game as it was";
  EXPECT_EQ(played.corner[10], PackColor(0, 255, 0)) << "frame 11 starts the game again: cleared to zub.ini's new colour";
  EXPECT_EQ(played.corner[12], PackColor(0, 0, 255)) << "then the edited script runs";
  EXPECT_TRUE(playingBefore);
  EXPECT_FALSE(playingAfter) << "the mixer's channels are stopped";
  EXPECT_EQ(Count(played.log, "SYS QUIT v1"), 1) << "onquit ran";
  // A table kept over from the first game would still hold slot 0, and the second `loadimage`
  // would return another number.
  EXPECT_EQ(Count(played.log, "SYS IMAGE SLOT 0"), 2) << "every table was released";
  EXPECT_EQ(Count(played.log, "SYS FIXING FPS: 60"), 2);
  EXPECT_EQ(Count(played.log, "SYS QUIT v2"), 1) << "the end of the run ends the new game";
  EXPECT_EQ(Count(played.notices, "reloaded"), 1) << ::testing::PrintToString(played.notices);
}

TEST(Reload, AGameThatCannotBeReadIsNotStartedUntilTheNextReload) {
  TempDir folder;
  folder.Write("main.zub", Game("v1", 255, 0, 0));
  folder.Write("pic.png", PictureFile(folder, 0));
  // bad.png appears after frame 5, before the reload of frame 6, and is gone after frame 8, before
  // the one of frame 9. The first reload therefore fails and the second starts the game.
  const Played played = Play(folder.Path(), 12, "6 reload\n9 reload\n", [&](uint32_t frame, App&) {
    if (frame == 5) folder.Write("bad.png", std::string("junk"));
    if (frame == 8) fs::remove(folder.File("bad.png"));
  });
  const auto reloadFailed = std::find_if(played.notices.begin(), played.notices.end(), [](const std::string& n) {
    return n.rfind("reload failed: ", 0) == 0 && n.find("bad.png") != std::string::npos;
  });
  EXPECT_NE(reloadFailed, played.notices.end()) << ::testing::PrintToString(played.notices);
  // Ticks in frames 2 to 5, none while the game could not be read, then from frame 10 on.
  EXPECT_EQ(Count(played.log, "SYS TICK"), 4 + 3) << ::testing::PrintToString(played.log);
}

TEST(Reload, APackedGameReadsItsArchiveAgain) {
  TempDir dir;
  dir.WriteArchive({testing::Member("main.zub", "function onmainloop() addconsole('OLD') end")});
  // The new archive is written after frame 4, yet the old script also runs in frame 5: a changed
  // file has no effect until the reload in frame 6. OLD is thus logged in frames 2 to 5, four
  // times.
  const Played played = Play(dir.Path(), 8, "6 reload\n", [&](uint32_t frame, App&) {
    if (frame == 4) dir.WriteArchive({testing::Member("main.zub", "function onmainloop() addconsole('NEW') end")});
  });
  EXPECT_EQ(Count(played.log, "SYS OLD"), 4);
  EXPECT_EQ(Count(played.log, "SYS NEW"), 2) << "frames 7 and 8";
}

}  // namespace
}  // namespace zub
