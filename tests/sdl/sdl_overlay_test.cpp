// The desktop shell's own keys and the overlay, on SDL's dummy video driver:
// the overlay is in the window, never in the frames or screenshots.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/log.h"
#include "graphics/png_writer.h"
#include "backends/sdl/sdl_shell.h"
#include "shell/overlay.h"

namespace zub {
namespace {

// Drives an SdlShell through SDL's event queue and checks what comes out at three places: the
// ShellEvents from PollEvent, the pixels of the window, and PNG files in a temporary directory.
// The fixture hands the shell an Overlay that the tests also use directly, to report an error or
// to ask what is shown. The push helpers merely queue; an event takes effect when Drain polls, or
// when StopRequestedWhileBusy looks at the queue. A test therefore pushes, drains and then checks
// state. The last test needs no window and checks the placement arithmetic.
class SdlOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its video driver when video starts, so this has to be set before CreateWindow; the
    // 1 overrides a driver named in the caller's environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/zub-sdl-XXXXXX";
    dir = mkdtemp(pattern);
    shell = std::make_unique<SdlShell>();
    shell->SetScreenshotDirectory(dir + "/");
    // The shell is given a plain pointer. The overlay is declared before the shell and so outlives
    // it.
    shell->SetOverlay(&overlay);
    ASSERT_TRUE(shell->CreateWindow("ZUB 0.2462 - test", 240, 320, 0));
    // Events queued by making the window are dropped here, so that a test's first Drain holds what
    // the test itself caused.
    Drain();
  }
  void TearDown() override {
    shell.reset();
    std::filesystem::remove_all(dir);
  }
  // Polls until the shell has nothing left. An SDL event that the shell keeps for itself adds
  // nothing, so an empty result means the game would see nothing.
  std::vector<ShellEvent> Drain() {
    std::vector<ShellEvent> events;
    ShellEvent e;
    while (shell->PollEvent(e)) events.push_back(e);
    return events;
  }
  // Fields not set here stay zero, among them the repeat flag, so each call counts as a fresh
  // press or release.
  void PushKey(SDL_Keycode key, bool down, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  // Queues the release too, so a test also notices a key whose press is swallowed but whose
  // release slips through.
  void Press(SDL_Keycode key, uint16_t mod = KMOD_NONE) {
    PushKey(key, true, mod);
    PushKey(key, false, mod);
  }
  void PushClick(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  // Writes "kind:code " for each event with a trailing space, so one string comparison checks
  // number, order and content: Esc down and up give "2:27 3:27 ".
  static std::string Kinds(const std::vector<ShellEvent>& events) {
    std::string kinds;
    for (const ShellEvent& e : events) kinds += std::to_string(e.kind) + ":" + std::to_string(e.code) + " ";
    return kinds;
  }
  // The window's pixels as ARGB.
  std::vector<uint32_t> WindowPixels(int& width, int& height) {
    // SDL numbers windows from 1 as they are made, so this is the shell's window. With no window
    // or renderer the result is empty, which the callers assert against.
    SDL_Window* window = SDL_GetWindowFromID(1);
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    if (!renderer) return {};
    SDL_GetRendererOutputSize(renderer, &width, &height);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // The pitch is four bytes a pixel with no padding, matching the vector, so pixel (x, y) is at
    // y * width + x.
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    return pixels;
  }

  std::string dir;
  Overlay overlay;
  std::unique_ptr<SdlShell> shell;
};

TEST_F(SdlOverlayTest, ThePlayersKeysNeverReachTheGame) {
  Press(SDLK_F1);
  EXPECT_EQ(Kinds(Drain()), std::to_string(ShellEvent::kDeactivate) + ":0 ") << "the log pauses the game";
  EXPECT_TRUE(overlay.ConsoleShown()) << "F1 shows the log";
  Press(SDLK_F1);
  EXPECT_EQ(Kinds(Drain()), std::to_string(ShellEvent::kActivate) + ":0 ");
  EXPECT_FALSE(overlay.ConsoleShown());
  // These keys may yield player actions or nothing at all; the loop accepts both and fails on any
  // other kind.
  for (const SDL_Keycode reserved : {SDLK_F2, SDLK_F3, SDLK_F9, SDLK_TAB}) Press(reserved);
  for (const ShellEvent& event : Drain())
    EXPECT_EQ(event.kind, ShellEvent::kPlayerAction) << "keys kept for the player reach no game";
  Press(SDLK_F5);
  Press(SDLK_F8);
  EXPECT_EQ(Kinds(Drain()), std::to_string(ShellEvent::kReload) + ":0 " + std::to_string(ShellEvent::kToggleMute) + ":0 ");
  Press(SDLK_PAUSE);
  EXPECT_EQ(Kinds(Drain()), std::to_string(ShellEvent::kDeactivate) + ":0 ") << "Pause pauses as a focus loss";
  // A focus gain would normally resume a game paused by a focus loss; a pause the player asked for
  // has to outlast it.
  SDL_Event gained{};
  gained.type = SDL_WINDOWEVENT;
  gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&gained);
  EXPECT_TRUE(Drain().empty()) << "a paused game stays paused when the window gets the focus";
  Press(SDLK_PAUSE);
  EXPECT_EQ(Kinds(Drain()), std::to_string(ShellEvent::kActivate) + ":0 ");
  // Here the kinds are written as numbers: 2 is a key press, 3 a release, and 27 the key code of
  // Esc.
  Press(SDLK_ESCAPE);
  EXPECT_EQ(Kinds(Drain()), "2:27 3:27 ") << "without an error Esc is the game's";
}

TEST_F(SdlOverlayTest, EscClickAndCtrlCBelongToAShownError) {
  // The error comes in raw form. The copied text below has lost the "ERR||" mark, and the chunk
  // name has become plain main.zub in both the message and the traceback.
  overlay.ReportError("ERR||[string \"MAIN.ZUB\"]:4: boom", {"[string \"MAIN.ZUB\"]:4: in function 'onmainloop'"});
  PushKey(SDLK_c, true, KMOD_LCTRL);
  PushKey(SDLK_c, false, KMOD_LCTRL);
  EXPECT_TRUE(Drain().empty()) << "Ctrl+C over an error copies it";
  char* clip = SDL_GetClipboardText();
  const std::string copied = clip ? clip : "";
  // SDL allocated the text, so SDL must free it, after the copy above is made.
  SDL_free(clip);
  EXPECT_EQ(copied, "main.zub:4: boom\nstack traceback:\n\tmain.zub:4: in function 'onmainloop'\n");
  // The press already hides the error, yet the release must be kept from the game as well, or it
  // would get a release without a press.
  Press(SDLK_ESCAPE);
  EXPECT_TRUE(Drain().empty()) << "that Esc hides the error";
  EXPECT_FALSE(overlay.ErrorShown());
  overlay.ReportError("ERR||another", {});
  PushClick(10, 10, true);
  PushClick(10, 10, false);
  EXPECT_TRUE(Drain().empty()) << "that click hides it";
  EXPECT_FALSE(overlay.ErrorShown());
  // With no error left on show, the same kind of click goes to the game as a pen event.
  PushClick(30, 60, true);
  const auto pen = Drain();
  ASSERT_EQ(pen.size(), 1u);
  EXPECT_EQ(pen[0].kind, ShellEvent::kPenDown);
}

TEST_F(SdlOverlayTest, TheOverlayIsInTheWindowButNotInScreenshots) {
  auto frame = Surface::Create(240, 320);
  frame->Fill(0x001F);  // blue
  overlay.ReportError("ERR||boom", {});
  // F12 only asks for a screenshot. Drain takes in the request and the following Present writes
  // the file.
  PushKey(SDLK_F12, true);
  Drain();
  shell->Present(*frame);
  int width = 0, height = 0;
  const std::vector<uint32_t> window = WindowPixels(width, height);
  ASSERT_FALSE(window.empty());
  // The picture fills the window; the error panel covers its bottom.
  EXPECT_EQ(window[static_cast<size_t>(10) * width + 10], 0xFF0000FFu);
  // Three rows above the window's lower edge, in the middle column, where the error panel lies.
  const uint32_t bottom = window[static_cast<size_t>(height - 3) * width + width / 2];
  EXPECT_NE(bottom, 0xFF0000FFu) << "the overlay lies over the picture";

  const std::string shot = dir + "/screenshot-0001.png";
  ASSERT_TRUE(std::filesystem::exists(shot));
  ASSERT_TRUE(WritePng(dir + "/frame.png", *frame));
  // The comparison below runs for the length of the screenshot, so without this check extra bytes
  // at the end of the other file would go unnoticed.
  EXPECT_EQ(std::filesystem::file_size(shot), std::filesystem::file_size(dir + "/frame.png"));
  std::ifstream a(shot, std::ios::binary), b(dir + "/frame.png", std::ios::binary);
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b)))
      << "the screenshot is the frame alone";
}

