/*
 * Checks how zub.ini in the game's directory becomes the settings an App starts with, and what the
 * file holds afterwards. Constructing the App is enough to read the file and write it back, so
 * most checks need no running script. The others run a short script and look at the log and the
 * picture to see that the settings take effect.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/startup_settings.h"
#include "backends/headless/headless_shell.h"
#include "platform/game_files.h"
#include "support/game_runner.h"

namespace zub {
namespace {

using testing::RunScript;
using testing::TempDir;

// Returns a copy, because the App that owns the settings ends with this function. The file written
// back stays in the directory for the caller to compare.
StartupSettings SettingsOf(const TempDir& dir, const std::string& ini) {
  dir.Write("zub.ini", ini);
  HeadlessShell shell({});
  App app(shell, nullptr, testing::GameIn(dir.Path()));
  return app.Settings();
}

TEST(StartupSettings, FreshStartUsesDefaultsAndLeavesAnEmptyFile) {
  TempDir dir;
  const auto run = RunScript(dir, "function onmainloop() end", 3);
  EXPECT_TRUE(run.Logged("SYS FIXING FPS: 60"));
  ASSERT_TRUE(dir.Exists("zub.ini"));
  // The file is created, but defaults are not written into it. Only what was read from a file is
  // written back.
  EXPECT_EQ(dir.Read("zub.ini"), "");
  ASSERT_TRUE(run.lastFrame);
  EXPECT_EQ(run.lastFrame->Width(), 240);  // natural orientation

  // Removed so that the App below starts without a file as well, this time to look at the settings
  // themselves.
  std::remove(dir.File("zub.ini").c_str());
  HeadlessShell shell({});
  App app(shell, nullptr, testing::GameIn(dir.Path()));
  const StartupSettings& s = app.Settings();
  EXPECT_EQ(s.orientation, 0);
  EXPECT_EQ(s.backgroundColor, 0);
  EXPECT_EQ(s.transparentColor, 0);
  EXPECT_EQ(s.frameRate, 60);
  EXPECT_EQ(s.ignoredIncludes, "");
  EXPECT_EQ(s.frequency, 44100u);
  EXPECT_EQ(s.bits, 16u);
  EXPECT_TRUE(s.stereo);
  EXPECT_EQ(s.musicChannels, 2u);
  EXPECT_EQ(s.effectChannels, 16u);
  EXPECT_EQ(dir.Read("zub.ini"), "");
}

TEST(StartupSettings, EveryKeyIsReadAndWrittenBackInNormalForm) {
  TempDir dir;
  const StartupSettings s = SettingsOf(dir,
                                       "[startup]\norientation=2\nbgcolor_1=255\nbgcolor_2=255\nbgcolor_3=255\n"
                                       "trans_1=255\ntrans_2=0\ntrans_3=255\nfps=30\n"
                                       "ignore_include_void=||LEVEL1.ZUB||||DEBUG.ZUB||\n"
                                       "[sound]\nmaxsfxchannels=8\nmaxmodchannels=4\nstereo=0\nbps=8\nfrequency=22050\n");
  // The file's orientation is not the one used inside: 1 becomes 2, 2 becomes 3 and 3 becomes 1.
  // The file keeps its own number, as the text written back shows.
  EXPECT_EQ(s.orientation, 3);
  EXPECT_EQ(s.backgroundColor, 0xFFFF);
  // Red and blue at 255 with no green: 31 in the top five bits is 0xF800, 31 in the low five is
  // 0x001F, together 0xF81F.
  EXPECT_EQ(s.transparentColor, 0xF81F);
  EXPECT_EQ(s.frameRate, 30);
  EXPECT_EQ(s.ignoredIncludes, "||LEVEL1.ZUB||||DEBUG.ZUB||");
  EXPECT_EQ(s.effectChannels, 8u);
  EXPECT_EQ(s.musicChannels, 4u);
  EXPECT_FALSE(s.stereo);
  EXPECT_EQ(s.bits, 8u);
  EXPECT_EQ(s.frequency, 22050u);
  // Sections and keys come out in the reverse of the order they were read in.
  EXPECT_EQ(dir.Read("zub.ini"),
            "[sound]\nfrequency=22050\nbps=8\nstereo=0\nmaxmodchannels=4\nmaxsfxchannels=8\n\n"
            "[startup]\nignore_include_void=||LEVEL1.ZUB||||DEBUG.ZUB||\nfps=30\ntrans_3=255\ntrans_2=0\n"
            "trans_1=255\nbgcolor_3=255\nbgcolor_2=255\nbgcolor_1=255\norientation=2\n\n");
}

TEST(StartupSettings, ValuesAreTakenAsThePlayerAlwaysDid) {
  struct Case {
    std::string ini;
    int orientation;
    Color565 background;
    int16_t frameRate;
    bool stereo;
  } cases[] = {
      {"[startup]\nbgcolor_1=256\nbgcolor_2=4\n", 0, 0x0020, 60, true},
      {"[startup]\nbgcolor_3=255\nbgcolor_1=-1\n", 0, 0xF81F, 60, true},
      {"[startup]\norientation=1\n", 2, 0, 60, true},
      {"[startup]\norientation=3\n", 1, 0, 60, true},
      {"[startup]\norientation=4\n", 0, 0, 60, true},
      {"[startup]\norientation=-1\n", 0, 0, 60, true},
      {"[startup]\nfps=65566\n", 0, 0, 30, true},
      {"[startup]\nfps=40000\n", 0, 0, -25536, true},
      {"[startup]\nfps=fast\n", 0, 0, 0, true},
      {"[sound]\nstereo=yes\n", 0, 0, 60, true},
      {"[Startup]\nfps=30\n[sound]\nstereo=1\n", 0, 0, 60, true},  // names match exactly
  };
  // Colour parts keep their low 8 bits: 256 counts as 0, -1 as 255, and green 4 gives 0x0020. The
  // frame rate is cut to 16 signed bits: 65566 - 65536 is 30, and 40000 - 65536 is -25536. Text
  // gives a rate of 0, not 60, but leaves stereo at its default. Orientations other than 1 to 3
  // give 0.
  for (const Case& c : cases) {
    // A new directory for each case, so that the file written back by one does not reach the next.
    TempDir dir;
    const StartupSettings s = SettingsOf(dir, c.ini);
    EXPECT_EQ(s.orientation, c.orientation) << c.ini;
    EXPECT_EQ(s.backgroundColor, c.background) << c.ini;
    EXPECT_EQ(s.frameRate, c.frameRate) << c.ini;
    EXPECT_EQ(s.stereo, c.stereo) << c.ini;
  }
}

TEST(StartupSettings, DriveTheDisplayAndTheFirstFrame) {
  TempDir dir;
  dir.Write("zub.ini", "[startup]\norientation=3\nbgcolor_1=255\nfps=50\n");
  // The script raises an error whose text is the screen size, which puts it in the log. Level 0
  // keeps Lua from adding a position in front. Orientation 3 lies on its side, so 320 comes first.
  const auto run = RunScript(dir, "function onmainloop() error(screenwidth()..'x'..screenheight(), 0) end", 2);
  EXPECT_TRUE(run.Logged("SYS FIXING FPS: 50"));
  EXPECT_TRUE(run.Logged("SYS ONGAMELOOP ERROR 320x240"));

  TempDir first;
  first.Write("zub.ini", "[startup]\nbgcolor_1=255\nbgcolor_3=255\n");
  const auto frame1 = RunScript(first, "function onmainloop() end", 1);
  ASSERT_TRUE(frame1.lastFrame);
  // The script draws nothing, so the first pixel shows the background colour from the file.
  EXPECT_EQ(frame1.lastFrame->Pixels()[0], 0xF81F);
}

}  // namespace
}  // namespace zub
