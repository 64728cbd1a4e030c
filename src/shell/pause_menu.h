#pragma once
// The pause menu: pages of entries that the player's keys open over the
// dimmed picture, drawn by the overlay (never into frames). The first page
// holds the player's entries (PlayerKeys fills it); other features add
// entries to it and show pages of their own over it (a list of save slots,
// say) with Push. Keys and clicks reach it through PlayerKeys while it is
// shown; the game gets none of them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/controls.h"
#include "input/shell_event.h"
#include "shell/overlay_picture.h"

namespace zub {

class PauseMenu {
 public:
  struct Entry {
    std::string label;
    std::string keys;  // the key that does the same, shown beside the label
    // What choosing it does; events for the frame loop go to `out`.
    std::function<void(std::vector<ShellEvent>& out)> choose;
    // Read when drawn, for a label that tells a state ("Sound: off").
    std::function<std::string()> currentLabel = nullptr;
    std::string Label() const { return currentLabel ? currentLabel() : label; }
    // Shown under the page's title while the entry is chosen (a game's
    // thumbnail).
    std::shared_ptr<const OverlayPicture> picture = nullptr;
  };
  struct Page {
    std::string title;
    std::vector<Entry> entries;
    std::vector<std::string> notes;  // lines below the entries
    // The line at the foot, saying what the keys do; empty: the menu's own.
    std::string help = {};
    // A page's own keys, asked before the menu's (Delete in a list, say):
    // true when the key was the page's.
    std::function<bool(int32_t code, std::vector<ShellEvent>& out)> key = nullptr;
    // A pad's buttons as they are, asked before they move the choice (a
    // page that waits for a button to bind): true when the page took it.
    std::function<bool(PadButton button, std::vector<ShellEvent>& out)> pad = nullptr;
    // A page waiting for a key or a pad button to take as it is: a pad's
    // directions and fire buttons do not move in it meanwhile (its buttons
    // reach `pad`; its stick nothing).
    bool waiting = false;
    // What Escape and Backspace do on the page; unset: back to the page
    // below, or close the menu on the first page.
    std::function<void(std::vector<ShellEvent>& out)> escape = nullptr;
  };

  explicit PauseMenu(std::string title = "paused") { pages_.push_back({std::move(title), {}, {}}); }

  // The first page, to add entries and notes to.
  Page& Main() { return pages_.front(); }
  // Shows a page over the current one until Back.
  void Push(Page page);
  // Back to the page below; false on the first page.
  bool Back();

  void Open();
  void Close();
  bool Shown() const { return shown_; }

  const Page& Current() const { return pages_.back(); }
  size_t Selected() const { return selected_.back(); }
  void Select(size_t index);
  // The page's own keys first; then Up and Down move the choice, Return
  // and Space choose, Escape and Backspace go back (on the first page:
  // close). True when the key is one of these and the menu is shown.
  bool Key(int32_t code, std::vector<ShellEvent>& out);
  // A pad button pressed while the menu is shown, for a page that takes
  // them as they are; false when the page does not.
  bool Pad(PadButton button, std::vector<ShellEvent>& out);
  // The page on top, to change its entries in place (then Changed()).
  Page& Top() { return pages_.back(); }
  void Choose(size_t index, std::vector<ShellEvent>& out);

  // Changes whenever what it shows changes.
  uint64_t Version() const { return version_; }
  void Changed() { ++version_; }

 private:
  std::vector<Page> pages_;
  std::vector<size_t> selected_{0};
  bool shown_ = false;
  uint64_t version_ = 0;
};

}  // namespace zub