TEST_F(SdlOverlayTest, ThePauseMenuIsInTheWindowAndItsScreenshotIsThePausedFrameAlone) {
  auto frame = Surface::Create(240, 320);
  frame->Fill(0x001F);  // blue
  std::vector<std::string> notices;
  // The sink holds a reference to a local vector, so it has to be removed before this test
  // returns.
  SetNoticeSink([&notices](const std::string& text, bool) { notices.push_back(text); });
  // The menu's screenshot saves the frame last shown, so one must be presented before the pause.
  shell->Present(*frame);
  Press(SDLK_PAUSE);
  EXPECT_EQ(Kinds(Drain()), std::to_string(ShellEvent::kDeactivate) + ":0 ");
  int width = 0, height = 0;
  // No second Present has run since the pause, so the dimmed picture shows that the shell redraws
  // the window by itself while polling.
  std::vector<uint32_t> window = WindowPixels(width, height);
  ASSERT_FALSE(window.empty());
  EXPECT_NE(window[static_cast<size_t>(10) * width + 10], 0xFF0000FFu) << "the picture is dimmed";
  // Down twice to Screenshot, Enter: no frame runs while paused, the shown one is saved.
  Press(SDLK_DOWN);
  Press(SDLK_DOWN);
  Press(SDLK_RETURN);
  EXPECT_TRUE(Drain().empty()) << "the game gets none of the menu's keys";
  const std::string shot = dir + "/screenshot-0001.png";
  ASSERT_TRUE(std::filesystem::exists(shot));
  ASSERT_TRUE(WritePng(dir + "/frame.png", *frame));
  std::ifstream a(shot, std::ios::binary), b(dir + "/frame.png", std::ios::binary);
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b)))
      << "the screenshot is the frame alone";
  SetNoticeSink({});
  EXPECT_EQ(notices, std::vector<std::string>{"screenshot saved: " + shot});
  // Esc closes the menu and resumes the game; no key 27 comes with it.
  Press(SDLK_ESCAPE);
  EXPECT_EQ(Kinds(Drain()), std::to_string(ShellEvent::kActivate) + ":0 ");
}

