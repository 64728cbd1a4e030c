// The save-state slots of the application: the player's slot keys and the
// pause menu's slot pages save into the game's saves folder and load back,
// the game going on as it went on from the frame saved; what no state can
// hold gets its notice, and a refused state leaves the game going.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/app.h"
#include "app/state_slots.h"
#include "backends/headless/headless_shell.h"
#include "base/log.h"
#include "session/session.h"
#include "shell/pause_menu.h"
#include "shell/player_key_table.h"
#include "support/game_runner.h"

namespace zub::testing {
namespace {

namespace fs = std::filesystem;

// The headless shell with a pause menu, as the window's and the page's.
class MenuShell : public HeadlessShell {
 public:
  using HeadlessShell::HeadlessShell;
  PauseMenu* Menu() override { return &menu; }
  PauseMenu menu;
};

// A player action at frame `frame` (before it is made), for `slot` (0: the
// chosen one).
TimedEvent Action(uint32_t frame, PlayerAction action, int32_t slot = 0) {
  return {frame, ShellEvent{ShellEvent::kPlayerAction, static_cast<int32_t>(action), false, 1, slot}};
}

struct SlotRun {
  std::vector<std::vector<Color565>> frames;  // in the order shown
  std::vector<std::string> notices;
  std::vector<std::string> log;
};

// Plays the game in `game` with its saves in `saves`; `atFrame` is called
// with the app, the menu and the count of frames shown after each is shown.
SlotRun Play(const std::string& game, const std::string& saves, uint32_t frames, std::vector<TimedEvent> events,
             std::function<void(App&, PauseMenu&, uint32_t)> atFrame = nullptr, Session* session = nullptr) {
  SlotRun run;
  SetNoticeSink([&run](const std::string& text, bool) { run.notices.push_back(text); });
  SetLogSink({[&run](const std::string& text) { run.log.push_back("SYS " + text); },
              [&run](int level, const std::string& text) { run.log.push_back(std::to_string(level) + " " + text); }});
  HeadlessShell::Options options;
  options.frames = frames;
  options.events = std::move(events);
  options.onPresent = [&run](const Surface& frame, uint32_t) {
    std::vector<Color565> pixels;
    for (int32_t y = 0; y < frame.Height(); ++y) pixels.insert(pixels.end(), frame.Row(y), frame.Row(y) + frame.Width());
    run.frames.push_back(std::move(pixels));
  };
  MenuShell shell(std::move(options));
  {
    AppOptions app;
    app.game = std::make_unique<GameContext>(game, saves);
    app.session = session;
    App player(shell, nullptr, std::move(app));
    int code = 0;
    size_t told = 0;
    // Ticked as the browser ticks it, on the virtual clock.
    if (player.Start(code))
      for (int refresh = 0; player.Tick(); ++refresh) {
        if (atFrame && run.frames.size() != told) atFrame(player, shell.menu, static_cast<uint32_t>(told = run.frames.size()));
        shell.GetClock().SleepMs(refresh % 3 == 2 ? 16 : 17);
      }
  }
  SetNoticeSink({});
  SetLogSink({});
  return run;
}

bool Said(const SlotRun& run, const std::string& text) {
  return std::find(run.notices.begin(), run.notices.end(), text) != run.notices.end();
}

// Every file below `dir`, relative to it.
std::vector<std::string> FilesBelow(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dir).string());
  std::sort(files.begin(), files.end());
  return files;
}

// Draws the left half in a colour of the frame's count and a random bar,
// so that every frame differs and depends on the game's state.
const char* kCounter =
    "n = 0\n"
    "function onmainloop()\n"
    "  n = n + 1\n"
    "  fillrect(0, 0, 119, 319, n % 256, 0, 0)\n"
    "  fillrect(120, 0, 239, 319, 0, 0, 255)\n"
    "  local y = math.random(0, 300)\n"
    "  fillrect(130, y, 230, y + 10, 255, 255, 0)\n"
    "  openconfig('save') writeconfignumber('game', 'n', n) closeconfig()\n"
    "end\n";

class StateSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override { game.WriteArchive({Member("main.zub", kCounter)}); }
  std::string Saves() const { return saves.Path() + "/"; }

  TempDir game, saves;
};

TEST_F(StateSlotsTest, ASlotLoadedGoesOnAsTheGameWentOnFromIt) {
  // Saved before frame 30 is made, loaded before frame 60: the frames from
  // then on are those from frame 30 on, and the run counts on from 30.
  const SlotRun run = Play(game.Path(), Saves(), 90,
                           {Action(30, PlayerAction::kSaveState, 3), Action(60, PlayerAction::kLoadState, 3)});
  ASSERT_EQ(run.frames.size(), 59u + (90 - 29)) << "the frames count on from the state's";
  for (size_t k = 0; k < 30; ++k) ASSERT_EQ(run.frames[59 + k], run.frames[29 + k]) << "frame " << 30 + k;
  EXPECT_NE(run.frames[29], run.frames[30]);
  EXPECT_TRUE(Said(run, "state saved in slot 3"));
  EXPECT_TRUE(Said(run, "state loaded from slot 3"));
  EXPECT_TRUE(Said(run, "a loaded state does not undo what the game has written to its files since"));
}

