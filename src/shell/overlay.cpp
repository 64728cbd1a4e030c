/*
 * Holds what is shown over the game's picture (errors, log, pause menu, toasts, notices, frame
 * figures) and draws it into a pixel buffer. The setters change state under one mutex; Version and
 * Visible report on that state without drawing. Blocks builds the panels as coloured lines, from
 * which both Text and Render work. Render also notes where the menu entries landed, and
 * MenuEntryAt reads those notes, so it answers for the last rendered picture. Helpers such as
 * Expire, Shows and the block builders take no lock themselves and rely on their caller holding
 * it.
 */
#include "shell/overlay.h"

#include <algorithm>

#include "base/game_layout.h"
#include "platform/clock.h"
#include "shell/frame_profile.h"
#include "shell/overlay_canvas.h"
#include "shell/pause_menu.h"
#include "shell/performance_view.h"
#include "shell/ui_font.h"

namespace zub {
namespace {

constexpr int32_t kLineHeight = kUiGlyphHeight + 1;
constexpr int32_t kMargin = 4;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0xB0B0B0;
constexpr uint32_t kRed = 0xFF6060;
constexpr uint32_t kYellow = 0xFFE060;
constexpr uint32_t kBlue = 0x90B0FF;
constexpr uint32_t kGreen = 0x90E090;

using Codes = std::vector<uint8_t>;

// Breaks a text into lines of at most `columns` characters, at spaces where
// it can; a line break in the text always breaks.
std::vector<Codes> Wrap(const std::string& text, size_t columns) {
  columns = std::max<size_t>(columns, 1);
  std::vector<Codes> lines;
  const Codes all = UiCharacters(text);
  size_t start = 0;
  // Using <= rather than < lets an empty text, or one ending in a line break, still give an empty
  // line; start passes the size only after the last piece.
  while (start <= all.size()) {
    const size_t end = std::min<size_t>(std::find(all.begin() + start, all.end(), '\n') - all.begin(), all.size());
    Codes rest(all.begin() + start, all.begin() + end);
    do {
      size_t fit = std::min(rest.size(), columns);
      if (fit < rest.size()) {
        // Searches backwards from the cut. With 8 columns, "hello world" is cut after "hello wo";
        // the space at index 5 gives a base() at index 6, so the line takes "hello " and the rest
        // is "world". A space at index 0 does not count, as it would yield an empty line, and with
        // no usable space the word is split at the width.
        const auto space = std::find(std::make_reverse_iterator(rest.begin() + fit), rest.rend(), ' ');
        if (space != rest.rend() && space.base() - rest.begin() > 1) fit = space.base() - rest.begin();
      }
      Codes line(rest.begin(), rest.begin() + fit);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(std::move(line));
      rest.erase(rest.begin(), rest.begin() + fit);
    } while (!rest.empty());
    start = end + 1;
  }
  return lines;
}

int32_t Columns(int32_t pixels) { return std::max<int32_t>(pixels / kUiGlyphWidth, 1); }

}  // namespace

std::string ScreenText(const std::string& logged, std::string_view place) {
  std::string text = logged;
  // The longer prefix has to be tried first: "ERR|" also matches "ERR||" and would leave a stray
  // bar.
  if (text.rfind("ERR||", 0) == 0)
    text.erase(0, 5);
  else if (text.rfind("ERR|", 0) == 0)
    text.erase(0, 4);
  return MembersForChunkNames(std::move(text), place);
}

OverlaySize OverlaySizeFor(double pointsWide, double pointsHigh) {
  if (pointsWide < 1 || pointsHigh < 1) return {};
  // Points per overlay pixel: 1 up to a picture 540 points wide, 2 up to 900, ...
  const double zoom = std::max(1, (static_cast<int32_t>(pointsWide) + 180) / 360);
  // A picture of 800 by 600 points gets zoom (800 + 180) / 360 = 2 in whole numbers, so 400 by 300
  // overlay pixels.
  return {std::max(1, static_cast<int32_t>(pointsWide / zoom)), std::max(1, static_cast<int32_t>(pointsHigh / zoom))};
}

Overlay::Overlay(std::function<uint64_t()> now) : now_(now ? std::move(now) : std::function<uint64_t()>(MonotonicMs)) {}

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
  ++errors_;
  // repeats_ is 0 until the first report, which keeps an empty message from matching the empty
  // latest_. A repeat leaves errorDismissed_ alone, so an error raised on every frame stays hidden
  // once dismissed; a different text brings the panel back.
  if (logged == latest_.text && repeats_ > 0) {
    ++repeats_;
  } else {
    latest_ = {logged, std::move(traceback)};
    // Kept until ClearErrors, so the earliest error survives those that follow. After A, B, B:
    // first_ is A, latest_ is B, repeats_ is 2 and errors_ is 3.
    if (!first_) first_ = latest_;
    repeats_ = 1;
    errorDismissed_ = false;
  }
  Changed();
}

