// The player's own keys and clicks, shell-neutral: what reaches the game,
// what the shell is asked to do, and where a pointer lands on the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "input/key_codes.h"
#include "shell/overlay.h"
#include "shell/player_keys.h"

namespace zub {
namespace {

// Stands in for the shell. Each callback but CopyText appends its own word and a space to `done`,
// so a test can compare which requests came, how often and in what order; CopyText keeps just the
// last text, apart from `done`.
struct RecordedActions : PlayerKeys::Actions {
  void ToggleFullScreen() override { done += "fullscreen "; }
  void RequestScreenshot() override { done += "screenshot "; }
  void CopyText(const std::string& text) override { copied = text; }
  void ShowOverlay() override { done += "overlay "; }
  std::string done;
  std::string copied;
};

// The events as "kind:code" words.
std::string Kinds(const std::vector<ShellEvent>& events) {
  // Each word ends in a space, so expected strings do too, and no events give "". Literals such as
  // "2:27 3:27 " also pin the numbers of the kinds: 2 is a key's press, 3 its release, with 27 the
  // code of Esc.
  std::string kinds;
  for (const ShellEvent& e : events) kinds += std::to_string(e.kind) + ":" + std::to_string(e.code) + " ";
  return kinds;
}

// Events gather in `out` over several calls until Take empties it, so an expectation covers what
// happened since the last Take. `actions` is declared before `keys` because members are built in
// that order and `keys` is built from it.
class PlayerKeysTest : public ::testing::Test {
 protected:
  PlayerKeysTest() { keys.SetOverlay(&overlay); }

  // A key's press and release, as a shell whose game codes are the keys' own.
  bool Press(int32_t code, bool alt = false, bool control = false) {
    // The fields in order are code, down, repeat, alt and control; tests that call HandleKey
    // themselves rely on the same order and leave the tail at its defaults.
    PlayerKeys::Key key{code, true, false, alt, control};
    const bool down = keys.HandleKey(key, code, out);
    key.down = false;
    const bool up = keys.HandleKey(key, code, out);
    // The press itself may close a menu or hide an error, so the release arrives in another state
    // than the press did; it must still get the same answer. The result is true when the player or
    // the game took the key, false when it is left to others.
    EXPECT_EQ(down, up) << "a key's release goes where its press went";
    return down;
  }
  std::string Take() {
    const std::string kinds = Kinds(out);
    out.clear();
    return kinds;
  }

  RecordedActions actions;
  Overlay overlay;
  PlayerKeys keys{actions};
  std::vector<ShellEvent> out;
};

// The cases share one fixture, so the log that F1 opens in the first row has paused the game for
// the rows after it. None of these expects a kActivate, so none of their keys may end that pause.
TEST_F(PlayerKeysTest, ThePlayersKeysNeverReachTheGame) {
  struct Case {
    int32_t code;
    bool alt;
    std::string events;
    std::string done;
  };
  const std::string reload = std::to_string(ShellEvent::kReload) + ":0 ";
  const std::string mute = std::to_string(ShellEvent::kToggleMute) + ":0 ";
  const Case cases[] = {
      {KeyCode("f1"), false, std::to_string(ShellEvent::kDeactivate) + ":0 ", "overlay "},
      {KeyCode("f5"), false, reload, ""},
      {KeyCode("f8"), false, mute, "overlay "},
      {KeyCode("f11"), false, "", "fullscreen "},
      {KeyCode("return"), true, "", "fullscreen "},
      {KeyCode("f12"), false, "", "screenshot "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // `done` grows over the whole test, unlike `out`, which Take empties; without this the exact
    // comparison below would see the words of earlier rows.
    actions.done.clear();
    EXPECT_TRUE(Press(c.code, c.alt));
    EXPECT_EQ(Take(), c.events);
    EXPECT_EQ(actions.done, c.done);
  }
}

TEST_F(PlayerKeysTest, F1ShowsAndHidesTheLog) {
  Press(KeyCode("f1"));
  EXPECT_TRUE(overlay.ConsoleShown());
  Press(KeyCode("f1"));
  EXPECT_FALSE(overlay.ConsoleShown());
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kDeactivate) + ":0 " + std::to_string(ShellEvent::kActivate) + ":0 ")
      << "the game is paused while the log is shown";
}

TEST_F(PlayerKeysTest, AutoRepeatOfAPlayersKeyActsOnce) {
  // The key is held rather than pressed twice: no release comes between the two calls. The repeat
  // still counts as taken, but a second kToggleMute would undo the first.
  PlayerKeys::Key f8{KeyCode("f8"), true, false};
  keys.HandleKey(f8, f8.code, out);
  f8.repeat = true;
  EXPECT_TRUE(keys.HandleKey(f8, f8.code, out));
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kToggleMute) + ":0 ");
}

