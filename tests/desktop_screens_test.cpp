// The desktop player's screens as pages of the pause menu, driven as a shell
// drives them: the controls screen (binding keys and pad buttons, for all
// games or one) and the library screen (choosing, forgetting, thumbnails).
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/controls_screen.h"
#include "desktop/library_screen.h"
#include "graphics/png_writer.h"
#include "input/key_codes.h"
#include "platform/player_folders.h"
#include "shell/overlay.h"
#include "shell/player_keys.h"
#include "support/game_runner.h"

namespace zub {
namespace {

// PlayerKeys needs an Actions object, but these tests look only at the menu and the events.
struct NoActions : PlayerKeys::Actions {
  void CopyText(const std::string&) override {}
  void ShowOverlay() override {}
};

// The order of the members matters: keys refers to actions and overlay, so they are declared
// before it and destroyed after it.
class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() { keys.SetOverlay(&overlay); }
  // Sends a full press and release. The events pile up in out, so a test that counts them has to
  // clear it first.
  void Press(int32_t code) {
    keys.HandleKey({code, true}, code, out);
    keys.HandleKey({code, false}, code, out);
  }
  // The entries as "label=right|", the chosen one marked.
  std::string Shown() const {
    std::string text;
    // Menu() is not const, hence the cast; the menu is only read here.
    const PauseMenu& menu = const_cast<PlayerKeys&>(keys).Menu();
    for (size_t i = 0; i < menu.Current().entries.size(); ++i)
      text += (i == menu.Selected() ? "*" : "") + menu.Current().entries[i].Label() + "=" +
              menu.Current().entries[i].keys + "|";
    return text;
  }
  std::string Notes() const {
    std::string text;
    for (const std::string& note : const_cast<PlayerKeys&>(keys).Menu().Current().notes) text += note + "|";
    return text;
  }
  NoActions actions;
  Overlay overlay;
  PlayerKeys keys{actions};
  std::vector<ShellEvent> out;
  testing::TempDir dir;
};

class ControlsScreenTest : public ScreenTest {
 protected:
  void Open(const std::string& gameId = "") {
    // The screen hands over the new controls through the callback whenever they change, and
    // applied keeps the latest for the tests. It holds this, so the screen must not outlive the
    // fixture.
    screen = std::make_unique<ControlsScreen>(
        keys.Menu(), ControlsScreen::Options{dir.File("config/controls.ini"), gameId, "rocks",
                                             [this](const Controls& controls) { applied = controls; }});
    // Registers the screen as a feature and then opens it with F9, so the tests take the same way
    // in as a player. The page is put in place before the menu is shown.
    keys.AddFeature(PlayerAction::kControls, "Controls", [this](std::vector<ShellEvent>& events) {
      screen->Open();
      keys.OpenMenu(events);
    });
    Press(KeyCode("f9"));
  }
  std::unique_ptr<ControlsScreen> screen;
  Controls applied;
};

TEST_F(ControlsScreenTest, AChosenButtonTakesTheNextKeyOrPadButton) {
  Open();
  EXPECT_EQ(keys.Menu().Current().title, "controls for all games");
  // The 39 characters are the whole first entry with its mark and bar, 38 of them, and the D that
  // begins the next label.
  EXPECT_EQ(Shown().substr(0, 39), "*Up=Up arrow, d-pad up, left stick up|D");
  Press(KeyCode("return"));
  EXPECT_NE(Shown().find("Up=press a key or a pad button"), std::string::npos);
  Press(KeyCode("w"));
  EXPECT_EQ(applied.GameCodeOfKey(KeyCode("w"), KeyAssignment{}), 38) << "applied at once";
  // The new key is added to the binding and does not replace the arrow. Keys are listed before pad
  // buttons, so W lands between the two.
  EXPECT_NE(Shown().find("*Up=Up arrow, W, d-pad up"), std::string::npos);

  // Fire 1 from a pad's Y; a player's key is refused; Esc keeps what was.
  keys.Menu().Select(KeyAssignment::kFire1);
  Press(KeyCode("return"));
  // A pad's stick (the Up it presses) while waiting binds nothing, moves nothing.
  keys.PadKeys({{ShellEvent::kKeyDown, 38}}, out);
  // Entries stand in button order, so a button's number is also its index. The code 38 would
  // otherwise have moved the choice upwards; the screen is still waiting, as the Y press below is
  // taken.
  EXPECT_EQ(keys.Menu().Selected(), static_cast<size_t>(KeyAssignment::kFire1));
  EXPECT_TRUE(keys.PadButtonDown(PadButton::kY, out));
  EXPECT_EQ(applied.GameCodeOfPad(PadButton::kY, KeyAssignment{}), 32);
  keys.Menu().Select(KeyAssignment::kDown);
  Press(KeyCode("return"));
  Press(KeyCode("f1"));
  EXPECT_NE(Notes().find("the player's own"), std::string::npos) << Notes();
  EXPECT_FALSE(overlay.ConsoleShown()) << "F1 went to the screen, not to the log";
  // The refused F1 ended the waiting, so Return has to start it again. Had it still been waiting,
  // Return would itself have been bound to Down.
  Press(KeyCode("return"));
  // While the screen waits, Esc only cancels the wait. The page stays open, which is why Delete
  // can clear Down a few lines further on; outside a wait, Esc leaves the page.
  Press(KeyCode("escape"));
  EXPECT_EQ(applied.Of(KeyAssignment::kDown), Controls::Defaults().Of(KeyAssignment::kDown));
  EXPECT_TRUE(keys.Menu().Shown());

  // Delete clears a button; all of it is in the file.
  Press(KeyCode("delete"));
  EXPECT_EQ(applied.Of(KeyAssignment::kDown), Controls::Binding{});
  // Reads the file afresh to show that each change was saved as it was made, without closing the
  // screen.
  ControlsFile file;
  file.Load(dir.File("config/controls.ini"));
  EXPECT_EQ(file.ForAll(), applied);
  // Defaults, then Esc back to the menu below.
  keys.Menu().Select(keys.Menu().Current().entries.size() - 2);
  EXPECT_EQ(keys.Menu().Current().entries[keys.Menu().Selected()].Label(), "Defaults");
  Press(KeyCode("return"));
  EXPECT_EQ(applied, Controls::Defaults());
  Press(KeyCode("escape"));
  EXPECT_EQ(keys.Menu().Current().title, "paused");
}

TEST_F(ControlsScreenTest, AGamesOwnControlsLeaveAllGamesAlone) {
  Open("rocks-1f3a9c0e");
  // The entry that switches between all games and this one follows directly after the buttons, so
  // their count is its index.
  const size_t scope = std::size(kHandheldButtons);
  EXPECT_EQ(keys.Menu().Current().entries[scope].Label(), "For: all games");
  keys.Menu().Select(scope);
  Press(KeyCode("return"));
  EXPECT_EQ(keys.Menu().Current().title, "controls for rocks");
  keys.Menu().Select(KeyAssignment::kFire1);
  Press(KeyCode("return"));
  Press(KeyCode("z"));
  EXPECT_EQ(applied.ButtonOfKey(KeyCode("z")), KeyAssignment::kFire1);
  ControlsFile file;
  file.Load(dir.File("config/controls.ini"));
  EXPECT_TRUE(file.HasOwn("rocks-1f3a9c0e"));
  // The change went into the game's section alone, while the controls for all games are still the
  // defaults.
  EXPECT_EQ(file.ForAll(), Controls::Defaults());
  EXPECT_EQ(screen->InEffect(), applied);

  // Opened again for the game, it shows the game's own.
  ControlsScreen again(keys.Menu(), {dir.File("config/controls.ini"), "rocks-1f3a9c0e", "rocks", nullptr});
  // This second screen shares only the file and the menu with the first, so the title shows that
  // the choice of scope comes from the saved section.
  again.Open();
  EXPECT_EQ(keys.Menu().Current().title, "controls for rocks");
}

class LibraryScreenTest : public ScreenTest {
 protected:
  // Two games reach the list in different ways: demo lies under an installed folder and is found
  // there, while rocks lies elsewhere and is known only once Played has recorded it.
  void SetUp() override {
    std::filesystem::create_directories(dir.File("installed/demo"));
    std::filesystem::create_directories(dir.File("elsewhere/rocks"));
    for (const char* game : {"installed/demo", "elsewhere/rocks"}) {
      // A temporary folder for one archive; the copy has to be made before it is removed at the
      // end of the pass.
      testing::TempDir archive;
      archive.WriteArchive({testing::Member("main.zub", "x = 1\n")});
      std::filesystem::copy_file(archive.File("zub.dat"), dir.File(std::string(game) + "/zub.dat"));
    }
    library = std::make_unique<GameLibrary>(
        GameLibrary::Places{{dir.File("installed/")}, dir.File("data/games/"), dir.File("data/")});
    // The screen refers to the library, which is declared first and therefore destroyed last.
    screen = std::make_unique<LibraryScreen>(*library, keys.Menu());
  }
  void Open(int64_t now) {
    screen->Open(now);
    keys.OpenMenu(out);
    // Drops the events of opening, so that out holds only what the test's own presses cause.
    out.clear();
  }
  std::unique_ptr<GameLibrary> library;
  std::unique_ptr<LibraryScreen> screen;
};

TEST_F(LibraryScreenTest, EnterPlaysTheChosenGameAndEscQuits) {
  const int64_t now = 1767225600;  // 2027-01-01
  // Three days of 86400 seconds before now, which the list shows as "played 3 days ago". Without
  // this record rocks would not be listed at all.
  library->Played(dir.File("elsewhere/rocks"), now - 3 * 86400);
  // The thumbnail: a frame of the last play.
  auto frame = Surface::Create(24, 32);
  // Written before Open, because the page picks up the pictures when it is built. demo has no such
  // file, so its picture stays null.
  ASSERT_TRUE(WritePng(library->ThumbnailPath(GameIdentity(dir.File("elsewhere/rocks"))), *frame));
  Open(now);
  EXPECT_EQ(Shown(), "*rocks=played 3 days ago|demo=installed|");
  const auto& picture = keys.Menu().Current().entries[0].picture;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 24);
  EXPECT_EQ(keys.Menu().Current().entries[1].picture, nullptr);

