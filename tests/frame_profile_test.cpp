// Where the frames' time goes: the drawing's calls and pixels, the report of
// zub-headless --profile, and the F3 overlay that shows the figures.
#include <filesystem>
#include <gtest/gtest.h>

#include "graphics/rasterizer.h"
#include "graphics/surface.h"
#include "input/key_codes.h"
#include "shell/frame_profile.h"
#include "shell/overlay.h"
#include "shell/player_keys.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub {
namespace {

TEST(DrawStats, EachCallCountsOnceWithThePixelsItCoversAfterClipping) {
  auto target = Surface::Create(100, 100);
  auto sprite = Surface::Create(8, 8);
  sprite->Fill(0x1234);
  Rasterizer r(target.get());
  // Rectangles are left, top, right, bottom, with the last two exclusive: {10, 10, 40, 30} covers
  // 30 * 20 = 600 pixels, and {90, 95, 120, 130} is cut at 100 to 10 * 5 = 50. The sprite at x =
  // -4 keeps 4 of its 8 columns, 4 * 8 = 32. A call that covers nothing still counts as a call.
  struct Case {
    const char* what;
    std::function<void()> draw;
    uint64_t pixels;
  } cases[] = {
      {"a fill", [&] { r.FillRect({10, 10, 40, 30}, 0xFFFF); }, 600},
      {"a fill half outside", [&] { r.FillRect({90, 95, 120, 130}, 0xFFFF); }, 50},
      // Its four lines are not calls of their own; the corners are written twice.
      {"an outline", [&] { r.DrawRect({0, 0, 10, 10}, 0xFFFF); }, 40},
      {"a blit cut by the edge", [&] { r.Blit(-4, 0, *sprite); }, 32},
      {"a blended blit", [&] { r.SetBlending(128); r.Blit(0, 0, *sprite); r.SetBlending(255); }, 64},
      {"a stretch", [&] { r.BlitStretch({0, 0, 16, 16}, *sprite); }, 256},
      {"a clear", [&] { r.Clear(0); }, 10000},
      {"a point outside", [&] { r.SetPixel(-1, 5, 0); }, 0},
  };
  for (const Case& c : cases) {
    // TakeStats also starts the counts afresh, so this call drops what came before and the next
    // one returns the case's drawing alone.
    r.TakeStats();
    c.draw();
    const Rasterizer::Stats stats = r.TakeStats();
    EXPECT_EQ(stats.calls, 1u) << c.what;
    EXPECT_EQ(stats.pixels, c.pixels) << c.what;
    EXPECT_EQ(stats.nanoseconds, 0u) << c.what << ": timing is off";
  }
  // Times are taken only once switched on; a hundred clears make the sum large enough to show on a
  // coarse clock.
  r.SetTiming(true);
  for (int i = 0; i < 100; ++i) r.Clear(0);
  EXPECT_GT(r.TakeStats().nanoseconds, 0u);
}

// Drawing and present take a fixed 7.5 ms, so a frame lasts script + 7.5 ms: 12.5 gives 20 and
// 42.5 gives 50.
FrameSample Sample(uint32_t frame, double script, uint64_t calls) {
  FrameSample s;
  s.frame = frame;
  s.periodMs = 250;
  s.scriptMs = script;
  s.drawMs = 5;
  s.presentMs = 2.5;
  s.luaBytes = 2048 * frame;
  s.luaBudget = 64 << 20;
  s.drawCalls = calls;
  s.pixels = 1000;
  s.mixerLoad = 0.01;
  return s;
}

TEST(ProfileReport, ARowPerSecondOfGameTimeAndTheSlowestFrames) {
  // Four frames a second: frames 1-4 make second 0, 5-6 second 1.
  std::vector<FrameSample> samples;
  for (uint32_t f = 1; f <= 6; ++f) samples.push_back(Sample(f, f == 5 ? 42.5 : 12.5, 10 * f));
  const std::string report = ProfileReport(samples, 2);
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> l;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) l.push_back(line);
    return l;
  }();
  ASSERT_EQ(lines.size(), 6u) << report;
  // Second 0 holds 4 * 250 = 1000 ms, of which the script takes 4 * 12.5 = 50 ms, or 5.0 percent;
  // drawing's 20 ms make 2.0 and present's 10 ms 1.0. The draw calls are the mean of 10, 20, 30
  // and 40. Second 1 has only 500 ms, so its script's 42.5 + 12.5 = 55 ms are 11.0 percent.
  EXPECT_EQ(lines[1], "     0      4         20.000 20.00       5.0        2.0        1.0        8 (    64)          25      1000     1.00");
  EXPECT_EQ(lines[2], "     1      2         35.000 50.00      11.0        2.0        1.0       12 (    64)          55      1000     1.00");
  EXPECT_EQ(lines[3], "slowest frames:");
  EXPECT_EQ(lines[4], "  frame      5   50.000 ms (script 42.500, drawing 5.000, present 2.500), 50 draw calls, 1000 pixels");
  // The other five frames all last 20 ms, so only the time is checked, not which of them is
  // listed.
  EXPECT_NE(lines[5].find("20.000 ms"), std::string::npos);

  // Ten samples more than fit push out the ten oldest, so the first one kept is frame 11.
  FrameProfile recent;
  for (uint32_t f = 1; f <= FrameProfile::kRecent + 10; ++f) recent.Add(Sample(f, 1, 1));
  EXPECT_EQ(recent.All().size(), FrameProfile::kRecent);
  EXPECT_EQ(recent.All().front().frame, 11u);
}

