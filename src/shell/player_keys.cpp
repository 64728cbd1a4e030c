#include "shell/player_keys.h"

#include <algorithm>
#include <cmath>

#include "graphics/display.h"
#include "input/key_codes.h"
#include "shell/overlay.h"

namespace zub {

PlayerKeys::PlayerKeys(Actions& actions) : PlayerKeys(actions, Options()) {}

bool PlayerKeys::HandleKey(const Key& key, int32_t gameCode, std::vector<ShellEvent>& out) {
  if (PlayerKey(key, out)) return true;
  if (gameCode == 0) return false;
  ShellEvent event;
  event.kind = key.down ? ShellEvent::kKeyDown : ShellEvent::kKeyUp;
  event.code = gameCode;
  event.repeat = key.repeat;
  if (options_.releaseHeldKeys) {
    event.repeat = key.repeat && held_.count(gameCode) != 0;
    if (key.down)
      held_.insert(gameCode);
    else
      held_.erase(gameCode);
  }
  out.push_back(event);
  return true;
}

bool PlayerKeys::PlayerKey(const Key& key, std::vector<ShellEvent>& out) {
  const bool press = key.down && !key.repeat;
  if (!key.down) {
    const auto swallowed = std::find(swallowed_.begin(), swallowed_.end(), key.code);
    if (swallowed != swallowed_.end()) {
      swallowed_.erase(swallowed);
      return true;
    }
  }
  if (options_.fullScreen && (key.code == KeyCode("f11") || (key.code == KeyCode("return") && key.alt))) {
    if (press) actions_.ToggleFullScreen();
    return true;
  }
  switch (key.code) {
    case KeyCode("f12"):
      if (!options_.screenshot) break;
      if (press) actions_.RequestScreenshot();
      return true;
    case KeyCode("f1"):
      if (press && overlay_) {
        overlay_->ToggleConsole();
        actions_.ShowOverlay();
      }
      return true;
    case KeyCode("f5"):
      if (!options_.reload) break;
      if (press) out.push_back(ShellEvent{ShellEvent::kReload});
      return true;
    case KeyCode("f8"):
      if (press) out.push_back(ShellEvent{ShellEvent::kToggleMute});
      return true;
    case KeyCode("pause"):
      if (press) SetActivity(focused_, visible_, !paused_, out);
      return true;
    default:
      break;
  }
  if (!press || !overlay_) return false;
  // Over a shown error, Esc and Ctrl+C are the player's, their releases too.
  if (key.code == KeyCode("escape") && overlay_->DismissError()) {
    actions_.ShowOverlay();
    swallowed_.push_back(key.code);
    return true;
  }
  if (key.code == KeyCode("c") && key.control && overlay_->ErrorShown()) {
    actions_.CopyText(overlay_->ErrorText());
    swallowed_.push_back(key.code);
    return true;
  }
  return false;
}

bool PlayerKeys::ClickReachesGame() {
  if (!overlay_ || !overlay_->DismissError()) return true;
  actions_.ShowOverlay();
  return false;
}

void PlayerKeys::SetFocused(bool focused, std::vector<ShellEvent>& out) { SetActivity(focused, visible_, paused_, out); }

void PlayerKeys::SetVisible(bool visible, std::vector<ShellEvent>& out) { SetActivity(focused_, visible, paused_, out); }

void PlayerKeys::SetActivity(bool focused, bool visible, bool paused, std::vector<ShellEvent>& out) {
  const bool wasActive = Active();
  focused_ = focused;
  visible_ = visible;
  paused_ = paused;
  if (Active() == wasActive) return;
  if (!Active()) {
    for (const int32_t code : held_) {
      ShellEvent up{ShellEvent::kKeyUp};
      up.code = code;
      out.push_back(up);
    }
    held_.clear();
  }
  out.push_back(ShellEvent{Active() ? ShellEvent::kActivate : ShellEvent::kDeactivate});
}

void PlayerKeys::Reset() {
  swallowed_.clear();
  held_.clear();
  paused_ = false;
}

void PointerToDevice(double x, double y, const ShownPicture& shown, int orientation, int32_t naturalWidth,
                     int32_t naturalHeight, int32_t& deviceX, int32_t& deviceY) {
  const BufferSize buffer = OrientedSize(orientation, naturalWidth, naturalHeight);
  deviceX = static_cast<int32_t>(std::floor((x - shown.x) * buffer.width / shown.width));
  deviceY = static_cast<int32_t>(std::floor((y - shown.y) * buffer.height / shown.height));
  BufferToDevice(orientation, naturalWidth, naturalHeight, deviceX, deviceY);
}

}  // namespace zub