  Press(KeyCode("down"));
  Press(KeyCode("return"));
  EXPECT_EQ(screen->TakeChosen(), dir.File("installed/demo/"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, ShellEvent::kClose) << "the library's window ends; the game plays";
  // Taking the choice also clears it, so the null result after Esc below cannot be a leftover from
  // this game.
  EXPECT_EQ(screen->TakeChosen(), std::nullopt) << "once";
  out.clear();
  Press(KeyCode("escape"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, ShellEvent::kClose);
  EXPECT_EQ(screen->TakeChosen(), std::nullopt) << "Esc quits without a game";
}

TEST_F(LibraryScreenTest, AGoneGameSaysSoCannotPlayAndIsForgottenWithDelete) {
  library->Played(dir.File("elsewhere/rocks"), 100);
  std::filesystem::remove_all(dir.File("elsewhere/rocks"));
  Open(200);
  // The entry comes from the record of plays, which outlasts the folder, so the game is still
  // listed but marked as gone.
  EXPECT_EQ(Shown(), "*rocks=gone|demo=installed|");
  EXPECT_NE(Notes().find("rocks is gone: "), std::string::npos) << Notes();
  Press(KeyCode("return"));
  EXPECT_TRUE(out.empty()) << "nothing to play";
  Press(KeyCode("delete"));
  EXPECT_EQ(Shown(), "*demo=installed|");
  // A second library on the same places sees only what was saved: demo is found again by its
  // folder, and rocks no longer has a record.
  GameLibrary reread(library->GetPlaces());
  reread.Load();
  EXPECT_EQ(reread.Entries().size(), 1u) << "forgotten in the record too";
  Press(KeyCode("delete"));
  EXPECT_EQ(Shown(), "*demo=installed|") << "an installed game stays";
}

TEST(PlayedLabel, SaysWhenInDaysThenByDate) {
  // Labels go by calendar day and not by hours passed. The base is midday because just after
  // midnight even a minute earlier would count as yesterday.
  const int64_t now = LocalDay(1767225600) * 86400 + 12 * 3600;  // local noon, give or take the offset
  EXPECT_EQ(PlayedLabel(0, now), "new");
  EXPECT_EQ(PlayedLabel(now - 60, now), "played today");
  EXPECT_EQ(PlayedLabel(now - 86400, now), "played yesterday");
  EXPECT_EQ(PlayedLabel(now - 5 * 86400, now), "played 5 days ago");
  // Five days back is still counted in days, while thirty days back gives the date.
  EXPECT_EQ(PlayedLabel(now - 30 * 86400, now), "played on " + LocalDate(now - 30 * 86400));
}

}  // namespace
}  // namespace zub
