#include "shell/overlay.h"

#include <algorithm>

#include "base/game_layout.h"
#include "graphics/glyph_cache.h"
#include "shell/frame_profile.h"
#include "shell/overlay_canvas.h"
#include "shell/performance_view.h"

namespace zub {
namespace {

constexpr int32_t kLineHeight = kGlyphHeight + 2;
constexpr int32_t kMargin = 4;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0xB0B0B0;
constexpr uint32_t kRed = 0xFF6060;
constexpr uint32_t kYellow = 0xFFE060;
constexpr uint32_t kBlue = 0x90B0FF;

// Breaks a text into lines no wider than `width` pixels, at spaces where it
// can; a line break in the text always breaks.
std::vector<std::string> Wrap(const std::string& text, int32_t width) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string rest = text.substr(start, end - start);
    do {
      size_t fit = 0;
      int32_t used = 0;
      while (fit < rest.size()) {
        const int32_t advance = BuiltinAdvance(BuiltinGlyphFor(rest[fit]));
        if (used + advance > width && fit > 0) break;
        used += advance;
        ++fit;
      }
      if (fit < rest.size()) {
        const size_t space = rest.rfind(' ', fit);
        if (space != std::string::npos && space > 0) fit = space + 1;
      }
      std::string line = rest.substr(0, fit);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      rest.erase(0, fit);
    } while (!rest.empty());
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string ScreenText(const std::string& logged) {
  std::string text = logged;
  if (text.rfind("ERR||", 0) == 0)
    text.erase(0, 5);
  else if (text.rfind("ERR|", 0) == 0)
    text.erase(0, 4);
  return MembersForChunkNames(std::move(text));
}

void Overlay::ShowNoGame(std::vector<std::string> lines) {
  std::lock_guard lock(mutex_);
  noGame_ = std::move(lines);
  Changed();
}

bool Overlay::NoGameShown() const {
  std::lock_guard lock(mutex_);
  return !noGame_.empty();
}

void Overlay::ReportError(const std::string& logged, std::vector<std::string> traceback) {
  std::lock_guard lock(mutex_);
  if (logged == error_ && repeats_ > 0) {
    ++repeats_;
  } else {
    error_ = logged;
    traceback_ = std::move(traceback);
    repeats_ = 1;
    errorDismissed_ = false;
  }
  Changed();
}

bool Overlay::ErrorShown() const {
  std::lock_guard lock(mutex_);
  return repeats_ > 0 && !errorDismissed_;
}

bool Overlay::DismissError() {
  std::lock_guard lock(mutex_);
  if (repeats_ == 0 || errorDismissed_) return false;
  errorDismissed_ = true;
  Changed();
  return true;
}

std::string Overlay::ErrorText() const {
  std::lock_guard lock(mutex_);
  if (repeats_ == 0) return std::string();
  std::string text = ScreenText(error_) + "\n";
  if (!traceback_.empty()) text += "stack traceback:\n";
  for (const std::string& line : traceback_) text += "\t" + ScreenText(line) + "\n";
  return text;
}

void Overlay::SetNotResponding(const std::string& position) {
  std::lock_guard lock(mutex_);
  if (position == notResponding_) return;
  notResponding_ = position;
  Changed();
}

void Overlay::AddConsoleLine(const std::string& text, bool error) {
  std::lock_guard lock(mutex_);
  console_.push_back({text, error});
  if (console_.size() > kConsoleLines) console_.pop_front();
  if (consoleShown_) Changed();
}

void Overlay::ToggleConsole() {
  std::lock_guard lock(mutex_);
  consoleShown_ = !consoleShown_;
  consoleScroll_ = 0;
  Changed();
}

bool Overlay::ConsoleShown() const {
  std::lock_guard lock(mutex_);
  return consoleShown_;
}

void Overlay::ScrollConsole(int lines) {
  std::lock_guard lock(mutex_);
  const int most = static_cast<int>(console_.size()) - 1;
  consoleScroll_ = std::clamp(consoleScroll_ + lines, 0, std::max(most, 0));
  Changed();
}

void Overlay::SetProfile(FrameProfile* profile) {
  std::lock_guard lock(mutex_);
  profile_ = profile;
}

void Overlay::ToggleProfile() {
  std::lock_guard lock(mutex_);
  if (!profile_) return;
  profileShown_ = !profileShown_;
  profile_->SetEnabled(profileShown_);
  Changed();
}

bool Overlay::ProfileShown() const {
  std::lock_guard lock(mutex_);
  return profileShown_;
}

bool Overlay::Visible() const {
  std::lock_guard lock(mutex_);
  return !noGame_.empty() || (repeats_ > 0 && !errorDismissed_) || !notResponding_.empty() || consoleShown_ ||
         profileShown_;
}

uint64_t Overlay::Version() const {
  std::lock_guard lock(mutex_);
  // Shown, the figures change with every frame.
  return version_ + (profileShown_ ? profile_->Version() : 0);
}

// Called with the lock held.
std::vector<Overlay::Block> Overlay::Blocks() const {
  std::vector<Block> blocks;
  if (!noGame_.empty()) {
    Block block{Block::kFull, 0xFF000000, {}};
    for (size_t i = 0; i < noGame_.size(); ++i) block.lines.push_back({noGame_[i], i == 0 ? kYellow : kWhite});
    blocks.push_back(std::move(block));
  }
  if (consoleShown_) {
    Block block{Block::kFull, 0xE0000000, {}, true};
    const int shown = static_cast<int>(console_.size()) - consoleScroll_;
    for (int i = 0; i < shown; ++i) block.lines.push_back({console_[i].text, console_[i].error ? kRed : kGrey});
    block.lines.push_back({"f1: hide the log   wheel: scroll", kBlue});
    blocks.push_back(std::move(block));
  }
  if (repeats_ > 0 && !errorDismissed_ && noGame_.empty()) {
    Block block{Block::kBottom, 0xE0200000, {}};
    std::string title = "script error";
    if (repeats_ > 1) title += "  x" + std::to_string(repeats_);
    block.lines.push_back({title, kRed});
    block.lines.push_back({ScreenText(error_), kWhite});
    if (!traceback_.empty()) block.lines.push_back({"stack traceback:", kGrey});
    for (const std::string& line : traceback_) block.lines.push_back({"  " + ScreenText(line), kGrey});
    block.lines.push_back({"esc or click: hide   ctrl+c: copy   f1: log", kBlue});
    blocks.push_back(std::move(block));
  }
  if (!notResponding_.empty()) {
    blocks.push_back({Block::kTop, 0xF0400000,
                      {{"the game is not responding (" + notResponding_ + ")", kYellow},
                       {"close the window or hold esc to stop it", kWhite}}});
  }
  return blocks;
}

std::vector<std::string> Overlay::Text() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> text;
  for (const Block& block : Blocks())
    for (const Line& line : block.lines) text.push_back(line.text);
  return text;
}

void Overlay::Render(int32_t width, int32_t height, OverlayPicture& out) const {
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  std::lock_guard lock(mutex_);
  OverlayCanvas canvas(out);
  const int32_t textWidth = out.width - 2 * kMargin;
  for (const Block& block : Blocks()) {
    std::vector<Line> lines;
    for (const Line& line : block.lines)
      for (std::string& part : Wrap(line.text, textWidth)) lines.push_back({std::move(part), line.color});
    const int32_t room = std::max<int32_t>((out.height - 2 * kMargin) / kLineHeight, 1);
    // A block taller than the picture shows its start, a log its end.
    size_t first = 0;
    if (lines.size() > static_cast<size_t>(room)) {
      if (block.newestLast) {
        first = lines.size() - room;
      } else {
        lines.resize(room);
      }
    }
    const int32_t count = static_cast<int32_t>(lines.size() - first);
    const int32_t boxHeight = count * kLineHeight + 2 * kMargin;
    int32_t top = 0;
    if (block.place == Block::kBottom) top = out.height - boxHeight;
    if (block.place == Block::kFull) {
      canvas.Fill(0, out.height, block.background);
      if (block.newestLast) top = out.height - boxHeight;  // the newest line at the bottom
    } else {
      canvas.Fill(top, top + boxHeight, block.background);
    }
    int32_t y = top + kMargin;
    for (size_t i = first; i < lines.size(); ++i, y += kLineHeight) canvas.Text(kMargin, y, lines[i].text, lines[i].color);
  }
  // Over the game and any error; the console and the no-game screen cover it.
  if (profileShown_ && !consoleShown_ && noGame_.empty()) DrawPerformance(canvas, out.width, profile_->Recent());
}

int32_t Overlay::Zoom(int32_t areaWidth) { return std::max<int32_t>(1, (areaWidth + 180) / 360); }

}  // namespace zub