TEST_F(PlayerKeysTest, KeysAShellLeavesToOthersAreNeitherThePlayersNorTheGames) {
  // A second PlayerKeys beside the fixture's, sharing its `actions` and `out`, with three features
  // switched off. No overlay is set on it, so this path has to work without one.
  PlayerKeys page(actions, {.reload = false, .fullScreen = false, .screenshot = false});
  for (const int32_t code : {KeyCode("f5"), KeyCode("f11"), KeyCode("f12")}) {
    EXPECT_FALSE(page.HandleKey({code, true}, 0, out)) << code;
  }
  // True here means the game took the key: with full screen switched off, Alt no longer turns
  // Return into a player's key, and it goes out as a plain kKeyDown with code 13.
  EXPECT_TRUE(page.HandleKey({KeyCode("return"), true, false, true}, KeyCode("return"), out))
      << "Alt+Return is the game's Return";
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kKeyDown) + ":13 ");
  EXPECT_EQ(actions.done, "");
}

// The game runs only while it is not paused and has both focus and visibility. An event is sent
// when that combined state changes, not when one of its parts does.
TEST_F(PlayerKeysTest, PauseIsAFocusLossThatTheFocusDoesNotUndo) {
  const std::string lost = std::to_string(ShellEvent::kDeactivate) + ":0 ";
  const std::string gained = std::to_string(ShellEvent::kActivate) + ":0 ";
  Press(KeyCode("pause"));
  EXPECT_EQ(Take(), lost);
  EXPECT_FALSE(keys.Active());
  keys.SetFocused(false, out);
  keys.SetFocused(true, out);
  EXPECT_EQ(Take(), "") << "a paused game stays paused when the window gets the focus";
  Press(KeyCode("pause"));
  EXPECT_EQ(Take(), gained);
  // Losing the focus sends the one kDeactivate; the pause and resume that follow happen while the
  // game is already inactive and send nothing. Then the focus gives kActivate, hiding kDeactivate
  // and showing kActivate again, which is the gained, lost, gained at the end.
  keys.SetFocused(false, out);
  Press(KeyCode("pause"));
  Press(KeyCode("pause"));
  EXPECT_EQ(Take(), lost) << "pausing and resuming without the focus changes nothing";
  keys.SetFocused(true, out);
  keys.SetVisible(false, out);
  keys.SetVisible(true, out);
  EXPECT_EQ(Take(), gained + lost + gained);
}

