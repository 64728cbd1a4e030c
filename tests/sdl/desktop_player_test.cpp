// The desktop player from start to end in a real SDL shell (the dummy video
// driver): the library, a game chosen there and the way back, a game dropped
// on the window, and the person's keys and pads as the game's codes. The
// person's input is pushed into SDL's queue at known points of the run: the
// first poll of a window, or its Nth shown frame.
#include "desktop/desktop_player.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "backends/sdl/sdl_shell.h"
#include "platform/player_folders.h"
#include "support/game_runner.h"

namespace zub {
namespace {

// An SdlShell that calls `step` before each poll with the window's number
// (1 for the first window opened), how often it was polled and how many
// frames it showed.
class StepWindow : public DesktopWindow {
 public:
  explicit StepWindow(SdlShell& inner) : inner_(inner) {}
  std::function<void(int window, int polls, int frames)> step;
  // One title for each window opened, in order; its size is also the window number handed to step.
  std::vector<std::string> titles;

  bool CreateWindow(const std::string& title, int32_t w, int32_t h, int orientation) override {
    titles.push_back(title);
    // Polls and frames are counted per window, so a step can wait for "frame 5" of whichever
    // window is open.
    polls_ = frames_ = 0;
    return inner_.CreateWindow(title, w, h, orientation);
  }
  bool PollEvent(ShellEvent& event) override {
    // The step runs before the inner poll, so input it pushes can be returned by this very call.
    // It runs on every poll, many times per frame, so each step has to guard against pushing its
    // input twice.
    if (step) step(static_cast<int>(titles.size()), ++polls_, frames_);
    return inner_.PollEvent(event);
  }
  void Present(const Surface& backBuffer) override {
    ++frames_;
    inner_.Present(backBuffer);
  }
  void DestroyWindow() override { inner_.DestroyWindow(); }
  void FatalError(const std::string& text, const std::string& title) override { inner_.FatalError(text, title); }
  Clock& GetClock() override { return inner_.GetClock(); }
  void SetWindowPreferences(const WindowPreferences& p) override { inner_.SetWindowPreferences(p); }
  WindowPreferences GetWindowPreferences() const override { return inner_.GetWindowPreferences(); }
  void SetOverlay(Overlay* overlay) override { inner_.SetOverlay(overlay); }
  void SetGameFiles(GameFiles* files) override { inner_.SetGameFiles(files); }
  bool StopRequestedWhileBusy() override { return inner_.StopRequestedWhileBusy(); }
  // Caps each pause at 5 ms, so a window that SDL reports as inactive does not slow the test.
  void WaitWhileInactive(uint32_t ms) override { inner_.WaitWhileInactive(std::min<uint32_t>(ms, 5)); }
  PlayerKeys& Keys() override { return inner_.Keys(); }
  void SetControls(const Controls& controls) override { inner_.SetControls(controls); }
  void SetControllerMappings(const std::string& file) override { inner_.SetControllerMappings(file); }
  void SetDropHandler(std::function<bool(const std::string&)> h) override { inner_.SetDropHandler(std::move(h)); }
  void SetScreenshotHandler(std::function<void(const Surface&, const std::string&)> h) override {
    inner_.SetScreenshotHandler(std::move(h));
  }
  void SetScreenshotDirectory(const std::string& directory) override { inner_.SetScreenshotDirectory(directory); }
  void SetRaiseRequest(std::function<bool()> requested) override { inner_.SetRaiseRequest(std::move(requested)); }
  void SetReloadRequest(std::function<bool()> due) override { inner_.SetReloadRequest(std::move(due)); }
  int WindowZoom() const override { return inner_.WindowZoom(); }
  std::optional<std::string> SaveScreenshotIn(const Surface& f, const std::string& d, std::string* c) override {
    return inner_.SaveScreenshotIn(f, d, c);
  }
  bool TakeCloseAsked() override { return inner_.TakeCloseAsked(); }

