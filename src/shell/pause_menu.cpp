/*
 * Keeps the open pages as a stack, with a second stack holding the chosen index of each page. Push
 * and Back change both together, and Back and Close leave the first page in place, so Current and
 * Selected have something to read. Changes raise the version through Changed.
 */
#include "shell/pause_menu.h"

#include "input/key_codes.h"

namespace zub {

void PauseMenu::Push(Page page) {
  pages_.push_back(std::move(page));
  selected_.push_back(0);
  Changed();
}

bool PauseMenu::Back() {
  if (pages_.size() == 1) return false;
  pages_.pop_back();
  selected_.pop_back();
  Changed();
  return true;
}

void PauseMenu::Open() {
  if (shown_) return;
  shown_ = true;
  selected_.back() = 0;
  Changed();
}

void PauseMenu::Close() {
  if (!shown_) return;
  pages_.resize(1);
  selected_.assign(1, 0);
  shown_ = false;
  Changed();
}

void PauseMenu::Select(size_t index) {
  if (index >= Current().entries.size() || index == selected_.back()) return;
  selected_.back() = index;
  Changed();
}

void PauseMenu::Choose(size_t index, std::vector<ShellEvent>& out) {
  if (index >= Current().entries.size()) return;
  Select(index);
  // The entry may push or close pages: call a copy.
  const auto choose = Current().entries[index].choose;
  if (choose) choose(out);
  // Counts even when the selection stayed put, since the action may have altered a label that is
  // read at drawing time.
  Changed();
}

bool PauseMenu::Key(int32_t code, std::vector<ShellEvent>& out) {
  if (!shown_) return false;
  // Copies: the page's calls may push or pop pages.
  if (const auto own = Current().key; own && own(code, out)) {
    Changed();
    return true;
  }
  const size_t count = Current().entries.size();
  switch (code) {
    case KeyCode("up"):
      // Adding count first keeps the unsigned sum from wrapping below zero: with 3 entries, from
      // 0, (0 + 3 - 1) % 3 = 2, the last.
      if (count) Select((Selected() + count - 1) % count);
      break;
    case KeyCode("down"):
      if (count) Select((Selected() + 1) % count);
      break;
    case KeyCode("return"):
    case KeyCode("space"):
      Choose(Selected(), out);
      break;
    case KeyCode("escape"):
    case KeyCode("backspace"):
      if (const auto escape = Current().escape) {
        escape(out);
        Changed();
      } else if (!Back()) {
        Close();
      }
      break;
    default:
      return false;
  }
  return true;
}

bool PauseMenu::Pad(PadButton button, std::vector<ShellEvent>& out) {
  if (!shown_) return false;
  const auto pad = Current().pad;
  if (!pad || !pad(button, out)) return false;
  Changed();
  return true;
}

}  // namespace zub