TEST_F(PlayerKeysTest, EscAndCtrlCBelongToAShownErrorAndKeepTheirRelease) {
  const int32_t esc = KeyCode("escape"), c = KeyCode("c");
  Press(esc);
  EXPECT_EQ(Take(), "2:27 3:27 ") << "without an error Esc is the game's";
  // The report is given raw so that the copied text shows the rewriting: the "ERR||" prefix goes,
  // and [string "MAIN.ZUB"]:4: becomes main.zub:4: in both the message and the traceback line.
  overlay.ReportError("ERR||[string \"MAIN.ZUB\"]:4: boom", {"[string \"MAIN.ZUB\"]:4: in function 'onmainloop'"});
  Press(c);
  EXPECT_EQ(Take(), "2:67 3:67 ") << "C alone is the game's";
  Press(c, false, true);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(actions.copied, "main.zub:4: boom\nstack traceback:\n\tmain.zub:4: in function 'onmainloop'\n");
  // Sent as a bare repeat without a release, so only "2:27 " comes out. A held Esc therefore
  // cannot dismiss an error that appears while it is down; that takes a fresh press.
  keys.HandleKey({esc, true, true}, esc, out);
  EXPECT_EQ(Take(), "2:27 ") << "an auto-repeat is the game's";
  EXPECT_TRUE(overlay.ErrorShown());
  // The error is already hidden when the release of this press arrives, yet the empty Take below
  // requires that the game sees neither half.
  Press(esc);
  EXPECT_FALSE(overlay.ErrorShown());
  EXPECT_EQ(actions.done, "overlay overlay ") << "the copy's toast, the dismissal";
  EXPECT_EQ(Take(), "");
  Press(esc);
  EXPECT_EQ(Take(), "2:27 3:27 ") << "with the error hidden Esc is the game's again";
}

TEST_F(PlayerKeysTest, AClickHidesAShownErrorInsteadOfReachingTheGame) {
  // Click positions are fractions of the picture, so 0.5, 0.5 is its middle whatever its size.
  EXPECT_TRUE(keys.ClickReachesGame(0.5, 0.5, out));
  overlay.ReportError("ERR||boom", {});
  EXPECT_FALSE(keys.ClickReachesGame(0.5, 0.5, out));
  EXPECT_FALSE(overlay.ErrorShown());
  EXPECT_EQ(actions.done, "overlay ");
  EXPECT_TRUE(keys.ClickReachesGame(0.5, 0.5, out));
  EXPECT_EQ(Take(), "");
}

TEST_F(PlayerKeysTest, TheTableTakesEveryFunctionKeyAndNoneOfTheHandheldsButtons) {
  for (int n = 1; n <= 12; ++n) {
    // Counts on the codes of F1 to F12 being consecutive: F12 is the code of F1 plus 11.
    const int32_t code = KeyCode("f1") + n - 1;
    EXPECT_TRUE(IsPlayerKey(code)) << "F" << n;
  }
  for (const int32_t code : kHandheldKeyCodes) {
    EXPECT_FALSE(IsPlayerKey(code)) << code;
    // True again, but for the other reason: the game took the key, as the press and release in
    // `out` show. IsPlayerKey is what tells the two apart.
    EXPECT_TRUE(Press(code));
    EXPECT_EQ(Take(), "2:" + std::to_string(code) + " 3:" + std::to_string(code) + " ") << "the game's";
  }
  // The keys of states and time are actions for the frame loop's client, a
  // held one's release too.
  const std::string action = std::to_string(ShellEvent::kPlayerAction) + ":";
  // F2 acts on its press alone, so one event comes out of the press and release; the held keys
  // below send one for each.
  EXPECT_TRUE(Press(KeyCode("f2")));
  EXPECT_EQ(Take(), action + std::to_string(static_cast<int>(PlayerAction::kSaveState)) + " ");
  for (const auto& [code, held] : {std::pair{KeyCode("tab"), PlayerAction::kFastForwardHold},
                                   std::pair{KeyCode("backspace"), PlayerAction::kRewind}}) {
    EXPECT_TRUE(Press(code)) << code;
    const std::string one = action + std::to_string(static_cast<int>(held)) + " ";
    // Kinds prints only kind and code, so the press and the release of a held key look the same
    // here.
    EXPECT_EQ(Take(), one + one) << "pressed, and let go";
  }
  EXPECT_EQ(actions.done, "");
  // A feature's key without the feature is neither the player's nor the game's.
  EXPECT_FALSE(Press(KeyCode("f9")));
  EXPECT_EQ(Take(), "");
}