TEST_F(SdlOverlayTest, WhileAScriptIsStuckCloseOrAHeldEscStopsItAndOtherEventsWait) {
  EXPECT_FALSE(shell->StopRequestedWhileBusy());
  // Queued ahead of Esc to show that looking for a stop request does not lose the game's own
  // events.
  PushKey(SDLK_a, true);
  PushKey(SDLK_ESCAPE, true);
  EXPECT_FALSE(shell->StopRequestedWhileBusy()) << "Esc must be held for a second";
  // Real time must pass, a little over the one second that Esc has to be held.
  SDL_Delay(1100);
  EXPECT_TRUE(shell->StopRequestedWhileBusy());
  // Letting go takes the request back, although the key had been held long enough.
  PushKey(SDLK_ESCAPE, false);
  EXPECT_FALSE(shell->StopRequestedWhileBusy());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // Closing the window counts at once, with no holding time. The Drain below shows that the quit
  // is used up here and gives no close event later.
  EXPECT_TRUE(shell->StopRequestedWhileBusy());
  EXPECT_EQ(Kinds(Drain()), "2:65 ") << "the game gets its key once the script returns, not the Esc";
}

TEST(SdlPlacement, IntegerZoomWhenItFitsScaledDownWhenNot) {
  struct Case {
    int areaW, areaH;
    SdlShell::Placement at;
  } cases[] = {
      {240, 320, {0, 0, 240, 320}},
      {720, 960, {0, 0, 720, 960}},
      {800, 960, {40, 0, 720, 960}},    // letterboxed
      {500, 1000, {10, 180, 480, 640}},  // the largest integer zoom
      {120, 160, {0, 0, 120, 160}},      // smaller than one picture: fits, never cut
      {200, 100, {62, 0, 75, 100}},
  };
  // For 500x1000 the width allows a zoom of 2 and the height 3, so 2 wins: 480x640, with margins
  // (500-480)/2 = 10 and (1000-640)/2 = 180. For 200x100 no whole zoom fits, so the height
  // decides: 240*100/320 = 75 wide, and the margin 62.5 becomes 62.
  for (const Case& c : cases) {
    const SdlShell::Placement at = SdlShell::Place(240, 320, c.areaW, c.areaH);
    // Compared as vectors so that a failure prints the four numbers.
    EXPECT_EQ(std::vector<int>({at.x, at.y, at.width, at.height}),
              std::vector<int>({c.at.x, c.at.y, c.at.width, c.at.height}))
        << c.areaW << "x" << c.areaH;
  }
}

}  // namespace
}  // namespace zub
