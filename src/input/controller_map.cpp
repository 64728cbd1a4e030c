/*
 * Turns keyboard keys, pad buttons and stick movements into key events for game codes, where
 * several sources may hold the same code. held_ remembers the code each source pressed, and
 * holders_ counts the sources holding each code. Events go out only when a count leaves or returns
 * to zero, so both maps must change together, which Hold and Removed see to.
 */
#include "input/controller_map.h"

namespace zub {
namespace {

// Pressing needs more travel than holding: a stick at 20000 presses, keeps its hold at 10000 and
// lets go at 8000, so jitter around one threshold does not repeat the key.
constexpr int32_t kPress = 16384;
constexpr int32_t kRelease = 8192;

ShellEvent KeyEvent(ShellEvent::Kind kind, int32_t code) {
  ShellEvent event;
  event.kind = kind;
  event.code = code;
  return event;
}

}  // namespace

void ControllerMap::Press(int32_t key, std::vector<ShellEvent>& out) {
  if (holders_[key]++ == 0) out.push_back(KeyEvent(ShellEvent::kKeyDown, key));
}

void ControllerMap::Release(int32_t key, std::vector<ShellEvent>& out) {
  auto it = holders_.find(key);
  if (it == holders_.end() || it->second == 0) return;
  if (--it->second == 0) out.push_back(KeyEvent(ShellEvent::kKeyUp, key));
}

void ControllerMap::Hold(std::pair<int32_t, int32_t> source, int32_t code, bool down, std::vector<ShellEvent>& out) {
  int32_t& held = held_[source];
  if (down && held == 0) {
    // Storing the code lets the release undo this very press even if the assignment changes
    // meanwhile. Code 0 means unassigned and leaves the source unheld.
    held = code;
    if (held != 0) Press(held, out);
  } else if (!down && held != 0) {
    Release(held, out);
    held = 0;
  }
}

void ControllerMap::Hold(int32_t pad, PadButton source, bool down, std::vector<ShellEvent>& out) {
  // A release needs no lookup, as Hold uses the stored code.
  const int32_t code = down ? controls_.GameCodeOfPad(source, assignment_) : 0;
  Hold({pad, static_cast<int32_t>(source)}, code, down, out);
}

std::vector<ShellEvent> ControllerMap::Key(int32_t key, int32_t code, bool down) {
  std::vector<ShellEvent> out;
  // A release whose press was never seen (the key went down before the
  // window had the focus) reaches the game as it is, unless another source
  // holds the button.
  if (!down && held_[{kKeyboard, key}] == 0) {
    if (code != 0 && holders_[code] == 0) out.push_back(KeyEvent(ShellEvent::kKeyUp, code));
    return out;
  }
  Hold({kKeyboard, key}, code, down, out);
  return out;
}

std::vector<ShellEvent> ControllerMap::Button(int32_t pad, PadButton button, bool down) {
  std::vector<ShellEvent> out;
  Hold(pad, button, down, out);
  return out;
}

std::vector<ShellEvent> ControllerMap::Stick(int32_t pad, bool vertical, int32_t value) {
  std::vector<ShellEvent> out;
  // Releases first, so a flick from one side to the other lets go first.
  for (bool pressing : {false, true}) {
    for (bool positive : {false, true}) {
      const int32_t travel = positive ? value : -value;
      const PadButton source = vertical ? (positive ? PadButton::kStickDown : PadButton::kStickUp)
                                        : (positive ? PadButton::kStickRight : PadButton::kStickLeft);
      // Read afresh on each pass, so the pressing pass sees what the releasing pass let go.
      const bool held = held_[{pad, static_cast<int32_t>(source)}] != 0;
      if (pressing && !held && travel >= kPress) Hold(pad, source, true, out);
      if (!pressing && held && travel < kRelease) Hold(pad, source, false, out);
    }
  }
  return out;
}

std::vector<ShellEvent> ControllerMap::Removed(int32_t pad) {
  std::vector<ShellEvent> out;
  for (auto& [source, held] : held_) {
    if (source.first != pad || held == 0) continue;
    // Release touches only holders_, so the loop over held_ stays valid. A code that another
    // source still holds sends no key up.
    Release(held, out);
    held = 0;
  }
  return out;
}

}  // namespace zub