TEST_F(PlayerKeysTest, AFeatureTakesItsKeyAndAnEntryBeforeQuit) {
  int opened = 0;
  // Registering also puts an entry into the main page and renews its notes, so the references to
  // both are fetched afterwards; an insertion may move a vector's elements.
  keys.AddFeature(PlayerAction::kControls, "Controls", [&](std::vector<ShellEvent>&) { ++opened; });
  EXPECT_TRUE(Press(KeyCode("f9")));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Take(), "");
  const auto& entries = keys.Menu().Main().entries;
  // Guards the size() - 2 below, which would wrap round to a huge index on a shorter list.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[entries.size() - 2].Label(), "Controls");
  EXPECT_EQ(entries[entries.size() - 2].keys, "F9");
  EXPECT_EQ(entries.back().Label(), "Quit");
  const auto& notes = keys.Menu().Main().notes;
  // Exactly one note with F9 and one heading show that the notes are made anew when a feature is
  // added, not appended to the old ones.
  EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const std::string& n) { return n.find("F9") != n.npos; }), 1);
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "the player's keys:"), 1) << "the notes made once";
}

class PauseMenuTest : public PlayerKeysTest {
 protected:
  const std::string lost = std::to_string(ShellEvent::kDeactivate) + ":0 ";
  const std::string gained = std::to_string(ShellEvent::kActivate) + ":0 ";
  // The labels of the entries, the chosen one marked.
  std::string Entries() {
    std::string labels;
    const PauseMenu& menu = keys.Menu();
    for (size_t i = 0; i < menu.Current().entries.size(); ++i)
      labels += (i == menu.Selected() ? "*" : "") + menu.Current().entries[i].Label() + "|";
    return labels;
  }
};

TEST_F(PauseMenuTest, PauseOrF10OpenItAsAFocusLossAndItTakesEveryKey) {
  // The second round starts from the state the first one left, so it also checks that closing with
  // Esc restores a menu that can be opened again.
  for (const int32_t opener : {KeyCode("pause"), KeyCode("f10")}) {
    SCOPED_TRACE(opener);
    Press(opener);
    EXPECT_TRUE(keys.Menu().Shown());
    EXPECT_FALSE(keys.Active());
    EXPECT_EQ(Take(), lost);
    EXPECT_TRUE(overlay.Visible());
    for (const int32_t code : {KeyCode("left"), KeyCode("a"), KeyCode("down"), KeyCode("escape")})
      EXPECT_TRUE(Press(code));
    EXPECT_FALSE(keys.Menu().Shown()) << "Esc closed it";
    EXPECT_EQ(Take(), gained) << "no key reached the game, and closing is the focus gain";
  }
}

TEST_F(PauseMenuTest, TheArrowsAndEnterChooseAndTheReleaseStaysThePlayers) {
  Press(KeyCode("pause"));
  Take();
  EXPECT_EQ(Entries(), "*Resume|Reload|Screenshot|Sound: on|Full screen|Log|Quit|");
  // From Resume, entry 0, Up wraps to Quit, entry 6. The three Downs that follow go to 0, 1 and 2,
  // so Return lands on Screenshot.
  Press(KeyCode("up"));
  EXPECT_EQ(Entries(), "Resume|Reload|Screenshot|Sound: on|Full screen|Log|*Quit|") << "the choice wraps round";
  Press(KeyCode("down"));
  Press(KeyCode("down"));
  Press(KeyCode("down"));
  Press(KeyCode("return"));
  // Searched for rather than compared whole, since ShowOverlay may have added its own words to
  // `done` around it.
  EXPECT_NE(actions.done.find("screenshot"), std::string::npos) << "the third entry";
  Press(KeyCode("down"));
  EXPECT_EQ(Entries(), "Resume|Reload|Screenshot|*Sound: on|Full screen|Log|Quit|");
  Press(KeyCode("return"));
  EXPECT_EQ(Entries(), "Resume|Reload|Screenshot|*Sound: off|Full screen|Log|Quit|");
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kToggleMute) + ":0 ");
  EXPECT_TRUE(keys.Menu().Shown()) << "the sound entry leaves the menu up";

  // Enter on Resume closes it as its press comes; its release, which comes
  // to a running game, stays the player's.
  keys.Menu().Select(0);
  const PlayerKeys::Key enter{KeyCode("return"), true};
  EXPECT_TRUE(keys.HandleKey(enter, enter.code, out));
  EXPECT_EQ(Take(), gained);
  EXPECT_TRUE(keys.HandleKey({KeyCode("return"), false}, KeyCode("return"), out));
  EXPECT_EQ(Take(), "");
  EXPECT_TRUE(Press(KeyCode("return")));
  EXPECT_EQ(Take(), "2:13 3:13 ") << "after it, Return is the game's again";
}

