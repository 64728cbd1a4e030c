// The desktop shell on SDL's dummy video driver: the player's own keys,
// game controllers and screenshots.
#include "backends/sdl/sdl_shell.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "input/controls.h"
#include "input/key_codes.h"
#include "platform/game_files.h"

namespace zub {
namespace {

// Queues made-up SDL events and checks which ShellEvents, window settings and screenshot files the
// shell makes of them. Most tests share a fixture with a window and a temporary directory; they
// push events, drain the shell, and call Present where a file is to be written. The controller
// test builds its own shell instead, because the mapping file and the virtual pad must exist
// before the window is created. It follows one button from the pad through the mapping and the
// player's controls to the key code the game gets, and this free function queues its keyboard
// events.
void PushKeyEvent(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

class SdlShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // mkdtemp fills in the X's in place, hence the writable array.
    char pattern[] = "/tmp/zub-sdl-XXXXXX";
    dir = mkdtemp(pattern);
    shell = std::make_unique<SdlShell>();
    shell->SetScreenshotDirectory(dir + "/");
    ASSERT_TRUE(shell->CreateWindow("ZUB 0.2462", 240, 320, 0));
    // Clears what creating the window queued, since the tests compare exact event counts.
    Drain();
  }
  void TearDown() override {
    // The shell goes first, so that nothing is using the directory when it is removed.
    shell.reset();
    std::filesystem::remove_all(dir);
  }
  std::vector<ShellEvent> Drain() {
    std::vector<ShellEvent> events;
    ShellEvent e;
    while (shell->PollEvent(e)) events.push_back(e);
    return events;
  }
  // Unlike the free function above, this can set modifiers and mark a press as the keyboard's
  // auto-repeat.
  void PushKey(SDL_Keycode key, bool down, uint16_t mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  // For an axis motion, button carries the axis number and axisValue its position; for the button
  // events axisValue is ignored.
  void PushPad(uint32_t type, uint8_t button, int16_t axisValue = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_CONTROLLERAXISMOTION) {
      // The id 7 belongs to no pad that these tests open; the events alone have to be enough for
      // the shell.
      e.caxis.which = 7;
      e.caxis.axis = button;
      e.caxis.value = axisValue;
    } else {
      e.cbutton.which = 7;
      e.cbutton.button = button;
    }
    SDL_PushEvent(&e);
  }
  std::string dir;
  std::unique_ptr<SdlShell> shell;
};

TEST_F(SdlShellTest, KeysArriveAsVirtualKeyCodes) {
  PushKey(SDLK_LEFT, true);
  // A repeated press still reaches the game, marked as a repeat, whereas F5 below drops its
  // repeats.
  PushKey(SDLK_a, true, KMOD_NONE, true);
  PushKey(SDLK_SPACE, false);
  const auto events = Drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, ShellEvent::kKeyDown);
  EXPECT_EQ(events[0].code, 37);
  EXPECT_EQ(events[1].code, 65);
  EXPECT_TRUE(events[1].repeat);
  EXPECT_EQ(events[2].kind, ShellEvent::kKeyUp);
  EXPECT_EQ(events[2].code, 32);
}

TEST_F(SdlShellTest, F5AsksForAReloadAndNeverReachesTheGame) {
  PushKey(SDLK_F5, true);
  // The auto-repeat of a held key must not ask for a second reload.
  PushKey(SDLK_F5, true, KMOD_NONE, true);
  PushKey(SDLK_F5, false);
  const auto events = Drain();
  ASSERT_EQ(events.size(), 1u) << "one reload per press; no key event for the game";
  EXPECT_EQ(events[0].kind, ShellEvent::kReload);
}

TEST_F(SdlShellTest, FullScreenTogglesAreThePlayersOwn) {
  EXPECT_FALSE(shell->GetWindowPreferences().fullscreen);
  PushKey(SDLK_F11, true);
  PushKey(SDLK_F11, false);
  EXPECT_TRUE(Drain().empty()) << "F11 never reaches the game";
  EXPECT_TRUE(shell->GetWindowPreferences().fullscreen);
  // Alt+Return is the other toggle and leads back from the full screen that F11 switched on.
  // Neither the Alt nor the Return may show up as a game key.
  PushKey(SDLK_RETURN, true, KMOD_LALT);
  EXPECT_TRUE(Drain().empty());
  EXPECT_FALSE(shell->GetWindowPreferences().fullscreen);
  PushKey(SDLK_RETURN, true);
  const auto events = Drain();
  ASSERT_EQ(events.size(), 1u) << "plain Return is a game key";
  EXPECT_EQ(events[0].code, 13);
}

