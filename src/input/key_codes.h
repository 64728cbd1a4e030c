#pragma once
// The key codes a game sees: the handheld's virtual-key codes, which every
// shell turns its keys into and onbuttondown, onbuttonup and numkeypress
// get, each with the name events files and the README use.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zub {

struct KeyCodeName {
  int32_t code;
  std::string_view name;  // lower case, no spaces
  std::string_view key;   // the key on a desktop keyboard
};

inline constexpr KeyCodeName kKeyCodeNames[] = {
    {8, "backspace", "Backspace"},
    {9, "tab", "Tab"},
    {13, "return", "Return, the keypad's Enter"},
    {16, "shift", "either Shift"},
    {17, "ctrl", "either Ctrl"},
    {18, "alt", "either Alt"},
    {19, "pause", "Pause"},
    {20, "capslock", "Caps Lock"},
    {27, "escape", "Escape"},
    {32, "space", "Space"},
    {33, "pageup", "Page Up"},
    {34, "pagedown", "Page Down"},
    {35, "end", "End"},
    {36, "home", "Home"},
    {37, "left", "Left arrow"},
    {38, "up", "Up arrow"},
    {39, "right", "Right arrow"},
    {40, "down", "Down arrow"},
    {45, "insert", "Insert"},
    {46, "delete", "Delete"},
    {48, "digit0", "0"},
    {49, "digit1", "1"},
    {50, "digit2", "2"},
    {51, "digit3", "3"},
    {52, "digit4", "4"},
    {53, "digit5", "5"},
    {54, "digit6", "6"},
    {55, "digit7", "7"},
    {56, "digit8", "8"},
    {57, "digit9", "9"},
    {65, "a", "A"},
    {66, "b", "B"},
    {67, "c", "C"},
    {68, "d", "D"},
    {69, "e", "E"},
    {70, "f", "F"},
    {71, "g", "G"},
    {72, "h", "H"},
    {73, "i", "I"},
    {74, "j", "J"},
    {75, "k", "K"},
    {76, "l", "L"},
    {77, "m", "M"},
    {78, "n", "N"},
    {79, "o", "O"},
    {80, "p", "P"},
    {81, "q", "Q"},
    {82, "r", "R"},
    {83, "s", "S"},
    {84, "t", "T"},
    {85, "u", "U"},
    {86, "v", "V"},
    {87, "w", "W"},
    {88, "x", "X"},
    {89, "y", "Y"},
    {90, "z", "Z"},
    {96, "numpad0", "keypad 0"},
    {97, "numpad1", "keypad 1"},
    {98, "numpad2", "keypad 2"},
    {99, "numpad3", "keypad 3"},
    {100, "numpad4", "keypad 4"},
    {101, "numpad5", "keypad 5"},
    {102, "numpad6", "keypad 6"},
    {103, "numpad7", "keypad 7"},
    {104, "numpad8", "keypad 8"},
    {105, "numpad9", "keypad 9"},
    {106, "multiply", "keypad *"},
    {107, "add", "keypad +"},
    {109, "subtract", "keypad -"},
    {110, "decimal", "keypad ."},
    {111, "divide", "keypad /"},
    {112, "f1", "F1"},
    {113, "f2", "F2"},
    {114, "f3", "F3"},
    {115, "f4", "F4"},
    {116, "f5", "F5"},
    {117, "f6", "F6"},
    {118, "f7", "F7"},
    {119, "f8", "F8"},
    {120, "f9", "F9"},
    {121, "f10", "F10"},
    {122, "f11", "F11"},
    {123, "f12", "F12"},
    {186, "semicolon", ";"},
    {187, "equals", "="},
    {188, "comma", ","},
    {189, "minus", "-"},
    {190, "period", "."},
    {191, "slash", "/"},
    {192, "backquote", "`"},
    {219, "leftbracket", "["},
    {220, "backslash", "\\"},
    {221, "rightbracket", "]"},
    {222, "quote", "'"},
};

// The code of a name; nothing for a name the table does not hold.
constexpr std::optional<int32_t> KeyCodeByName(std::string_view name) {
  for (const KeyCodeName& key : kKeyCodeNames)
    if (key.name == name) return key.code;
  return std::nullopt;
}

// The code of a name known when compiling: KeyCode("left") is 37, and an
// unknown name does not compile.
consteval int32_t KeyCode(std::string_view name) { return KeyCodeByName(name).value(); }

}  // namespace zub