TEST_F(PauseMenuTest, EntriesAskTheShellOrTheFrameLoop) {
  struct Case {
    size_t entry;
    std::string events;
    std::string done;
    bool stillShown;
  };
  const std::string reload = std::to_string(ShellEvent::kReload) + ":0 ";
  const std::string close = std::to_string(ShellEvent::kClose) + ":0 ";
  // Entries 3 and 5, Sound and Log, are left out. Reload sends its kReload before the kActivate of
  // the closing menu, and Quit only asks for the close, leaving the menu up.
  const Case cases[] = {
      {0, gained, "", false},          {1, reload + gained, "", false}, {2, "", "screenshot ", true},
      {4, "", "fullscreen ", true},    {6, close, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    keys.OpenMenu(out);
    Take();
    actions.done.clear();
    keys.Menu().Choose(c.entry, out);
    EXPECT_EQ(Take(), c.events);
    // Only the start of `done` is compared, so words may follow; an empty expectation matches
    // whatever was recorded.
    EXPECT_EQ(actions.done.find(c.done), 0u) << actions.done;
    EXPECT_EQ(keys.Menu().Shown(), c.stillShown);
    // Entries that leave the menu up still need it closed before the next round, and the kActivate
    // this may send is dropped with the clear.
    keys.CloseMenu(out);
    out.clear();
  }
}

TEST_F(PauseMenuTest, APageLeavesOutWhatTheShellLeavesToOthers) {
  PlayerKeys page(actions, {.reload = false, .fullScreen = false, .screenshot = false});
  page.SetOverlay(&overlay);
  std::string labels;
  for (const PauseMenu::Entry& entry : page.Menu().Main().entries) labels += entry.Label() + "=" + entry.keys + "|";
  // The three switches act differently on the menu: without screenshot the entry is gone, without
  // reload the entry stays but names no key, and Full screen keeps both its entry and F11.
  EXPECT_EQ(labels, "Resume=F10, Pause|Reload=|Sound: on=F8|Full screen=F11|Log=F1|Quit=|");
  for (const std::string& note : page.Menu().Main().notes) {
    EXPECT_EQ(note.find("F5"), std::string::npos) << note;
    EXPECT_EQ(note.find("F12"), std::string::npos) << note;
  }
}

TEST_F(PauseMenuTest, AClickChoosesTheEntryDrawnThere) {
  keys.OpenMenu(out);
  Take();
  OverlayPicture picture;
  overlay.Render(240, 320, picture);
  // The rows of the entries: the first one found from the top is Resume.
  std::optional<double> resume;
  // Asks the overlay for the row instead of fixing a position, so a change of layout does not
  // break the test. Each of the 320 rows is probed at its centre: y = 100 gives 100.5 / 320, about
  // 0.314.
  for (int y = 0; y < 320 && !resume; ++y)
    if (overlay.MenuEntryAt(0.5, (y + 0.5) / 320) == 0u) resume = (y + 0.5) / 320;
  ASSERT_TRUE(resume);
  EXPECT_FALSE(keys.ClickReachesGame(0.5, 0.01, out)) << "a click beside the entries is the menu's too";
  EXPECT_TRUE(keys.Menu().Shown());
  EXPECT_FALSE(keys.ClickReachesGame(0.5, *resume, out));
  EXPECT_FALSE(keys.Menu().Shown());
  EXPECT_EQ(Take(), gained);
}

TEST_F(PauseMenuTest, FeaturesAddEntriesAndPagesOfTheirOwn) {
  int chosen = 0;
  // Pushed straight onto the main page, the entry comes after Quit and is thus the last, which is
  // the index chosen below. AddFeature would have put it before Quit.
  keys.Menu().Main().entries.push_back({"Save state", "F2", [&](std::vector<ShellEvent>&) {
                                          keys.Menu().Push({"slots", {{"Slot 1", "", [&](auto&) { ++chosen; }}}, {}});
                                        }});
  keys.OpenMenu(out);
  keys.Menu().Choose(keys.Menu().Main().entries.size() - 1, out);
  EXPECT_EQ(keys.Menu().Current().title, "slots");
  EXPECT_TRUE(std::find(overlay.Text().begin(), overlay.Text().end(), "> Slot 1") != overlay.Text().end());
  Press(KeyCode("return"));
  EXPECT_EQ(chosen, 1);
  Press(KeyCode("escape"));
  EXPECT_EQ(keys.Menu().Current().title, "paused") << "Esc goes back a page";
  EXPECT_TRUE(keys.Menu().Shown());
  Press(KeyCode("escape"));
  EXPECT_FALSE(keys.Menu().Shown());
}

// A page of a feature (the library, the controls screen) with its own keys,
// its own Esc, pad buttons as they are, a picture and more entries than fit.
TEST_F(PauseMenuTest, APageHasKeysEscAndPadButtonsOfItsOwnAndScrollsItsEntries) {
  std::string did;
  PauseMenu::Page page{"games", {}, {"delete: remove"}};
  for (int i = 0; i < 20; ++i) page.entries.push_back({"game " + std::to_string(i), "", nullptr});
  auto thumbnail = std::make_shared<OverlayPicture>();
  thumbnail->width = 2;
  thumbnail->height = 2;
  thumbnail->rgba.assign(16, 0);
  for (int i = 0; i < 4; ++i) thumbnail->rgba[i * 4 + 1] = thumbnail->rgba[i * 4 + 3] = 255;  // green
  page.entries[15].picture = thumbnail;
  // Returning false hands the key back to the menu, which keeps its own keys such as Esc working
  // on a page with a handler. The press and release of Delete together run this once.
  page.key = [&](int32_t code, std::vector<ShellEvent>&) {
    if (code != KeyCode("delete")) return false;
    did += "delete ";
    return true;
  };
  // Both buttons reach the handler and are noted in `did`, but only Y is taken; A returns false
  // and is left for the caller.
  page.pad = [&](PadButton button, std::vector<ShellEvent>&) {
    did += std::string(NameOf(button).name) + " ";
    return button == PadButton::kY;
  };
  // Replaces the usual step back a page: it only adds a kClose and pops nothing, so "games" is
  // still the current page at the end.
  page.escape = [&](std::vector<ShellEvent>& events) { events.push_back(ShellEvent{ShellEvent::kClose}); };
  // Pushed before the menu is opened; opening it shows this page rather than going back to the
  // main one.
  keys.Menu().Push(page);
  keys.OpenMenu(out);
  Take();

  EXPECT_TRUE(Press(KeyCode("delete")));
  EXPECT_TRUE(keys.PadButtonDown(PadButton::kY, out));
  EXPECT_FALSE(keys.PadButtonDown(PadButton::kA, out)) << "left to move in the menu";
  EXPECT_EQ(did, "delete y a ");

  // The twelve entries around the chosen one, and how many more there are.
  keys.Menu().Select(15);
  auto shows = [&](const std::string& line) {
    const auto text = overlay.Text();
    return std::find(text.begin(), text.end(), line) != text.end();
  };
  EXPECT_TRUE(shows("  ^ 8 more"));
  EXPECT_TRUE(shows("> game 15"));
  EXPECT_TRUE(shows("  game 19"));
  EXPECT_FALSE(shows("  v 0 more")) << "none below the last";
  EXPECT_FALSE(shows("  game 7"));
  OverlayPicture drawn;
  overlay.Render(240, 320, drawn);
  size_t green = 0;
  for (size_t i = 0; i < drawn.rgba.size(); i += 4)
    if (drawn.rgba[i] < 40 && drawn.rgba[i + 1] > 200 && drawn.rgba[i + 2] < 40) ++green;
  // The picture has only 4 pixels, so more than 500 green ones in the drawing mean it was scaled
  // up.
  EXPECT_GT(green, 500u) << "the chosen entry's picture, under the title";
  keys.Menu().Select(3);
  // Renders into the same picture as before, so a count of zero also shows that nothing of the
  // earlier drawing remains.
  overlay.Render(240, 320, drawn);
  green = 0;
  for (size_t i = 0; i < drawn.rgba.size(); i += 4)
    if (drawn.rgba[i] < 40 && drawn.rgba[i + 1] > 200 && drawn.rgba[i + 2] < 40) ++green;
  EXPECT_EQ(green, 0u) << "an entry without a picture shows none";
  EXPECT_TRUE(shows("  v 8 more"));

  Press(KeyCode("escape"));
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kClose) + ":0 ") << "the page's own Esc";
  EXPECT_EQ(keys.Menu().Current().title, "games");
}

