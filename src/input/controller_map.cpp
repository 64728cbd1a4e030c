#include "input/controller_map.h"

#include "input/key_codes.h"

namespace zub {
namespace {

constexpr int32_t kPress = 16384;
constexpr int32_t kRelease = 8192;

// Sources of one pad: the buttons by their enum value, the stick's four
// directions after them.
int StickSource(bool vertical, bool positive) { return 100 + (vertical ? 2 : 0) + (positive ? 1 : 0); }

ShellEvent Key(ShellEvent::Kind kind, int32_t code) {
  ShellEvent event;
  event.kind = kind;
  event.code = code;
  return event;
}

}  // namespace

int32_t ControllerMap::KeyFor(PadButton button) {
  switch (button) {
    case PadButton::kA: return KeyCode("space");
    case PadButton::kB: return KeyCode("ctrl");
    case PadButton::kX: return KeyCode("shift");
    case PadButton::kStart: return KeyCode("return");
    case PadButton::kUp: return KeyCode("up");
    case PadButton::kDown: return KeyCode("down");
    case PadButton::kLeft: return KeyCode("left");
    case PadButton::kRight: return KeyCode("right");
  }
  return 0;
}

void ControllerMap::Press(int32_t key, std::vector<ShellEvent>& out) {
  if (holders_[key]++ == 0) out.push_back(Key(ShellEvent::kKeyDown, key));
}

void ControllerMap::Release(int32_t key, std::vector<ShellEvent>& out) {
  auto it = holders_.find(key);
  if (it == holders_.end() || it->second == 0) return;
  if (--it->second == 0) out.push_back(Key(ShellEvent::kKeyUp, key));
}

std::vector<ShellEvent> ControllerMap::Button(int32_t pad, PadButton button, bool down) {
  std::vector<ShellEvent> out;
  int32_t& held = held_[{pad, static_cast<int>(button)}];
  if ((held != 0) == down) return out;
  held = down ? KeyFor(button) : 0;
  if (down)
    Press(KeyFor(button), out);
  else
    Release(KeyFor(button), out);
  return out;
}

std::vector<ShellEvent> ControllerMap::Stick(int32_t pad, bool vertical, int32_t value) {
  std::vector<ShellEvent> out;
  // Releases first, so a flick from one side to the other lets go first.
  for (bool pressing : {false, true}) {
    for (bool positive : {false, true}) {
      const int32_t travel = positive ? value : -value;
      int32_t& held = held_[{pad, StickSource(vertical, positive)}];
      const int32_t key = vertical ? (positive ? 40 : 38) : (positive ? 39 : 37);
      if (pressing && held == 0 && travel >= kPress) {
        held = key;
        Press(key, out);
      } else if (!pressing && held != 0 && travel < kRelease) {
        held = 0;
        Release(key, out);
      }
    }
  }
  return out;
}

std::vector<ShellEvent> ControllerMap::Removed(int32_t pad) {
  std::vector<ShellEvent> out;
  for (auto& [source, held] : held_) {
    if (source.first != pad || held == 0) continue;
    Release(held, out);
    held = 0;
  }
  return out;
}

}  // namespace zub