bool Overlay::ErrorShown() const {
  std::lock_guard lock(mutex_);
  return ErrorPanelShown();
}

bool Overlay::DismissError() {
  std::lock_guard lock(mutex_);
  if (!ErrorPanelShown()) return false;
  errorDismissed_ = true;
  Changed();
  return true;
}

void Overlay::ClearErrors() {
  std::lock_guard lock(mutex_);
  first_.reset();
  latest_ = {};
  repeats_ = errors_ = 0;
  errorDismissed_ = false;
  Changed();
}

std::string Overlay::ErrorText() const {
  std::lock_guard lock(mutex_);
  if (repeats_ == 0) return std::string();
  std::string text;
  auto add = [&text](const Error& error) {
    text += ScreenText(error.text) + "\n";
    if (!error.traceback.empty()) text += "stack traceback:\n";
    for (const std::string& line : error.traceback) text += "\t" + ScreenText(line) + "\n";
  };
  // After A, B, A the two texts are equal again, and the error is written once.
  if (first_ && first_->text != latest_.text) add(*first_);
  add(latest_);
  return text;
}

void Overlay::SetNotResponding(const std::string& position) {
  std::lock_guard lock(mutex_);
  // An unchanged position returns early, so repeated reports do not count as changes; an empty one
  // takes the notice down.
  if (position == notResponding_) return;
  notResponding_ = position;
  Changed();
}

void Overlay::Toast(const std::string& text) {
  std::lock_guard lock(mutex_);
  toasts_.push_back({text, 0});
  // Drops the oldest, which may be one on screen; Expire then starts the time of any waiting toast
  // that has moved into a shown place.
  if (toasts_.size() > kToastsQueued) toasts_.pop_front();
  Expire();
  Changed();
}

// The shown toasts run out; those waiting take their places, each for its
// full time, so a burst of notices (a start's) is read whole.
void Overlay::Expire() const {
  // until is 0 for a toast still waiting, which is why the erase skips 0. Time runs only from the
  // call that first finds a toast among the shown ones, so Visible, Version, Text and Render call
  // this before they read anything. It raises version_ itself, because no setter is called when a
  // toast runs out.
  const uint64_t now = now_();
  const size_t before = toasts_.size();
  std::erase_if(toasts_, [now](const ToastNote& toast) { return toast.until != 0 && toast.until <= now; });
  if (toasts_.size() != before) ++version_;
  for (size_t i = 0; i < std::min(toasts_.size(), kToastsShown); ++i)
    if (toasts_[i].until == 0) toasts_[i].until = now + kToastMs;
}

void Overlay::AddSystemLine(const std::string& text, bool scriptOutput) {
  std::lock_guard lock(mutex_);
  console_.push_back({text, scriptOutput ? LineKind::kScript : LineKind::kSystem});
  if (console_.size() > kConsoleLines) console_.pop_front();
  if (consoleShown_) Changed();
}