// A pad moves in the menu with the handheld's buttons it presses; with the
// menu hidden they are the game's.
TEST_F(PauseMenuTest, APadMovesInTheMenuWithTheHandheldsButtons) {
  auto pad = [](int32_t code) { return std::vector<ShellEvent>{{ShellEvent::kKeyDown, code}, {ShellEvent::kKeyUp, code}}; };
  keys.PadKeys(pad(32), out);
  EXPECT_EQ(Take(), "2:32 3:32 ");
  keys.OpenMenu(out);
  Take();
  // Two presses with their releases move the choice by two, from 0 to 2, so releases do not move
  // it. Up then leads back to 1, Reload. The release of Fire 1 comes after the menu has closed and
  // must not reach the game, as the exact events below require.
  keys.PadKeys(pad(40), out);
  keys.PadKeys(pad(40), out);
  EXPECT_EQ(keys.Menu().Selected(), 2u) << "Down moves";
  keys.PadKeys(pad(38), out);
  keys.PadKeys(pad(32), out);  // Fire 1 chooses Reload
  EXPECT_FALSE(keys.Menu().Shown());
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kReload) + ":0 " + gained);
  keys.OpenMenu(out);
  Take();
  keys.PadKeys(pad(17), out);  // Fire 2 goes back: closes the first page
  EXPECT_FALSE(keys.Menu().Shown());
}