TEST_F(SdlShellTest, ControllersActAsTheButtons) {
  PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
  PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START);
  PushPad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
  // Stick values run from -32768 to 32767 with up negative, so -30000 is almost fully up and
  // arrives as the Up key, 38.
  PushPad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  const auto events = Drain();
  std::string seen;
  // Writes presses as "+code " and releases as "-code ", so the string shows that A became 32,
  // Start 13 and the pad's Right 39, in the order pushed.
  for (const ShellEvent& e : events) seen += (e.kind == ShellEvent::kKeyDown ? "+" : "-") + std::to_string(e.code) + " ";
  EXPECT_EQ(seen, "+32 +13 -32 +38 +39 ");
}

TEST_F(SdlShellTest, F12SavesTheNextShownFrame) {
  auto frame = Surface::Create(240, 320);
  // One red pixel, full red in 5-6-5 bits, at the top left corner.
  frame->Row(0)[0] = 0xF800;
  PushKey(SDLK_F12, true);
  EXPECT_TRUE(Drain().empty());
  shell->Present(*frame);
  // The first Present uses up the request, so the same frame shown again writes no second file.
  shell->Present(*frame);
  EXPECT_TRUE(std::filesystem::exists(dir + "/screenshot-0001.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/screenshot-0002.png")) << "one key press, one screenshot";
  // A new press takes the next free number and leaves the first file in place.
  PushKey(SDLK_F12, true);
  Drain();
  shell->Present(*frame);
  EXPECT_TRUE(std::filesystem::exists(dir + "/screenshot-0002.png"));
}

TEST_F(SdlShellTest, ScreenshotsGoWhereTheGamesNewFilesGo) {
  std::filesystem::create_directory(dir + "/game");
  // Leaves an empty zub.dat in the game's folder.
  std::fclose(std::fopen((dir + "/game/zub.dat").c_str(), "w"));
  GameFiles files(dir + "/game", dir + "/saves");
  files.ForceSavesFolder();  // as for a game played from its source folder
  shell->SetGameFiles(&files);
  // Takes back the directory set in SetUp, so the place has to come from the GameFiles object.
  shell->SetScreenshotDirectory("");
  auto frame = Surface::Create(240, 320);
  PushKey(SDLK_F12, true);
  Drain();
  shell->Present(*frame);
  // files is a local and the shell lives until TearDown, so the pointer has to be taken back
  // before the test ends.
  shell->SetGameFiles(nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir + "/saves/screenshot-0001.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/game/screenshot-0001.png"));
}

TEST_F(SdlShellTest, ADropIsOfferedAndATakenOneClosesTheWindow) {
  std::vector<std::string> offered;
  bool take = false;
  // The handler's answer decides: false leaves the shell as it was, true makes it send kClose.
  // Both locals are captured by reference, so a test can change the answer between drops.
  shell->SetDropHandler([&](const std::string& path) {
    offered.push_back(path);
    return take;
  });
  auto drop = [](const char* path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path);  // the shell frees it, as SDL's own
    SDL_PushEvent(&e);
  };
  drop("/home/ana/notes.txt");
  EXPECT_TRUE(Drain().empty()) << "refused: nothing happens";
  take = true;
  drop("/home/ana/Games/rocks");
  const auto events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ShellEvent::kClose);
  EXPECT_EQ(offered, (std::vector<std::string>{"/home/ana/notes.txt", "/home/ana/Games/rocks"}));
}

