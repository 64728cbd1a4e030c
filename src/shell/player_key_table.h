#pragma once
// The player's own keys: one table, which the shells' key handling
// (player_keys.h), the pause menu's key list, `zub --help` and the README's
// table are made from. These keys never reach a game. The handheld's own
// buttons (the arrows, Return, Space, Ctrl and Shift: codes 37 to 40, 13,
// 32, 17 and 16) are never taken; Alt+Return takes Return only with Alt held.
//
// Rows marked `reserved` are kept for features still to come: their keys are
// the player's already and do nothing yet, so that a game never learns to
// rely on them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/key_codes.h"

namespace zub {

enum class PlayerAction : uint8_t {
  kLog,
  kReload,
  kMute,
  kFullScreen,
  kScreenshot,
  kMenu,
  // Reserved.
  kSaveState,
  kLoadState,
  kPreviousSlot,
  kNextSlot,
  kQuickSave,
  kQuickLoad,
  kRewind,
  kFastForwardHold,
  kFastForwardToggle,
  kSlowMotion,
  kFrameAdvance,
  kPerformance,
  kControls,
};

struct PlayerKeyBinding {
  int32_t code;
  bool alt;               // only with Alt held
  std::string_view keys;  // as people read it
  PlayerAction action;
  std::string_view does;
  bool reserved = false;
};

inline constexpr PlayerKeyBinding kPlayerKeyTable[] = {
    {KeyCode("f1"), false, "F1", PlayerAction::kLog, "shows or hides the log"},
    {KeyCode("f2"), false, "F2", PlayerAction::kSaveState, "saves a state (chosen slot)"},
    {KeyCode("f3"), false, "F3", PlayerAction::kPerformance, "shows or hides where the frames' time goes"},
    {KeyCode("f4"), false, "F4", PlayerAction::kLoadState, "loads a state (chosen slot)"},
    {KeyCode("f5"), false, "F5", PlayerAction::kReload, "reloads the game"},
    {KeyCode("f6"), false, "F6", PlayerAction::kQuickSave, "saves into the quick slot"},
    {KeyCode("f7"), false, "F7", PlayerAction::kQuickLoad, "loads the quick slot"},
    {KeyCode("f8"), false, "F8", PlayerAction::kMute, "turns the sound off or on"},
    {KeyCode("f9"), false, "F9", PlayerAction::kControls, "the controls screen"},
    {KeyCode("f10"), false, "F10", PlayerAction::kMenu, "the pause menu, as Pause"},
    {KeyCode("f11"), false, "F11", PlayerAction::kFullScreen, "toggles full screen"},
    {KeyCode("return"), true, "Alt+Enter", PlayerAction::kFullScreen, "toggles full screen"},
    {KeyCode("f12"), false, "F12", PlayerAction::kScreenshot, "saves a screenshot"},
    {KeyCode("pause"), false, "Pause", PlayerAction::kMenu, "pauses, with the menu"},
    {KeyCode("pageup"), false, "Page Up", PlayerAction::kPreviousSlot, "chooses the previous slot"},
    {KeyCode("pagedown"), false, "Page Down", PlayerAction::kNextSlot, "chooses the next slot"},
    {KeyCode("backspace"), false, "Backspace (held)", PlayerAction::kRewind, "rewinds"},
    {KeyCode("tab"), false, "Tab (held)", PlayerAction::kFastForwardHold, "fast-forwards"},
    {KeyCode("backquote"), false, "`", PlayerAction::kFastForwardToggle, "fast-forward on or off"},
    {KeyCode("end"), false, "End", PlayerAction::kSlowMotion, "slow motion: half, quarter, off"},
    {KeyCode("insert"), false, "Insert", PlayerAction::kFrameAdvance, "frame by frame: one frame on"},
};

// The handheld's buttons, which the table never takes.
inline constexpr int32_t kHandheldKeyCodes[] = {38, 40, 37, 39, 13, 32, 17, 16};

// The row of a key, Alt held or not; nothing for a key of the game.
constexpr std::optional<PlayerKeyBinding> PlayerKeyFor(int32_t code, bool alt) {
  for (const PlayerKeyBinding& row : kPlayerKeyTable)
    if (row.code == code && (!row.alt || alt)) return row;
  return std::nullopt;
}

// The keys of `action` as people read them ("F11, Alt+Enter"), of the rows
// that `takes` accepts.
template <typename Takes>
std::string KeysOf(PlayerAction action, Takes takes) {
  std::string keys;
  for (const PlayerKeyBinding& row : kPlayerKeyTable)
    if (row.action == action && takes(row)) keys += (keys.empty() ? "" : ", ") + std::string(row.keys);
  return keys;
}
inline std::string KeysOf(PlayerAction action) {
  return KeysOf(action, [](const PlayerKeyBinding&) { return true; });
}

// True when a key, pressed without Alt, is the player's.
constexpr bool IsPlayerKey(int32_t code) { return PlayerKeyFor(code, false).has_value(); }

}  // namespace zub