TEST_F(PauseMenuTest, TheLogConsolePausesTheGameAndTabCyclesItsFilter) {
  Press(KeyCode("f1"));
  EXPECT_TRUE(overlay.ConsoleShown());
  EXPECT_EQ(Take(), lost);
  // With the log up Tab changes the filter and is no longer fast forward: the empty Take below
  // would show a kPlayerAction.
  Press(KeyCode("tab"));
  EXPECT_EQ(overlay.Filter(), Overlay::ConsoleFilter::kErrors);
  Press(KeyCode("a"));
  EXPECT_EQ(Take(), "") << "the game gets no key while the log is up";
  Press(KeyCode("escape"));
  EXPECT_FALSE(overlay.ConsoleShown());
  EXPECT_EQ(Take(), gained);
  // Opened from the menu, the log lies over it; closing it shows the menu again.
  keys.OpenMenu(out);
  Press(KeyCode("f1"));
  Press(KeyCode("f1"));
  EXPECT_TRUE(keys.Menu().Shown());
  // One kDeactivate for three steps: the menu has already paused the game when the log opens over
  // it, and closing the log cannot resume it while the menu is still up.
  EXPECT_EQ(Take(), lost);
}

TEST_F(PlayerKeysTest, EscOrQClosesTheNoGameScreen) {
  overlay.ShowNoGame({"ZUB", "no game to play"});
  const std::string close = std::to_string(ShellEvent::kClose) + ":0 ";
  // The second key runs after the first without showing the screen again, so Esc must only ask for
  // the close and leave the screen up.
  for (const int32_t code : {KeyCode("escape"), KeyCode("q")}) {
    EXPECT_TRUE(Press(code));
    EXPECT_EQ(Take(), close);
  }
}

