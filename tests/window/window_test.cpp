// The desktop player in a real window on an X server (Xvfb): the no-game
// screen and the error overlay, seen in a screenshot of the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "support/game_runner.h"
#include "support/process.h"

namespace zub {
namespace {

using testing::Background;
using testing::Member;
using testing::ShellQuote;
using testing::TempDir;

// A screenshot of the whole screen, read from xwd's file: a header of 25
// big-endian words, the colour map, then the pixels.
struct Screen {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
  int Count(uint32_t color, int top = 0, int bottom = -1) const {
    int n = 0;
    for (int y = top; y < (bottom < 0 ? height : bottom); ++y)
      for (int x = 0; x < width; ++x) n += At(x, y) == color;
    return n;
  }
};

uint32_t Word(const std::string& data, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24 | static_cast<uint8_t>(data[at + 1]) << 16 |
         static_cast<uint8_t>(data[at + 2]) << 8 | static_cast<uint8_t>(data[at + 3]);
}

int Shift(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

bool TakeScreen(const std::string& display, Screen& screen) {
  const std::string file = "/tmp/zub-window-" + std::to_string(getpid()) + ".xwd";
  const auto r = testing::RunCommand(std::string(ZUB_XWD_PATH) + " -root -silent -display " + display + " -out " + file);
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::remove(file.c_str());
  const std::string data = bytes.str();
  if (r.code != 0 || data.size() < 100) return false;
  const uint32_t headerSize = Word(data, 0), bitsPerPixel = Word(data, 44), bytesPerLine = Word(data, 48);
  const uint32_t byteOrder = Word(data, 28), colors = Word(data, 76);
  const uint32_t masks[3] = {Word(data, 56), Word(data, 60), Word(data, 64)};
  screen.width = static_cast<int>(Word(data, 16));
  screen.height = static_cast<int>(Word(data, 20));
  const size_t pixels = headerSize + colors * 12;
  // Depth 24 comes as 4 bytes a pixel, whichever of 24 or 32 the header says.
  const bool fourBytes = bitsPerPixel == 32 || (bitsPerPixel == 24 && bytesPerLine >= 4u * screen.width);
  if (!fourBytes || data.size() < pixels + static_cast<size_t>(bytesPerLine) * screen.height) return false;
  screen.rgb.resize(static_cast<size_t>(screen.width) * screen.height);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const size_t at = pixels + static_cast<size_t>(y) * bytesPerLine + x * 4;
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) {
        const uint32_t b = static_cast<uint8_t>(data[at + i]);
        v |= byteOrder == 0 ? b << (8 * i) : b << (8 * (3 - i));  // 0: least significant byte first
      }
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) rgb = rgb << 8 | ((v & masks[c]) >> Shift(masks[c]));
      screen.rgb[static_cast<size_t>(y) * screen.width + x] = rgb;
    }
  return true;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Xvfb picks a free display itself and writes its number to stderr.
    xvfb = std::make_unique<Background>(std::string(ZUB_XVFB_PATH) + " -displayfd 2 -screen 0 1024x1024x24 -nolisten tcp");
    for (int i = 0; i < 200 && display.empty(); ++i) {
      std::istringstream lines(xvfb->ErrorSoFar());
      std::string line;
      while (std::getline(lines, line))
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) display = ":" + line;
      if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(display.empty()) << "no X server could be started: " << xvfb->ErrorSoFar();
  }
  void TearDown() override {
    if (xvfb) xvfb->Signal(SIGTERM);
    if (xvfb) xvfb->Wait(5000);
  }
  std::string Player(const std::string& game) const {
    // The X libraries' own leaks are none of the player's (sanitizer builds).
    return "env DISPLAY=" + display + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR=" +
           ShellQuote(runtime.Path()) + " " +
           ShellQuote(ZUB_PLAYER_PATH) + " " + ShellQuote(game);
  }
  // Waits for `text` on the player's stderr, then takes the screen until
  // `shown` holds for it: a loaded machine (the sanitizer build) may take
  // seconds to show the first frames. The last screen is returned either way.
  template <class Shown>
  Screen ScreenOnceSaid(Background& player, const std::string& text, Shown&& shown) {
    Screen screen;
    EXPECT_TRUE(player.WaitForError(text)) << text;
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      if (TakeScreen(display, screen) && shown(screen)) break;
    }
    return screen;
  }

  TempDir runtime;
  std::string display;
  std::unique_ptr<Background> xvfb;
};

constexpr uint32_t kOverlayYellow = 0xFFE060, kOverlayWhite = 0xFFFFFF, kOverlayRed = 0xFF6060;

TEST_F(WindowTest, TheNoGameScreenSaysWhatIsWrong) {
  TempDir dir;
  Background player(Player(dir.Path()));
  const Screen screen = ScreenOnceSaid(player, "no zub.dat in", [](const Screen& s) {
    return s.Count(kOverlayYellow) > 50 && s.Count(kOverlayWhite) > 500;
  });
  ASSERT_GT(screen.width, 0);
  EXPECT_GT(screen.Count(kOverlayYellow), 50) << "the title line";
  EXPECT_GT(screen.Count(kOverlayWhite), 500) << "the reason and the usage";
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait().code, 1);
}

TEST_F(WindowTest, AScriptErrorShowsOverThePicture) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "function onmainloop()\n  clear(0, 0, 255)\n  error('boom')\nend")});
  Background player(Player(dir.Path()));
  const Screen screen = ScreenOnceSaid(player, "main.zub:3: boom", [](const Screen& s) {
    return s.Count(0x0000FF) > 100000 && s.Count(kOverlayRed) > 50;
  });
  ASSERT_GT(screen.width, 0);
  // The game's blue fills the picture above the panel, the panel's red
  // title and white text lie in its lower part.
  EXPECT_GT(screen.Count(0x0000FF), 100000);
  int panelTop = screen.height;
  for (int y = 0; y < screen.height && panelTop == screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.At(x, y) == kOverlayRed) {
        panelTop = y;
        break;
      }
  EXPECT_GT(panelTop, screen.height / 2) << "the error panel lies at the bottom";
  EXPECT_GT(screen.Count(kOverlayRed, panelTop), 50);
  EXPECT_GT(screen.Count(kOverlayWhite, panelTop), 50) << "main.zub:3: boom";
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait().code, 0);
}

}  // namespace
}  // namespace zub