TEST_F(StateSlotsTest, TheQuickAndChosenSlotsAreFilesOfTheSavesFolderOnly) {
  const SlotRun run = Play(game.Path(), Saves(), 40,
                           {Action(5, PlayerAction::kNextSlot), Action(6, PlayerAction::kNextSlot),
                            Action(7, PlayerAction::kPreviousSlot), Action(10, PlayerAction::kSaveState),
                            Action(20, PlayerAction::kQuickSave), Action(30, PlayerAction::kLoadState, 7)});
  EXPECT_TRUE(Said(run, "state saved in slot 2")) << "chosen: 1, 2, 3, back to 2";
  EXPECT_TRUE(Said(run, "state saved in quick slot"));
  EXPECT_TRUE(Said(run, "slot 7 is empty"));
  // The game's own files went where they go (its directory can be
  // written); the states only to the saves folder's states folder.
  EXPECT_EQ(FilesBelow(game.Path()), (std::vector<std::string>{"save.zubff", "zub.dat", "zub.ini"}));
  EXPECT_EQ(FilesBelow(saves.Path()), (std::vector<std::string>{"states/quick.state", "states/slot-2.state"}));

  StateSlots slots(Saves());
  const auto& info = slots.Describe(2);
  ASSERT_TRUE(info.saved);
  ASSERT_TRUE(info.thumbnail);
  EXPECT_EQ(info.thumbnail->width, 120);
  EXPECT_EQ(info.thumbnail->height, 160);
  // The frame shown at the save, halved: red on the left, blue on the right.
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &info.thumbnail->rgba[(static_cast<size_t>(y) * 120 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(10, 10)[2], 0);
  EXPECT_GT(pixel(10, 10)[0], 0) << "frame 9's red";
  EXPECT_EQ(pixel(110, 5), (std::vector<int>{0, 0, 255}));
  EXPECT_FALSE(slots.Describe(5).saved);
  EXPECT_EQ(slots.Label(5, 0), "slot 5: empty");
}

TEST_F(StateSlotsTest, TheMenuListsTheSlotsWithTheChosenOnesPictureAndLoadsFromThere) {
  std::vector<std::string> labels;
  bool pictured = false;
  std::vector<size_t> selected;
  const SlotRun run = Play(
      game.Path(), Saves(), 80,
      {Action(10, PlayerAction::kSaveState, 4), Action(42, PlayerAction::kNextSlot),
       Action(43, PlayerAction::kPreviousSlot)},
      [&](App&, PauseMenu& menu, uint32_t shown) {
        std::vector<ShellEvent> out;
        if (shown == 40) {
          const auto& entries = menu.Main().entries;
          const auto load = std::find_if(entries.begin(), entries.end(),
                                         [](const auto& e) { return e.Label() == "Load state"; });
          ASSERT_NE(load, entries.end());
          EXPECT_EQ(load->keys, "F4");
          menu.Open();
          load->choose(out);
          for (const auto& entry : menu.Current().entries) labels.push_back(entry.Label());
          pictured = menu.Current().entries[menu.Selected()].picture != nullptr;
        }
        // Page Down and Page Up move the page's choice with the slot's.
        if (shown >= 40 && shown <= 43) selected.push_back(menu.Selected());
        if (shown == 43) menu.Choose(menu.Selected(), out);
      });
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(labels[0], "quick slot: empty");
  EXPECT_EQ(labels[4].rfind("slot 4: saved today at ", 0), 0u) << labels[4];
  EXPECT_TRUE(pictured) << "slot 4, the chosen one, with its thumbnail";
  EXPECT_EQ(selected, (std::vector<size_t>{4, 4, 5, 4}));
  EXPECT_TRUE(Said(run, "state loaded from slot 4"));
  // Loaded after frame 43 was shown: what follows is frame 10 on.
  ASSERT_EQ(run.frames.size(), 43u + (80 - 9));
  for (size_t k = 0; k < 34; ++k) ASSERT_EQ(run.frames[43 + k], run.frames[9 + k]) << "frame " << 10 + k;
}

TEST_F(StateSlotsTest, AStateIsOfTheGameAsItWasReadAtTheLastReload) {
  // The archive changes and F5 reads it again: a state of the old one is
  // another game's, a state saved after the reload is this game's.
  const SlotRun run = Play(
      game.Path(), Saves(), 40,
      {Action(5, PlayerAction::kSaveState, 1), TimedEvent{12, ShellEvent{ShellEvent::kReload}},
       Action(20, PlayerAction::kLoadState, 1), Action(25, PlayerAction::kSaveState, 2),
       Action(30, PlayerAction::kLoadState, 2)},
      [&](App&, PauseMenu&, uint32_t shown) {
        if (shown == 10) game.WriteArchive({Member("main.zub", std::string(kCounter) + "-- changed\n")});
      });
  EXPECT_TRUE(Said(run, "the state " + Saves() + "states/slot-1.state was not loaded: it was made by another game"))
      << ::testing::PrintToString(run.notices);
  EXPECT_TRUE(Said(run, "state loaded from slot 2"));
}

TEST_F(StateSlotsTest, AGameLeavesTheShellsMenuAsItFoundIt) {
  // The window's menu outlives each game the desktop player plays in it.
  HeadlessShell::Options options;
  options.frames = 5;
  MenuShell shell(std::move(options));
  shell.menu.Main().entries.push_back({"Quit", "", nullptr});
  auto labels = [&] {
    std::vector<std::string> all;
    for (const auto& entry : shell.menu.Main().entries) all.push_back(entry.label);
    return all;
  };
  for (int game = 0; game < 2; ++game) {
    AppOptions app;
    app.game = std::make_unique<GameContext>(this->game.Path(), Saves());
    App player(shell, nullptr, std::move(app));
    int code = 0;
    ASSERT_TRUE(player.Start(code));
    const std::vector<std::string> during = labels();
    EXPECT_EQ(std::count(during.begin(), during.end(), "Load state"), 1) << game;
    EXPECT_EQ(during.back(), "Quit");
  }
  EXPECT_EQ(labels(), std::vector<std::string>{"Quit"});
}

TEST_F(StateSlotsTest, AGameWithASocketOrAPlugInGetsItsNoticeAndGoesOn) {
  struct Case {
    const char* what;
    const char* script;
    const char* notice;
  };
  const Case cases[] = {
      {"a socket", "n = 0 function onmainloop() n = n + 1 fillrect(0, 0, 10, 10, n, 0, 0) if n == 15 then tcp = socket.tcp() end end",
       "save states are not available for this game: it uses the network"},
      {"a plug-in",
       "n = 0 function onmainloop() n = n + 1 fillrect(0, 0, 10, 10, n, 0, 0) if n == 15 then loadlibrary('echo') end end",
       "save states are not available for this game: it uses a native plug-in"},
  };
  for (const Case& c : cases) {
    TempDir dir, states;
    dir.WriteArchive({Member("main.zub", c.script)});
    fs::copy_file(std::string(ZUB_TEST_PLUGIN_DIR) + "/echo.so", dir.File("arm_echo.so"));
    // Saved before it holds one; neither saved nor loaded after.
    const SlotRun run = Play(dir.Path(), states.Path() + "/", 40,
                             {Action(5, PlayerAction::kQuickSave), Action(20, PlayerAction::kSaveState, 2),
                              Action(25, PlayerAction::kQuickLoad)});
    EXPECT_EQ(std::count(run.notices.begin(), run.notices.end(), c.notice), 2) << c.what;
    EXPECT_FALSE(Said(run, "state loaded from quick slot")) << c.what;
    EXPECT_EQ(FilesBelow(states.Path()), std::vector<std::string>{"states/quick.state"}) << c.what;
    ASSERT_EQ(run.frames.size(), 40u) << c.what;
    EXPECT_NE(run.frames[30], run.frames[39]) << c.what << ": the game goes on";
  }
}

TEST_F(StateSlotsTest, LoadingAStateEndsTheRecordingThere) {
  Session session;
  std::string why;
  ASSERT_TRUE(session.Record(saves.File("rec.txt"), "# slots\n", {}, &why)) << why;
  auto key = [](uint32_t frame, int32_t code) { return TimedEvent{frame, ShellEvent{ShellEvent::kKeyDown, code}}; };
  const SlotRun run = Play(game.Path(), Saves(), 60,
                           {key(5, 37), Action(8, PlayerAction::kQuickSave), Action(20, PlayerAction::kQuickLoad),
                            key(40, 38)},
                           nullptr, &session);
  EXPECT_TRUE(Said(run, "the recording ends here: a state was loaded"));
  EXPECT_FALSE(session.Recording());
  EXPECT_TRUE(session.Finish()) << "what was written is whole";
  const std::string recording = saves.Read("rec.txt");
  EXPECT_NE(recording.find(" key_down 37\n"), std::string::npos) << recording;
  EXPECT_EQ(recording.find(" key_down 38"), std::string::npos) << "nothing after the load";
}

TEST_F(StateSlotsTest, ADamagedSlotIsRefusedAndTheGameGoesOn) {
  saves.Write("states/slot-1.state", std::string("ZUBSTATE and nothing more"));
  const SlotRun run = Play(game.Path(), Saves(), 30, {Action(10, PlayerAction::kLoadState)});
  const std::string path = Saves() + "states/slot-1.state";
  EXPECT_TRUE(std::any_of(run.notices.begin(), run.notices.end(), [&](const std::string& n) {
    return n.rfind("the state " + path + " was not loaded: it is ", 0) == 0;
  })) << ::testing::PrintToString(run.notices);
  EXPECT_FALSE(Said(run, "state loaded from slot 1"));
  ASSERT_EQ(run.frames.size(), 30u);
  EXPECT_NE(run.frames[20], run.frames[29]);
}

}  // namespace
}  // namespace zub::testing
