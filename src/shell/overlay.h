#pragma once
// What the player draws over the game's picture: the no-game screen, the
// first and the latest script error with the traceback, the "not
// responding" notice, the log console, the pause menu and toasts (short
// notices in a corner). It is drawn with the player's UI font (ui_font.h)
// into an RGBA picture that a shell lays over the scaled game picture; the
// game's frames never contain it. Shell-neutral: any shell that can show an
// RGBA picture over its game picture can use it.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/overlay_picture.h"

namespace zub {

class FrameProfile;
class PauseMenu;


// A logged text as the overlay and the terminal show it: without its "ERR||"
// prefix, and with a chunk name such as [string "MAIN.ZUB"] shown as the
// member, main.zub, after `place` (see MembersForChunkNames).
std::string ScreenText(const std::string& logged, std::string_view place = {});

// The size of the overlay's picture for a game picture shown `pointsWide`
// by `pointsHigh` of the window's points (a page's CSS pixels, not the
// screen's pixels): one overlay pixel is the same number of points in every
// shell, so text has one size on the desktop and in a page, on any screen.
// It grows with the picture, so text stays readable on large windows.
struct OverlaySize {
  int32_t width = 0, height = 0;
};
OverlaySize OverlaySizeFor(double pointsWide, double pointsHigh);

class Overlay {
 public:
  static constexpr size_t kConsoleLines = 400;
  static constexpr uint64_t kToastMs = 2000;
  static constexpr size_t kToastsShown = 3;    // at once; more wait their turn
  static constexpr size_t kToastsQueued = 12;  // beyond that the oldest waiting go

  enum class ConsoleFilter { kAll, kErrors, kScriptOutput };

  // `now` is the clock of the toasts, in milliseconds (the monotonic clock
  // when empty).
  explicit Overlay(std::function<uint64_t()> now = {});

  // Shows `lines` over black in place of the game (nothing else shows but
  // the toasts); no lines: the game again.
  void ShowNoGame(std::vector<std::string> lines);
  bool NoGameShown() const;

  // A level-0 error as logged. The same text as the latest counts as a
  // repeat; a new text becomes the latest and shows even after a dismissal.
  // The run's first error stays shown above a different latest one.
  void ReportError(const std::string& logged, std::vector<std::string> traceback);
  bool ErrorShown() const;
  // Hides the shown error until the next new one; false when none was shown.
  bool DismissError();
  // Forgets the errors, as a reload does: the panel and its count are gone
  // until a new error comes.
  void ClearErrors();
  // The shown errors and their tracebacks as plain text.
  std::string ErrorText() const;

  // "the game is not responding (POSITION)"; an empty position clears it.
  void SetNotResponding(const std::string& position);

  // A short notice shown for kToastMs in the top right corner, at most
  // kToastsShown at once, the later ones after them.
  void Toast(const std::string& text);

  // The console shows each message once: a host-log line that repeats the
  // system-log line before it (a reported error) colours that line.
  void AddSystemLine(const std::string& text, bool scriptOutput = false);
  // A cause (why a load failed) follows the text.
  void AddHostLine(int level, const std::string& text, const std::string& cause = {});
  void ToggleConsole();
  bool ConsoleShown() const;
  // All, errors, script output, all, ...
  void CycleConsoleFilter();
  ConsoleFilter Filter() const;
  // Positive values move towards older lines.
  void ScrollConsole(int lines);

  // F3's figures of where the frames' time goes, from the frame loop's
  // profile (which records only while they are shown).
  void SetProfile(FrameProfile* profile);
  void ToggleProfile();
  bool ProfileShown() const;

  // The menu drawn while it is shown (PlayerKeys sets its own).
  void SetMenu(const PauseMenu* menu);
  // The menu entry drawn at a point of the picture, as fractions of its
  // width and height, in the last picture rendered.
  std::optional<size_t> MenuEntryAt(double x, double y) const;

  bool Visible() const;
  // The lines shown, top to bottom, before they are wrapped to a width.
  std::vector<std::string> Text() const;
  // Changes whenever what is shown changes (a toast running out too).
  uint64_t Version() const;

  // Draws what is shown; transparent where the game shows through.
  void Render(int32_t width, int32_t height, OverlayPicture& out) const;

 private:
  enum class LineKind { kSystem, kScript, kInfo, kError };
  struct ConsoleLine {
    std::string text;
    LineKind kind;
    bool merged = false;  // its host-log twin came
  };
  struct Line {
    std::string text;
    uint32_t color;          // 0xRRGGBB
    std::string right = {};  // drawn flush right (a menu entry's keys)
    uint32_t highlight = 0;  // 0xAARRGGBB behind the line, 0 none
    int entry = -1;          // the menu entry it draws
    // A picture drawn from this line down, centred, over `pictureLines`
    // lines left empty for it.
    const OverlayPicture* picture = nullptr;
    int pictureLines = 0;
  };
  struct Block {
    enum Place { kFull, kTop, kBottom, kCenter, kCorner };
    Place place;
    uint32_t background;  // 0xAARRGGBB
    std::vector<Line> lines;
    bool newestLast = false;  // a log: keeps its end when it does not fit
    uint32_t dim = 0;         // 0xAARRGGBB over the whole picture first
  };
  struct Error {
    std::string text;
    std::vector<std::string> traceback;
  };
  struct ToastNote {
    std::string text;
    uint64_t until;
  };
  std::vector<Block> Blocks() const;
  void AddErrorBlock(std::vector<Block>& blocks) const;
  void AddMenuBlock(std::vector<Block>& blocks) const;
  void AddConsoleBlock(std::vector<Block>& blocks) const;
  bool Shows(const ConsoleLine& line) const;
  // Drops the toasts that ran out (with the lock held).
  void Expire() const;
  bool ErrorPanelShown() const { return repeats_ > 0 && !errorDismissed_; }
  void Changed() { ++version_; }

  std::function<uint64_t()> now_;
  mutable std::mutex mutex_;
  std::vector<std::string> noGame_;
  std::optional<Error> first_;
  Error latest_;
  uint64_t repeats_ = 0;  // of the latest
  uint64_t errors_ = 0;   // every level-0 error since the last clear
  bool errorDismissed_ = false;
  std::string notResponding_;
  std::deque<ConsoleLine> console_;
  bool consoleShown_ = false;
  FrameProfile* profile_ = nullptr;
  bool profileShown_ = false;
  int consoleScroll_ = 0;
  ConsoleFilter filter_ = ConsoleFilter::kAll;
  const PauseMenu* menu_ = nullptr;
  mutable std::deque<ToastNote> toasts_;
  mutable uint64_t version_ = 0;
  // Where the menu's entries were drawn: rows of the last rendered picture.
  struct EntryRow {
    int32_t top, bottom;
    size_t entry;
  };
  mutable std::vector<EntryRow> entryRows_;
  mutable int32_t renderedWidth_ = 0, renderedHeight_ = 0;
};

}  // namespace zub
