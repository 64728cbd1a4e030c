#pragma once
// What the player draws over the game's picture: the no-game screen, the
// latest script error with its traceback, the "not responding" notice and the
// log console. It is drawn with the player's built-in font into an RGBA
// picture that a shell lays over the scaled game picture; the game's frames
// never contain it. Shell-neutral: any shell that can show an RGBA picture
// over its game picture can use it.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace zub {

class FrameProfile;

// 4 bytes a pixel in the order red, green, blue, alpha; rows top to bottom.
struct OverlayPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
};

// A logged text as the overlay shows it: without its "ERR||" prefix, and with
// a chunk name such as [string "MAIN.ZUB"] shown as the member, main.zub.
std::string ScreenText(const std::string& logged);

class Overlay {
 public:
  static constexpr size_t kConsoleLines = 400;

  // Shows `lines` over black in place of the game (nothing else shows).
  void ShowNoGame(std::vector<std::string> lines);
  bool NoGameShown() const;

  // A level-0 error as logged. The same text as the shown error counts as a
  // repeat; a new text replaces it and shows even after a dismissal.
  void ReportError(const std::string& logged, std::vector<std::string> traceback);
  bool ErrorShown() const;
  // Hides the shown error until the next new one; false when none was shown.
  bool DismissError();
  // The shown error and its traceback as plain text.
  std::string ErrorText() const;

  // "the game is not responding (POSITION)"; an empty position clears it.
  void SetNotResponding(const std::string& position);

  void AddConsoleLine(const std::string& text, bool error);
  void ToggleConsole();
  bool ConsoleShown() const;
  // Positive values move towards older lines.
  void ScrollConsole(int lines);

  // F3's figures of where the frames' time goes, from the frame loop's
  // profile (which records only while they are shown).
  void SetProfile(FrameProfile* profile);
  void ToggleProfile();
  bool ProfileShown() const;

  bool Visible() const;
  // The lines shown, top to bottom, before they are wrapped to a width.
  std::vector<std::string> Text() const;
  // Changes whenever what is shown changes.
  uint64_t Version() const;

  // Draws what is shown; transparent where the game shows through.
  void Render(int32_t width, int32_t height, OverlayPicture& out) const;
  // The size of one overlay pixel, in screen pixels, for a picture area of
  // the given width: text stays readable on large windows.
  static int32_t Zoom(int32_t areaWidth);

 private:
  struct ConsoleLine {
    std::string text;
    bool error;
  };
  struct Line {
    std::string text;
    uint32_t color;  // 0xRRGGBB
  };
  struct Block {
    enum Place { kFull, kTop, kBottom };
    Place place;
    uint32_t background;  // 0xAARRGGBB
    std::vector<Line> lines;
    bool newestLast = false;  // a log: keeps its end when it does not fit
  };
  std::vector<Block> Blocks() const;
  void Changed() { ++version_; }

  mutable std::mutex mutex_;
  std::vector<std::string> noGame_;
  std::string error_;
  std::vector<std::string> traceback_;
  uint64_t repeats_ = 0;
  bool errorDismissed_ = false;
  std::string notResponding_;
  std::deque<ConsoleLine> console_;
  bool consoleShown_ = false;
  FrameProfile* profile_ = nullptr;
  bool profileShown_ = false;
  int consoleScroll_ = 0;
  uint64_t version_ = 0;
};

}  // namespace zub