 private:
  SdlShell& inner_;
  int polls_ = 0, frames_ = 0;
};

// Queues a complete tap, down then up. Only the key symbol is filled in; the scancode stays 0.
void PushKey(SDL_Keycode key) {
  for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
}

void PushDrop(const std::string& path) {
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  // SDL leaves the dropped path for the receiver to release with SDL_free, so it has to come from
  // SDL's allocator.
  e.drop.file = SDL_strdup(path.c_str());
  SDL_PushEvent(&e);
}

void PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

class DesktopPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the driver names when it starts video and audio, so they are set before a player
    // opens a window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Without this hint SDL drops joystick events while no window has the keyboard focus, and the
    // virtual pad's presses could be lost.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    std::filesystem::create_directories(dir.File("installed/demo"));
    for (const char* file : {"zub.dat", "zub.ini"})
      std::filesystem::copy_file(std::string(ZUB_BINARY_DIR) + "/games/demo/" + file,
                                 dir.File(std::string("installed/demo/") + file));
    // A game of the player's games folder that ends itself after 20 frames.
    WriteGame("data/games/mine", "local n = 0\nfunction onmainloop() n = n + 1 if n == 20 then quit() end end\n");
    options.places = {{dir.File("installed/")}, dir.File("data/games/"), dir.File("data/")};
    options.configFolder = dir.File("config/");
    // A fixed time makes the order and the "played today" label repeatable. It also gives games
    // played in one test the same second, so their order falls back to the name.
    options.now = [] { return int64_t{1767225600}; };
  }
  void WriteGame(const std::string& where, const std::string& main) {
    std::filesystem::create_directories(dir.File(where));
    dir.Write(where + "/main.zub", main);
  }
  // The labels of the library's entries, as shown now.
  std::string LibraryShown() {
    // Each entry is written as label=keys|, where keys holds the state shown beside the name, such
    // as "installed" or "new".
    std::string shown;
    for (const PauseMenu::Entry& entry : shell.Keys().Menu().Current().entries)
      shown += entry.Label() + "=" + entry.keys + "|";
    return shown;
  }
  testing::TempDir dir;
  DesktopOptions options;
  // Declared before window, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  SdlShell shell;
  StepWindow window{shell};
};

// Three windows are expected. In the first, Down moves from demo to mine and Return starts it; the
// second is the game, which quits by itself; the third is the library again, where Escape ends the
// run.
TEST_F(DesktopPlayerTest, TheLibraryListsTheGamesPlaysOneAndComesBackWhenItEnds) {
  std::map<int, std::string> shown;
  window.step = [&](int number, int polls, int) {
    // Acts on a window's first poll only; otherwise the keys would be pushed again at each later
    // poll.
    if (polls != 1) return;
    if (number == 1) {
      shown[1] = LibraryShown();
      PushKey(SDLK_DOWN);
      PushKey(SDLK_RETURN);
    } else if (number == 3) {
      shown[3] = LibraryShown();
      PushKey(SDLK_ESCAPE);
    } else if (number > 3) {
      PushQuit();  // a fault: stop rather than hang
    }
  };
  DesktopPlayer player(window, options);
  EXPECT_EQ(player.Run(std::nullopt), 0);
  EXPECT_EQ(window.titles,
            (std::vector<std::string>{"ZUB 0.2462 - your games", "ZUB 0.2462 - mine", "ZUB 0.2462 - your games"}));
  EXPECT_EQ(shown[1], "demo=installed|mine=new|");
  EXPECT_EQ(shown[3], "mine=played today|demo=installed|") << "the game just played comes first";
  const std::string thumbnail = "data/thumbnails/" + GameIdentity(dir.File("data/games/mine")) + ".png";
  EXPECT_TRUE(std::filesystem::exists(dir.File(thumbnail)))
      << "its last frame is its thumbnail";
  EXPECT_TRUE(std::filesystem::exists(dir.File("data/library.ini")));
  // The player's records go to its data folder and leave the installed game's directory as it was.
  EXPECT_FALSE(std::filesystem::exists(dir.File("installed/demo/library.ini")));
}