void Overlay::AddHostLine(int level, const std::string& text, const std::string& cause) {
  std::lock_guard lock(mutex_);
  const LineKind kind = level == 0 ? LineKind::kError : LineKind::kInfo;
  // A reported message is logged twice, to the system log and with a prefix
  // to the host log: the console shows it once.
  std::string bare = text;
  for (const char* prefix : {"ERR||", "ERR|", "INF||"})
    if (bare.rfind(prefix, 0) == 0) {
      bare.erase(0, std::string_view(prefix).size());
      break;
    }
  // Only the newest line can be the other half of a pair. A system line "x" followed by host text
  // "ERR||x" at level 0 becomes one error line; merged then stops a second host "x" from vanishing
  // into it. The cause is added after the comparison, so it cannot spoil the match.
  if (!console_.empty() && !console_.back().merged && console_.back().text == bare) {
    console_.back().kind = kind;
    console_.back().merged = true;
  } else {
    console_.push_back({bare, kind, true});
    if (console_.size() > kConsoleLines) console_.pop_front();
  }
  if (!cause.empty()) console_.back().text += ": " + cause;
  if (consoleShown_) Changed();
}

void Overlay::ToggleConsole() {
  std::lock_guard lock(mutex_);
  consoleShown_ = !consoleShown_;
  // The scroll offset counts back from the newest line, so 0 opens at the end of the log.
  consoleScroll_ = 0;
  Changed();
}

bool Overlay::ConsoleShown() const {
  std::lock_guard lock(mutex_);
  return consoleShown_;
}

void Overlay::CycleConsoleFilter() {
  std::lock_guard lock(mutex_);
  filter_ = filter_ == ConsoleFilter::kAll      ? ConsoleFilter::kErrors
            : filter_ == ConsoleFilter::kErrors ? ConsoleFilter::kScriptOutput
                                                : ConsoleFilter::kAll;
  // The offset counts filtered lines, so it means nothing under another filter.
  consoleScroll_ = 0;
  Changed();
}

Overlay::ConsoleFilter Overlay::Filter() const {
  std::lock_guard lock(mutex_);
  return filter_;
}

void Overlay::ScrollConsole(int lines) {
  std::lock_guard lock(mutex_);
  const int shown = static_cast<int>(std::count_if(console_.begin(), console_.end(),
                                                   [this](const ConsoleLine& line) { return Shows(line); }));
  // Positive values go to older lines. The limit of shown - 1 keeps one line in view: with 10
  // matching lines the offset stops at 9.
  consoleScroll_ = std::clamp(consoleScroll_ + lines, 0, std::max(shown - 1, 0));
  Changed();
}

bool Overlay::Shows(const ConsoleLine& line) const {
  switch (filter_) {
    case ConsoleFilter::kAll: return true;
    case ConsoleFilter::kErrors: return line.kind == LineKind::kError;
    case ConsoleFilter::kScriptOutput: return line.kind == LineKind::kScript;
  }
  return true;
}

void Overlay::SetMenu(const PauseMenu* menu) {
  std::lock_guard lock(mutex_);
  menu_ = menu;
  Changed();
}

std::optional<size_t> Overlay::MenuEntryAt(double x, double y) const {
  std::lock_guard lock(mutex_);
  if (!menu_ || !menu_->Shown() || x < 0 || x >= 1) return std::nullopt;
  // x and y are fractions of the picture, so y = 0.5 on a picture 300 rows high is row 150.
  const double row = y * renderedHeight_;
  for (const EntryRow& entry : entryRows_)
    if (row >= entry.top && row < entry.bottom) return entry.entry;
  return std::nullopt;
}

void Overlay::SetProfile(FrameProfile* profile) {
  std::lock_guard lock(mutex_);
  profile_ = profile;
}