TEST_F(PlayerKeysTest, APageReleasesTheHeldKeysWhenItLosesTheFocus) {
  PlayerKeys page(actions, {.reload = false, .fullScreen = false, .screenshot = false, .releaseHeldKeys = true});
  const int32_t left = KeyCode("left"), a = KeyCode("a");
  page.HandleKey({left, true}, left, out);
  page.HandleKey({a, true}, a, out);
  page.HandleKey({a, false}, a, out);
  page.HandleKey({a, true, true}, a, out);
  // Press of Left, press of A, release of A, then A's repeat: four events, and the check keeps
  // out[3] in range. The repeat follows a release, so it is passed on as a first press; the next
  // one finds A held and stays a repeat.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_FALSE(out[3].repeat) << "a repeat of a key the game does not hold is a press";
  page.HandleKey({a, true, true}, a, out);
  EXPECT_TRUE(out[4].repeat);
  out.clear();
  page.SetFocused(false, out);
  // The releases of Left (37) and A (65) come before the kDeactivate, so the game still receives
  // them while active.
  EXPECT_EQ(Kinds(out), "3:37 3:65 " + std::to_string(ShellEvent::kDeactivate) + ":0 ");
  out.clear();
  page.SetFocused(true, out);
  page.SetFocused(false, out);
  EXPECT_EQ(Kinds(out), "0:0 1:0 ") << "released once";

  // The desktop's keyboard reports its own releases, and its repeats as they come.
  keys.HandleKey({left, true}, left, out);
  keys.HandleKey({a, true, true}, a, out);
  out.clear();
  keys.SetFocused(false, out);
  EXPECT_EQ(Take(), std::to_string(ShellEvent::kDeactivate) + ":0 ");
}

TEST(PointerToDevice, ThePictureIsScaledBackAndTurnedToTheNaturalOrientation) {
  // A 240x320 device shown at twice its size, 10 pixels in from the left and
  // 4 from the top (the back buffer of a turned device is 320x240).
  struct Case {
    int orientation;
    double x, y;
    int32_t deviceX, deviceY;
  };
  // Positions are taken relative to the picture, halved and rounded down: 489 gives 479 / 2 =
  // 239.5, so 239, while 9 gives -0.5, so -1 and not 0, which keeps a point just outside apart
  // from the first pixel. In orientation 3, x = 648 is 319 across the turned picture and becomes
  // the device's y, with its x at 239.
  const Case cases[] = {
      {0, 10, 4, 0, 0},     {0, 11.9, 5.9, 0, 0},   {0, 12, 6, 1, 1},      {0, 489, 643, 239, 319},
      {0, 9, 3, -1, -1},    {2, 10, 4, 239, 319},   {3, 10, 4, 239, 0},    {3, 10 + 2 * 319, 4, 239, 319},
      {1, 10, 4, 0, 319},   {1, 10, 4 + 2 * 239, 239, 319},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " at " << c.x << "," << c.y);
    const bool turned = c.orientation == 1 || c.orientation == 3;
    // A turned device is shown 640 wide and 480 high, while the 240 and 320 passed below stay the
    // natural size in each case.
    const ShownPicture shown{10, 4, turned ? 640.0 : 480.0, turned ? 480.0 : 640.0};
    int32_t x = 0, y = 0;
    PointerToDevice(c.x, c.y, shown, c.orientation, 240, 320, x, y);
    EXPECT_EQ(x, c.deviceX);
    EXPECT_EQ(y, c.deviceY);
  }
}

}  // namespace
}  // namespace zub