// A pad SDL knows nothing of, described by the player's gamecontrollerdb.txt:
// it plays as a controller, its buttons follow the person's controls, and a
// second one plugged in later plays too.
TEST(SdlShellPads, APadMappedByThePlayersFilePlaysAndFollowsTheControls) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The dummy driver's window never has the focus, without which SDL keeps
  // a pad's buttons to itself.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Virtual pads need the joystick subsystem, which is started here because there is no shell yet.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = 2;
  desc.nbuttons = 4;
  desc.vendor_id = 0x7a75;
  desc.product_id = 1;
  desc.name = "zub test pad";
  // This gives a device index, which the calls on devices not yet opened take.
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  // If SDL knew the pad already, the test would pass without the player's file being read.
  ASSERT_FALSE(SDL_IsGameController(index)) << "SDL has a mapping of its own for it";
  // A GUID is written as 32 hex digits and a closing zero, so 64 bytes are ample.
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);

  char pattern[] = "/tmp/zub-pads-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string mappings = dir + "/gamecontrollerdb.txt";
  // Buttons 3, 2, 1, 0 of the pad are its A, B, X, Y.
  FILE* file = std::fopen(mappings.c_str(), "w");
  ASSERT_NE(file, nullptr);
  // The line ties the pad's GUID to its layout: "a:b3" makes raw button 3 the A button. SDL uses a
  // line with a platform field only on that platform.
  std::fprintf(file, "# the player's own pads\n%s,zub test pad,a:b3,b:b2,x:b1,y:b0,leftx:a0,lefty:a1,platform:Linux,\n",
               guid);
  std::fclose(file);

  auto shell = std::make_unique<SdlShell>();
  // Set before the window is created, so that the mapping is known when the shell first meets the
  // pad.
  shell->SetControllerMappings(mappings);
  ASSERT_TRUE(shell->CreateWindow("ZUB 0.2462", 240, 320, 0));
  // Keeps key events and drops the rest, so window events cannot disturb the comparisons.
  auto drain = [&shell] {
    std::string keys;
    ShellEvent e;
    while (shell->PollEvent(e))
      if (e.kind == ShellEvent::kKeyDown || e.kind == ShellEvent::kKeyUp)
        keys += (e.kind == ShellEvent::kKeyDown ? "+" : "-") + std::to_string(e.code) + " ";
    return keys;
  };
  drain();
  // The test needs a handle of its own to move the virtual buttons.
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  drain();
  // Setting a virtual button changes just its state; SDL turns that into an event when the shell
  // next polls, hence the drain in the same step.
  auto press = [&](SDL_Joystick* which, int button, bool down) {
    SDL_JoystickSetVirtualButton(which, button, down ? 1 : 0);
    return drain();
  };
  EXPECT_EQ(press(pad, 3, true), "+32 ") << "the pad's A is Fire 1";
  EXPECT_EQ(press(pad, 3, false), "-32 ");
  EXPECT_EQ(press(pad, 1, true), "+16 ") << "its X is Fire 3";
  EXPECT_EQ(press(pad, 1, false), "-16 ");

  Controls controls = Controls::Defaults();
  // Replaces both lists of Fire 1, so its former key, Space, and its former pad button, A, no
  // longer count.
  controls.Set(KeyAssignment::kFire1, {{KeyCode("z")}, {PadButton::kY}});
  shell->SetControls(controls);
  EXPECT_EQ(press(pad, 3, true), "") << "A presses nothing now";
  EXPECT_EQ(press(pad, 3, false), "");
  EXPECT_EQ(press(pad, 0, true), "+32 ") << "Y is Fire 1";
  EXPECT_EQ(press(pad, 0, false), "-32 ");
  // Z stays down on purpose: the steps with the second pad rely on Fire 1 already being held.
  PushKeyEvent(SDLK_z, true);
  PushKeyEvent(SDLK_SPACE, true);
  // The game gets Fire 1 as code 32 whichever key or button stands for it.
  EXPECT_EQ(drain(), "+32 ") << "Z is Fire 1; Space presses nothing";

  // Plugged in while playing, the same kind of pad.
  const int second = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(second, 0);
  drain();
  SDL_Joystick* other = SDL_JoystickOpen(second);
  // Fire 1 can have several holders at once. The game sees a press when the first one takes hold
  // and a release when the last lets go, so here Z and the pad's Y make no extra events.
  EXPECT_EQ(press(other, 0, true), "") << "Z still holds Fire 1";
  PushKeyEvent(SDLK_z, false);
  EXPECT_EQ(drain(), "") << "the second pad's Y holds it still";
  SDL_JoystickClose(other);
  // The button is still down when the pad goes, and its release has to come from the shell, or the
  // game would see Fire 1 held for good.
  SDL_JoystickDetachVirtual(second);
  EXPECT_EQ(drain(), "-32 ") << "unplugged, its button lets go";

  SDL_JoystickClose(pad);
  // Destroyed ahead of its directory, like the fixture's shell.
  shell.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zub