TEST_F(DesktopPlayerTest, AGameDroppedOnTheWindowPlaysNextAndJoinsTheLibrary) {
  WriteGame("elsewhere/rocks", "function onmainloop() end\n");
  dir.Write("notes.txt", "not a game");
  int done = 0;
  window.step = [&](int number, int, int frames) {
    // Both the frame count and done are needed: the first waits until the game is really showing,
    // the second keeps later polls from dropping the files again.
    if (number == 1 && frames >= 5 && done == 0) {
      ++done;
      PushDrop(dir.File("notes.txt"));  // refused: the game goes on
      PushDrop(dir.File("elsewhere/rocks"));
    } else if (number == 2 && frames >= 5 && done == 1) {
      ++done;
      PushQuit();
    } else if (number > 2) {
      PushQuit();
    }
  };
  DesktopPlayer player(window, options);
  // Given a path, Run starts that game directly, so the first title is demo and no library window
  // comes before it.
  EXPECT_EQ(player.Run(dir.File("installed/demo")), 0);
  ASSERT_EQ(window.titles, (std::vector<std::string>{"ZUB 0.2462 - demo", "ZUB 0.2462 - rocks"}));
  // A fresh library reads what the player saved. rocks lies outside both game folders, so it can
  // be listed only because playing it was recorded.
  GameLibrary library(options.places);
  library.Load();
  std::string names;
  for (const LibraryEntry& entry : library.Entries()) names += entry.name + " ";
  EXPECT_EQ(names, "demo rocks mine ") << "both played (the same second, by name), then the folder's game";
}

TEST_F(DesktopPlayerTest, TheGameGetsTheHandheldsCodesOfThePersonsKeysAndPadsAndRecordsThem) {
  // Fire 1 is Z and a pad's Y; the game ends at its second Fire 1.
  std::filesystem::create_directories(dir.File("config"));
  // A line in the file replaces the default keys of that button instead of adding to them, which
  // is why Space does nothing below.
  dir.Write("config/controls.ini", "[all]\nfire1=z pad:y\n");
  WriteGame("data/games/keys",
            "local fired = 0\n"
            "function onbuttondown(code)\n"
            "  if code == keyfire1() then fired = fired + 1 if fired == 2 then quit() end end\n"
            "end\n"
            "function onmainloop() end\n");
  // The joystick subsystem has to be running before a virtual pad can be attached.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.nbuttons = 4;
  desc.vendor_id = 0x7a75;
  desc.product_id = 2;
  desc.name = "zub test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0);
  char guid[64];
  // SDL matches a mapping line to a pad by GUID, so the line is built from the attached pad's own.
  // In it y:b0 makes button 0 the pad's Y, the button pressed in the steps below.
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  dir.Write("config/gamecontrollerdb.txt", std::string(guid) + ",zub test pad,a:b3,b:b2,x:b1,y:b0,platform:Linux,\n");
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  options.recordFile = dir.File("session.rec");
  // Each step once, at its frame (a frame polls more than once).
  const std::vector<std::pair<int, std::function<void()>>> steps = {
      {5, [] { PushKey(SDLK_SPACE); }},  // Space is no longer Fire 1
      {6, [] { PushKey(SDLK_z); }},
      {8, [&] { SDL_JoystickSetVirtualButton(pad, 0, 1); }},
      {9, [&] { SDL_JoystickSetVirtualButton(pad, 0, 0); }},
      {600, [] { PushQuit(); }},  // a fault: the second Fire 1 never came
  };
  size_t next = 0;
  window.step = [&](int number, int, int frames) {
    if (number != 1) return PushQuit();
    // At most one step runs per poll, in list order. Comparing with >= lets a step still run if
    // its exact frame was passed between polls.
    if (next < steps.size() && frames >= steps[next].first) steps[next++].second();
  };
  DesktopPlayer player(window, options);
  EXPECT_EQ(player.Run(dir.File("data/games/keys")), 0);
  // The pad is closed before it is detached, and both wait until Run has returned, since the steps
  // press its button during the run.
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  const std::string recording = dir.Read("session.rec");
  size_t downs32 = 0;
  // The closing newline in the pattern keeps a code such as 320 from matching, and ++at moves past
  // each hit so it is counted once.
  for (size_t at = 0; (at = recording.find(" key_down 32\n", at)) != std::string::npos; ++at) ++downs32;
  EXPECT_EQ(downs32, 2u) << "Z and the pad's Y, not Space:\n" << recording;
  EXPECT_EQ(recording.find("key_down 90"), std::string::npos) << "the recording holds the handheld's codes";
}

