/*
 * Sorts keys, pad buttons, clicks and focus changes into what the player keeps and what the game
 * gets, as events appended to `out`. HandleKey offers a key to PlayerKey first, which tries the
 * console or menu and then the key table; only what it refuses can become a game event. Changes to
 * the menu or console go through SyncPause to SetActivity, which reports a switch between active
 * and inactive. `held_` lists the game's keys that are down, and `swallowed_` the keys whose
 * release must not reach the game.
 */
#include "shell/player_keys.h"

#include <algorithm>
#include <cmath>

#include "graphics/display.h"
#include "input/key_assignment.h"
#include "input/key_codes.h"
#include "shell/overlay.h"

namespace zub {
namespace {

// Rows that need Alt are let through, so Alt+Enter may share Return's code with the handheld.
constexpr bool TakesNoHandheldButton() {
  for (const PlayerKeyBinding& row : kPlayerKeyTable)
    for (const int32_t code : kHandheldKeyCodes)
      if (row.code == code && !row.alt) return false;
  return true;
}
static_assert(TakesNoHandheldButton(), "the handheld's buttons stay the game's");

// With full screen left out of the options, F11 and Alt+Enter both drop out and the result is
// empty.
std::string KeysOf(PlayerAction action, const PlayerKeys& keys) {
  return zub::KeysOf(action, [&keys](const PlayerKeyBinding& row) { return keys.Handles(row); });
}

}  // namespace

PlayerKeys::PlayerKeys(Actions& actions) : PlayerKeys(actions, Options()) {}

PlayerKeys::PlayerKeys(Actions& actions, Options options) : actions_(actions), options_(options) { FillMenu(); }

bool PlayerKeys::Handles(const PlayerKeyBinding& row) const {
  switch (row.action) {
    case PlayerAction::kReload: return options_.reload;
    case PlayerAction::kFullScreen: return options_.fullScreen;
    case PlayerAction::kScreenshot: return options_.screenshot;
    case PlayerAction::kControls: return features_.count(row.action) != 0;
    default: return true;
  }
}

void PlayerKeys::AddFeature(PlayerAction action, std::string label,
                            std::function<void(std::vector<ShellEvent>&)> act) {
  // Comes before KeysOf and FillNotes: both ask Handles, which accepts the controls key only once
  // its feature is in this map.
  features_[action] = act;
  PauseMenu::Page& page = menu_.Main();
  // Goes in front of the last entry, so Quit stays at the foot.
  page.entries.insert(page.entries.end() - 1, {std::move(label), KeysOf(action, *this), std::move(act)});
  page.notes.clear();
  FillNotes();
  menu_.Changed();
}

// The actions capture `this`, so the menu works only with the object that built it. Options must
// be set before this runs, as they decide which entries and keys appear.
void PlayerKeys::FillMenu() {
  using Out = std::vector<ShellEvent>;
  PauseMenu::Page& page = menu_.Main();
  page.entries.push_back({"Resume", KeysOf(PlayerAction::kMenu, *this), [this](Out& out) { CloseMenu(out); }});
  page.entries.push_back({"Reload", KeysOf(PlayerAction::kReload, *this), [this](Out& out) {
                            // The reload event goes out before closing the menu can add an
                            // activate event.
                            out.push_back(ShellEvent{ShellEvent::kReload});
                            CloseMenu(out);
                          }});
  if (options_.screenshot)
    page.entries.push_back({"Screenshot", KeysOf(PlayerAction::kScreenshot, *this),
                            [this](Out&) { actions_.RequestScreenshot(); }});
  PauseMenu::Entry sound{"Sound", KeysOf(PlayerAction::kMute, *this), [this](Out& out) { Mute(out); }};
  sound.currentLabel = [this] { return std::string(muted_ ? "Sound: off" : "Sound: on"); };
  page.entries.push_back(std::move(sound));
  page.entries.push_back({"Full screen", options_.fullScreen ? KeysOf(PlayerAction::kFullScreen, *this) : "F11",
                          [this](Out&) { actions_.ToggleFullScreen(); }});
  page.entries.push_back({"Log", KeysOf(PlayerAction::kLog, *this), [this](Out& out) { ToggleConsole(out); }});
  page.entries.push_back({"Quit", "", [](Out& out) { out.push_back(ShellEvent{ShellEvent::kClose}); }});
  FillNotes();
}

void PlayerKeys::FillNotes() {
  PauseMenu::Page& page = menu_.Main();
  page.notes.push_back("the player's keys:");
  for (const PlayerKeyBinding& row : kPlayerKeyTable) {
    if (row.reserved || !Handles(row)) continue;
    std::string keys(row.keys);
    // Pads the keys to 11 columns and keeps at least one space: "F1" grows to 11 characters,
    // "Backspace (held)" from 16 to 17.
    keys.resize(std::max<size_t>(keys.size() + 1, 11), ' ');
    page.notes.push_back("  " + keys + std::string(row.does));
  }
}

void PlayerKeys::SetOverlay(Overlay* overlay) {
  overlay_ = overlay;
  if (overlay_) overlay_->SetMenu(&menu_);
}

// True when the key was used up here, whether kept by the player or sent to the game as
// `gameCode`; a code of 0 means that the game has no such key.
bool PlayerKeys::HandleKey(const Key& key, int32_t gameCode, std::vector<ShellEvent>& out) {
  if (PlayerKey(key, out)) return true;
  // A key of the table that this shell leaves alone is no game's either.
  if (gameCode == 0 || IsPlayerKey(key.code)) return false;
  ShellEvent event;
  event.kind = key.down ? ShellEvent::kKeyDown : ShellEvent::kKeyUp;
  event.code = gameCode;
  event.repeat = key.repeat;
  // Must read `held_` before the press is inserted below. After the keys were let go, the next
  // repeat of a key still down thus reaches the game as a fresh press.
  if (options_.releaseHeldKeys) event.repeat = key.repeat && held_.count(gameCode) != 0;
  if (key.down)
    held_.insert(gameCode);
  else
    held_.erase(gameCode);
  out.push_back(event);
  return true;
}

bool PlayerKeys::PlayerKey(const Key& key, std::vector<ShellEvent>& out) {
  const bool press = key.down && !key.repeat;
  if (!key.down) {
    // A release recorded by an earlier press ends here, before the mode now shown is looked at:
    // Escape that closed the menu sends no stray release to the game.
    const auto swallowed = std::find(swallowed_.begin(), swallowed_.end(), key.code);
    if (swallowed != swallowed_.end()) {
      swallowed_.erase(swallowed);
      return true;
    }
  }
  // While the console or the menu is shown, their own keys come first
  // (Tab, Backspace and the arrows among them) and every other key is the
  // player's; the release of a key pressed there stays the player's too.
  const bool console = overlay_ && overlay_->ConsoleShown();
  if (console || menu_.Shown()) {
    // Recorded before the key acts, since acting may close the menu; repeats add no second entry,
    // so one release clears it.
    if (key.down && !std::count(swallowed_.begin(), swallowed_.end(), key.code)) swallowed_.push_back(key.code);
    if (console ? ConsoleKey(key, out) : MenuKey(key, out)) return true;
  }
  if (const auto row = PlayerKeyFor(key.code, key.alt); row && Handles(*row)) {
    // Repeats are used up without acting again, so holding F8 switches the sound once.
    if (press) Act(row->action, out);
    // A held key's release ends what its press began (rewinding, running fast).
    if (!key.down && (row->action == PlayerAction::kRewind || row->action == PlayerAction::kFastForwardHold))
      out.push_back(ShellEvent{ShellEvent::kPlayerAction, static_cast<int32_t>(row->action), false, 0});
    return true;
  }
  if (console || menu_.Shown()) return true;
  // Releases and repeats of other keys are left to the game; only a fresh press can close the
  // player or act on an error.
  if (!press || !overlay_) return false;
  if (overlay_->NoGameShown() && (key.code == KeyCode("escape") || key.code == KeyCode("q"))) {
    out.push_back(ShellEvent{ShellEvent::kClose});
    swallowed_.push_back(key.code);
    return true;
  }
  // Over a shown error, Esc and Ctrl+C are the player's, their releases too.
  if (key.code == KeyCode("escape") && overlay_->DismissError()) {
    actions_.ShowOverlay();
    swallowed_.push_back(key.code);
    return true;
  }
  if (key.code == KeyCode("c") && key.control && overlay_->ErrorShown()) {
    actions_.CopyText(overlay_->ErrorText());
    overlay_->Toast("traceback copied");
    actions_.ShowOverlay();
    swallowed_.push_back(key.code);
    return true;
  }
  return false;
}

void PlayerKeys::Act(PlayerAction action, std::vector<ShellEvent>& out) {
  switch (action) {
    case PlayerAction::kLog: ToggleConsole(out); return;
    case PlayerAction::kReload:
      out.push_back(ShellEvent{ShellEvent::kReload});
      return;
    case PlayerAction::kMute: Mute(out); return;
    case PlayerAction::kPerformance:
      if (overlay_) {
        overlay_->ToggleProfile();
        actions_.ShowOverlay();
      }
      return;
    case PlayerAction::kFullScreen: actions_.ToggleFullScreen(); return;
    case PlayerAction::kScreenshot: actions_.RequestScreenshot(); return;
    case PlayerAction::kMenu:
      // An open menu gets its own keys first, so Pause arrives here to close it unless the page on
      // top takes that key.
      if (menu_.Shown())
        CloseMenu(out);
      else
        OpenMenu(out);
      return;
    case PlayerAction::kSaveState:
    case PlayerAction::kLoadState:
    case PlayerAction::kPreviousSlot:
    case PlayerAction::kNextSlot:
    case PlayerAction::kQuickSave:
    case PlayerAction::kQuickLoad:
    case PlayerAction::kRewind:
    case PlayerAction::kFastForwardHold:
    case PlayerAction::kFastForwardToggle:
    case PlayerAction::kSlowMotion:
    case PlayerAction::kFrameAdvance:
      // The game's time and states are the frame loop's client's.
      out.push_back(ShellEvent{ShellEvent::kPlayerAction, static_cast<int32_t>(action), false, 1});
      return;
    default:
      if (const auto feature = features_.find(action); feature != features_.end()) {
        const auto act = feature->second;  // it may change the menu
        act(out);
      }
      return;  // else reserved for features to come
  }
}

bool PlayerKeys::MenuKey(const Key& key, std::vector<ShellEvent>& out) {
  // A held arrow moves on; a held Enter chooses once.
  if (!key.down || (key.repeat && key.code != KeyCode("up") && key.code != KeyCode("down"))) return false;
  if (!menu_.Key(key.code, out)) return false;
  SyncPause(out);
  actions_.ShowOverlay();
  return true;
}

bool PlayerKeys::PadButtonDown(PadButton button, std::vector<ShellEvent>& out) {
  if (!menu_.Pad(button, out)) return false;
  SyncPause(out);
  actions_.ShowOverlay();
  return true;
}

void PlayerKeys::PadKeys(const std::vector<ShellEvent>& keys, std::vector<ShellEvent>& out) {
  if (!menu_.Shown()) {
    out.insert(out.end(), keys.begin(), keys.end());
    return;
  }
  if (menu_.Current().waiting) return;
  const KeyAssignment handheld;
  // Should one key close the menu, the rest of the batch is dropped, because a closed menu takes
  // no keys.
  for (const ShellEvent& key : keys) {
    if (key.kind != ShellEvent::kKeyDown) continue;
    int32_t menuKey = 0;
    if (key.code == handheld[KeyAssignment::kUp] || key.code == handheld[KeyAssignment::kDown])
      menuKey = key.code;
    else if (key.code == handheld[KeyAssignment::kStart] || key.code == handheld[KeyAssignment::kFire1])
      menuKey = KeyCode("return");
    else if (key.code == handheld[KeyAssignment::kFire2])
      menuKey = KeyCode("escape");
    if (menuKey) MenuKey({menuKey, true}, out);
  }
}

// Needs an overlay: PlayerKey calls it only while the console is shown. Escape returns at once
// because ToggleConsole redraws by itself.
bool PlayerKeys::ConsoleKey(const Key& key, std::vector<ShellEvent>& out) {
  if (!key.down) return false;
  switch (key.code) {
    case KeyCode("escape"): ToggleConsole(out); return true;
    case KeyCode("tab"): overlay_->CycleConsoleFilter(); break;
    case KeyCode("up"): overlay_->ScrollConsole(1); break;
    case KeyCode("down"): overlay_->ScrollConsole(-1); break;
    case KeyCode("pageup"): overlay_->ScrollConsole(20); break;
    case KeyCode("pagedown"): overlay_->ScrollConsole(-20); break;
    default: return false;
  }
  actions_.ShowOverlay();
  return true;
}

void PlayerKeys::ToggleConsole(std::vector<ShellEvent>& out) {
  if (!overlay_) return;
  overlay_->ToggleConsole();
  SyncPause(out);
  actions_.ShowOverlay();
}

void PlayerKeys::Mute(std::vector<ShellEvent>& out) {
  // The event says only to toggle, so this flag has to flip once with each event to keep the
  // labels right.
  muted_ = !muted_;
  out.push_back(ShellEvent{ShellEvent::kToggleMute});
  if (overlay_) overlay_->Toast(muted_ ? "sound off" : "sound on");
  menu_.Changed();
  actions_.ShowOverlay();
}

void PlayerKeys::OpenMenu(std::vector<ShellEvent>& out) {
  menu_.Open();
  SyncPause(out);
  actions_.ShowOverlay();
}

void PlayerKeys::CloseMenu(std::vector<ShellEvent>& out) {
  menu_.Close();
  SyncPause(out);
  actions_.ShowOverlay();
}

void PlayerKeys::SyncPause(std::vector<ShellEvent>& out) {
  // Closing the console over an open menu keeps the pause, because either one is enough.
  const bool paused = menu_.Shown() || (overlay_ && overlay_->ConsoleShown());
  SetActivity(focused_, visible_, paused, out);
}

bool PlayerKeys::ClickReachesGame(double x, double y, std::vector<ShellEvent>& out) {
  if (!overlay_) return true;
  if (overlay_->ConsoleShown()) return false;
  if (menu_.Shown()) {
    if (const auto entry = overlay_->MenuEntryAt(x, y)) {
      menu_.Choose(*entry, out);
      SyncPause(out);
      actions_.ShowOverlay();
    }
    // A click beside the entries is used up as well and leaves the menu open.
    return false;
  }
  if (!overlay_->DismissError()) return true;
  actions_.ShowOverlay();
  return false;
}

void PlayerKeys::SetFocused(bool focused, std::vector<ShellEvent>& out) { SetActivity(focused, visible_, paused_, out); }

void PlayerKeys::SetVisible(bool visible, std::vector<ShellEvent>& out) { SetActivity(focused_, visible, paused_, out); }

void PlayerKeys::SetActivity(bool focused, bool visible, bool paused, std::vector<ShellEvent>& out) {
  // Read before the three fields change, so that only a real switch sends an event; toggling the
  // console under an open menu sends none.
  const bool wasActive = Active();
  focused_ = focused;
  visible_ = visible;
  paused_ = paused;
  if (Active() == wasActive) return;
  // A window that loses the focus has its keyboard let go of the keys held
  // (a page's does not: they are let go here). The pause does the same; the
  // keys' own releases come later and stay the player's.
  if (!Active() && (options_.releaseHeldKeys || paused_)) {
    for (const int32_t code : held_) {
      ShellEvent up{ShellEvent::kKeyUp};
      up.code = code;
      out.push_back(up);
      if (!options_.releaseHeldKeys) swallowed_.push_back(code);
    }
    held_.clear();
  }
  if (!Active() && !paused_) held_.clear();
  out.push_back(ShellEvent{Active() ? ShellEvent::kActivate : ShellEvent::kDeactivate});
}

// Clears the state without any events, unlike CloseMenu; focus, visibility and the mute flag stay
// as they were.
void PlayerKeys::Reset() {
  swallowed_.clear();
  held_.clear();
  menu_.Close();
  if (overlay_ && overlay_->ConsoleShown()) overlay_->ToggleConsole();
  paused_ = false;
}

// Scales a window position to the picture's pixels, then turns it to the device's natural
// orientation. With the picture at x 100, shown 480 wide for 240 pixels, 340 gives 240 * 240 / 480
// = 120. Rounding down puts 99 at -1, outside the picture, where a cast alone would give 0. The
// shown size must not be 0.
void PointerToDevice(double x, double y, const ShownPicture& shown, int orientation, int32_t naturalWidth,
                     int32_t naturalHeight, int32_t& deviceX, int32_t& deviceY) {
  const BufferSize buffer = OrientedSize(orientation, naturalWidth, naturalHeight);
  deviceX = static_cast<int32_t>(std::floor((x - shown.x) * buffer.width / shown.width));
  deviceY = static_cast<int32_t>(std::floor((y - shown.y) * buffer.height / shown.height));
  BufferToDevice(orientation, naturalWidth, naturalHeight, deviceX, deviceY);
}

}  // namespace zub