struct NoActions : PlayerKeys::Actions {
  void CopyText(const std::string&) override {}
  void ShowOverlay() override { ++shown; }
  int shown = 0;
};

// The press switches the overlay and its recording on. The release is swallowed as well but
// changes nothing, so shown is 1 after both; the next press switches them off again.
TEST(PerformanceOverlay, F3ShowsTheFiguresAndStartsTheirRecording) {
  Overlay overlay;
  FrameProfile profile;
  overlay.SetProfile(&profile);
  NoActions actions;
  PlayerKeys keys(actions);
  keys.SetOverlay(&overlay);
  std::vector<ShellEvent> events;
  const int32_t f3 = KeyCode("f3");
  EXPECT_FALSE(profile.Enabled()) << "nothing is timed until it is shown";
  EXPECT_TRUE(keys.HandleKey({f3, true, false, false, false}, f3, events));
  EXPECT_TRUE(keys.HandleKey({f3, false, false, false, false}, f3, events));
  EXPECT_TRUE(events.empty()) << "F3 never reaches the game";
  EXPECT_TRUE(overlay.ProfileShown());
  EXPECT_TRUE(profile.Enabled());
  EXPECT_EQ(actions.shown, 1);

  const uint64_t before = overlay.Version();
  profile.Add(Sample(1, 3, 7));
  EXPECT_NE(overlay.Version(), before) << "each frame's figures show anew";
  OverlayPicture picture;
  overlay.Render(240, 320, picture);
  // Counts the pixels from row top up to, but not including, row bottom whose alpha, the fourth
  // byte of each RGBA group, isn't zero; half-transparent ones count too.
  auto opaque = [&](int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < picture.width; ++x) n += picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + 3] != 0;
    return n;
  };
  EXPECT_GT(opaque(0, 40), 0);
  EXPECT_EQ(opaque(160, 320), 0) << "the game shows below the panel";

  keys.HandleKey({f3, true, false, false, false}, f3, events);
  EXPECT_FALSE(profile.Enabled());
  // The picture still holds the panel from the first Render, so this one has to clear it.
  overlay.Render(240, 320, picture);
  EXPECT_EQ(opaque(0, 320), 0);
}

TEST(HeadlessProfile, TheDemoPrintsItsTableAndItsFramesStayTheSame) {
  testing::TempDir dir;
  // Each run plays a copy of its own: the demo writes its saves beside its
  // archive, and the second run must not start from the first one's.
  for (const char* run : {"plain", "profiled"}) {
    std::filesystem::create_directory(dir.File(run));
    for (const char* name : {"zub.dat", "zub.ini"})
      std::filesystem::copy_file(ZUB_BINARY_DIR "/games/demo/" + std::string(name), dir.File(run) + "/" + name);
  }
  const auto plain = testing::RunCommand(std::string(ZUB_HEADLESS_PATH) + " --frames 300 --screenshot " +
                                         dir.File("plain.png") + " " + dir.File("plain"));
  const auto profiled = testing::RunCommand(std::string(ZUB_HEADLESS_PATH) + " --profile --frames 300 --screenshot " +
                                            dir.File("profiled.png") + " " + dir.File("profiled"));
  ASSERT_EQ(plain.code, 0);
  ASSERT_EQ(profiled.code, 0) << profiled.Output();
  // The files are compared whole, so profiling that changed the drawing or the game's course would
  // show here.
  EXPECT_EQ(dir.Read("plain.png"), dir.Read("profiled.png"));
  std::istringstream out(profiled.out);
  std::string line;
  std::getline(out, line);
  EXPECT_EQ(line.rfind("second frames  frame ms", 0), 0u) << profiled.out;
  int rows = 0;
  while (std::getline(out, line) && line != "slowest frames:") ++rows;
  // 300 * 16 = 4800 ms fill seconds 0 to 3 and 800 ms of second 4, which gets a row too.
  EXPECT_EQ(rows, 5) << "300 frames at 16 ms are 4.8 seconds" << profiled.out;
  // Of the 300 frames only ten are listed after the heading, recognised by the prefix of their
  // lines.
  int slowest = 0;
  while (std::getline(out, line)) slowest += line.rfind("  frame ", 0) == 0;
  EXPECT_EQ(slowest, 10);
}

}  // namespace
}  // namespace zub