void Overlay::ToggleProfile() {
  std::lock_guard lock(mutex_);
  if (!profile_) return;
  profileShown_ = !profileShown_;
  // Switches the recording along with the display. Without a profile the toggle returns early, so
  // the figures are not turned on with no source of samples.
  profile_->SetEnabled(profileShown_);
  Changed();
}

bool Overlay::ProfileShown() const {
  std::lock_guard lock(mutex_);
  return profileShown_;
}

bool Overlay::Visible() const {
  std::lock_guard lock(mutex_);
  Expire();
  return !noGame_.empty() || ErrorPanelShown() || !notResponding_.empty() || consoleShown_ ||
         (menu_ && menu_->Shown()) || !toasts_.empty() || profileShown_;
}

uint64_t Overlay::Version() const {
  std::lock_guard lock(mutex_);
  // May raise version_, so it has to run before the sum is taken.
  Expire();
  // Shown, the figures change with every frame.
  return version_ + (menu_ ? menu_->Version() : 0) + (profileShown_ ? profile_->Version() : 0);
}

void Overlay::AddErrorBlock(std::vector<Block>& blocks) const {
  Block block{Block::kBottom, 0xE0200000, {}};
  auto add = [&block](const std::string& title, const Error& error) {
    block.lines.push_back({title, kRed});
    block.lines.push_back({ScreenText(error.text), kWhite});
    if (!error.traceback.empty()) block.lines.push_back({"stack traceback:", kGrey});
    for (const std::string& line : error.traceback) block.lines.push_back({"  " + ScreenText(line), kGrey});
  };
  const std::string count = repeats_ > 1 ? "  x" + std::to_string(repeats_) : "";
  // errors_ counts every report and repeats_ just the current run of one text: A, B, B gives
  // "latest script error  x2  (3 errors)".
  if (first_ && first_->text != latest_.text) {
    add("first script error", *first_);
    add("latest script error" + count + "  (" + std::to_string(errors_) + " errors)", latest_);
  } else {
    add("script error" + count, latest_);
  }
  block.lines.push_back({"esc or click: hide   ctrl+c: copy   f1: log", kBlue});
  blocks.push_back(std::move(block));
}

void Overlay::AddMenuBlock(std::vector<Block>& blocks) const {
  const PauseMenu::Page& page = menu_->Current();
  Block block{Block::kCenter, 0xF0182028, {}};
  block.dim = 0xA0000000;
  block.lines.push_back({page.title, kYellow});
  block.lines.push_back({"", kWhite});
  // The chosen entry's picture (a game's thumbnail) under the title.
  constexpr int kPictureLines = 8;
  if (menu_->Selected() < page.entries.size())
    if (const auto& picture = page.entries[menu_->Selected()].picture) {
      Line line{"", kWhite};
      line.picture = picture.get();
      line.pictureLines = kPictureLines;
      block.lines.push_back(line);
      // With the line that carries the picture these make 9 rows, one more than the picture's
      // height, which leaves a gap below it. They are empty, so drawing them later does not cover
      // the picture.
      for (int i = 1; i <= kPictureLines; ++i) block.lines.push_back({"", kWhite});
    }
  // A long page (a library of many games) shows the entries around the
  // chosen one.
  constexpr size_t kEntriesShown = 12;
  size_t first = 0, last = page.entries.size();
  if (last > kEntriesShown) {
    // Centres the window on the choice and stops at both ends. Of 30 entries, choice 10 gives
    // first = min(4, 18) = 4 and shows 4 to 15; choice 28 gives min(22, 18) = 18. The test before
    // the subtraction keeps the unsigned value from wrapping for choices below 6.
    first = std::min(menu_->Selected() >= kEntriesShown / 2 ? menu_->Selected() - kEntriesShown / 2 : 0,
                     last - kEntriesShown);
    last = first + kEntriesShown;
  }
  if (first > 0) block.lines.push_back({"  ^ " + std::to_string(first) + " more", kBlue});
  for (size_t i = first; i < last; ++i) {
    const bool selected = i == menu_->Selected();
    // The last value is the index in the whole page, not in the window, so MenuEntryAt needs no
    // knowledge of the scrolling.
    block.lines.push_back({(selected ? "> " : "  ") + page.entries[i].Label(), selected ? kWhite : kGrey,
                           page.entries[i].keys, selected ? 0xFF305080u : 0u, static_cast<int>(i)});
  }
  if (last < page.entries.size())
    block.lines.push_back({"  v " + std::to_string(page.entries.size() - last) + " more", kBlue});
  if (!page.notes.empty()) block.lines.push_back({"", kWhite});
  for (const std::string& note : page.notes) block.lines.push_back({note, kGreen});
  block.lines.push_back({"", kWhite});
  block.lines.push_back({page.help.empty() ? "arrows, enter: choose   esc: back" : page.help, kBlue});
  blocks.push_back(std::move(block));
}