// The width and height a PNG file's header gives.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  // Reads four bytes, highest first. Each goes through uint8_t because a signed char of 0x80 would
  // otherwise widen to 0xFFFFFF80 and spoil the higher bytes.
  auto word = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
  };
  // The width lies at byte 16 and the height at byte 20, so 24 bytes are needed. Anything shorter,
  // such as the empty text of a file that could not be read, gives 0 by 0.
  return bytes.size() < 24 ? std::pair<uint32_t, uint32_t>{0, 0} : std::pair{word(16), word(20)};
}

TEST_F(DesktopPlayerTest, AScreenshotAlsoAtTheWindowsZoomInThePlayersFolderAndAsTheThumbnail) {
  std::filesystem::create_directories(dir.File("config"));
  dir.Write("config/settings.ini", "[screenshots]\nscale=window\n");
  WriteGame("data/games/shot", "function onmainloop() fillrect(0, 0, 240, 320, 2016) end\n");
  int zoom = 0;
  int stage = 0;
  window.step = [&](int number, int, int frames) {
    if (number != 1) return PushQuit();
    // The zoom is read while the window is open, just before F12 is pushed. Quitting waits until
    // frame 10, which leaves several frames for the screenshot to be taken.
    if (stage == 0 && frames >= 3) {
      ++stage;
      zoom = window.WindowZoom();
      PushKey(SDLK_F12);
    } else if (stage == 1 && frames >= 10) {
      ++stage;
      PushQuit();
    }
  };
  DesktopPlayer player(window, options);
  EXPECT_EQ(player.Run(dir.File("data/games/shot")), 0);
  const std::string id = GameIdentity(dir.File("data/games/shot"));
  // Keeps the size check below meaningful: with zoom still 0 the expected size would be 0 by 0,
  // which is also what PngSize gives for a missing file.
  ASSERT_GE(zoom, 1);
  const std::string zoomed = dir.Read("data/screenshots/" + id + "/screenshot-0001.png");
  EXPECT_EQ(PngSize(zoomed), (std::pair<uint32_t, uint32_t>(240 * zoom, 320 * zoom)));
  // The game's own screenshot, at 1x where its new files go (a folder's: its saves folder).
  const std::string saves = std::string(std::getenv("XDG_DATA_HOME")) + "/zub/" + id + "/screenshot-0001.png";
  std::ifstream own(saves, std::ios::binary);
  const std::string ownBytes((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>());
  EXPECT_EQ(PngSize(ownBytes), (std::pair<uint32_t, uint32_t>(240, 320)));
  // Equal bytes show that the thumbnail is the 1x screenshot itself, not the zoomed picture.
  EXPECT_EQ(dir.Read("data/thumbnails/" + id + ".png"), ownBytes) << "the screenshot is the thumbnail";
  // Nothing is written into the game's own folder.
  EXPECT_FALSE(std::filesystem::exists(dir.File("data/games/shot/screenshot-0001.png")));
}

}  // namespace
}  // namespace zub