void Overlay::AddConsoleBlock(std::vector<Block>& blocks) const {
  Block block{Block::kFull, 0xE8000000, {}, true};
  std::vector<const ConsoleLine*> shown;
  for (const ConsoleLine& line : console_)
    if (Shows(line)) shown.push_back(&line);
  // The offset cuts lines off the new end: 10 lines scrolled by 3 leave the first 7. The min
  // covers matching lines that have since been dropped from console_.
  const size_t end = shown.size() - std::min<size_t>(consoleScroll_, shown.size());
  for (size_t i = 0; i < end; ++i) {
    const ConsoleLine& line = *shown[i];
    const uint32_t color = line.kind == LineKind::kError    ? kRed
                           : line.kind == LineKind::kInfo   ? kBlue
                           : line.kind == LineKind::kScript ? kWhite
                                                            : kGrey;
    block.lines.push_back({line.text, color});
  }
  const char* filter = filter_ == ConsoleFilter::kAll      ? "all"
                       : filter_ == ConsoleFilter::kErrors ? "errors"
                                                           : "script output";
  block.lines.push_back({std::string("log: ") + filter + "   tab: filter   f1, esc: hide   wheel: scroll", kYellow});
  blocks.push_back(std::move(block));
}

// Called with the lock held; in the order they are drawn, the last on top.
std::vector<Overlay::Block> Overlay::Blocks() const {
  std::vector<Block> blocks;
  if (!noGame_.empty()) {
    Block block{Block::kFull, 0xFF000000, {}};
    for (size_t i = 0; i < noGame_.size(); ++i) block.lines.push_back({noGame_[i], i == 0 ? kYellow : kWhite});
    blocks.push_back(std::move(block));
  } else if (ErrorPanelShown() && !consoleShown_) {
    // The console lists the errors too, over the place of the panel.
    AddErrorBlock(blocks);
  }
  if (menu_ && menu_->Shown()) AddMenuBlock(blocks);
  if (consoleShown_) AddConsoleBlock(blocks);
  if (!notResponding_.empty()) {
    blocks.push_back({Block::kTop, 0xF0400000,
                      {{"the game is not responding (" + notResponding_ + ")", kYellow},
                       {"close the window or hold esc to stop it", kWhite}}});
  }
  if (!toasts_.empty()) {
    Block block{Block::kCorner, 0xE0303030, {}};
    for (size_t i = 0; i < std::min(toasts_.size(), kToastsShown); ++i) block.lines.push_back({toasts_[i].text, kWhite});
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::vector<std::string> Overlay::Text() const {
  std::lock_guard lock(mutex_);
  Expire();
  std::vector<std::string> text;
  for (const Block& block : Blocks())
    for (const Line& line : block.lines) text.push_back(line.right.empty() ? line.text : line.text + "  " + line.right);
  return text;
}

void Overlay::Render(int32_t width, int32_t height, OverlayPicture& out) const {
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  std::lock_guard lock(mutex_);
  Expire();
  renderedWidth_ = out.width;
  renderedHeight_ = out.height;
  // Cleared on every render, so a menu that has closed leaves no rows to hit.
  entryRows_.clear();
  OverlayCanvas canvas(out);
  // Under the other blocks: the console, the menu and the no-game screen cover it.
  if (profileShown_) DrawPerformance(canvas, out.width, profile_->Recent());
  for (const Block& block : Blocks()) {
    if (block.dim) canvas.Fill(0, 0, out.width, out.height, block.dim);
    // A corner block is as wide as its longest line; the others span the picture.
    int32_t boxWidth = out.width;
    if (block.place == Block::kCorner) {
      size_t longest = 0;
      for (const Line& line : block.lines) longest = std::max(longest, UiCharacters(line.text).size());
      boxWidth = std::min<int32_t>(out.width, static_cast<int32_t>(longest) * kUiGlyphWidth + 2 * kMargin);
    }
    // Puts a corner block against the right edge, and at the top since top stays 0; for the other
    // places left is 0.
    const int32_t left = out.width - boxWidth;
    const size_t columns = Columns(boxWidth - 2 * kMargin);
    struct Drawn {
      Codes text;
      const Line* line;
      bool first;  // the first row of its line: carries the right text
    };
    std::vector<Drawn> rows;
    for (const Line& line : block.lines) {
      const size_t right = line.right.empty() ? 0 : UiCharacters(line.right).size() + 2;
      bool first = true;
      // Room for the right text and two spaces is held back on every row of the line: 40 columns
      // with a right text of 4 wrap at 34. At least one column is left, however long the right
      // text is.
      for (Codes& part : Wrap(line.text, columns - std::min(right, columns - 1))) {
        rows.push_back({std::move(part), &line, first});
        first = false;
      }
    }
    const int32_t room = std::max<int32_t>((out.height - 2 * kMargin) / kLineHeight, 1);
    // A block taller than the picture shows its start, a log its end.
    size_t firstRow = 0;
    if (rows.size() > static_cast<size_t>(room)) {
      if (block.newestLast)
        firstRow = rows.size() - room;
      else
        rows.resize(room);
    }
    const int32_t count = static_cast<int32_t>(rows.size() - firstRow);
    const int32_t boxHeight = count * kLineHeight + 2 * kMargin;
    int32_t top = 0;
    if (block.place == Block::kBottom) top = out.height - boxHeight;
    if (block.place == Block::kCenter) top = std::max(0, (out.height - boxHeight) / 2);
    if (block.place == Block::kFull) {
      canvas.Fill(0, 0, out.width, out.height, block.background);
      if (block.newestLast) top = out.height - boxHeight;  // the newest line at the bottom
    } else {
      canvas.Fill(left, top, left + boxWidth, top + boxHeight, block.background);
    }
    int32_t y = top + kMargin;
    for (size_t i = firstRow; i < rows.size(); ++i, y += kLineHeight) {
      const Line& line = *rows[i].line;
      if (line.highlight) canvas.Fill(left, y - 1, left + boxWidth, y + kLineHeight - 1, line.highlight);
      canvas.Text(left + kMargin, y, rows[i].text, line.color);
      if (rows[i].first && !line.right.empty()) {
        const Codes right = UiCharacters(line.right);
        const int32_t x = left + boxWidth - kMargin - static_cast<int32_t>(right.size()) * kUiGlyphWidth;
        canvas.Text(x, y, right, kBlue);
      }
      // The noted band is the one the highlight fills, and neighbouring rows touch without
      // overlapping. A wrapped entry adds one band per row, all with the same index.
      if (line.entry >= 0)
        entryRows_.push_back({y - 1, y + kLineHeight - 1, static_cast<size_t>(line.entry)});
      if (line.picture)
        canvas.Picture(left + boxWidth / 2, y, boxWidth - 2 * kMargin, line.pictureLines * kLineHeight, *line.picture);
    }
  }
}

}  // namespace zub
