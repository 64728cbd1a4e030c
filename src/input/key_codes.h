#pragma once
// The key codes a script sees: the platform's virtual-key codes, which both
// the desktop and the browser shell translate their keys into. A key
// without one of these codes never reaches a script.
#include <cstdint>
#include <string>

namespace zub::keys {

constexpr int32_t kBackspace = 8;
constexpr int32_t kTab = 9;
constexpr int32_t kReturn = 13;
constexpr int32_t kShift = 16;
constexpr int32_t kControl = 17;
constexpr int32_t kAlt = 18;
constexpr int32_t kPause = 19;
constexpr int32_t kCapsLock = 20;
constexpr int32_t kEscape = 27;
constexpr int32_t kSpace = 32;
constexpr int32_t kPageUp = 33;
constexpr int32_t kPageDown = 34;
constexpr int32_t kEnd = 35;
constexpr int32_t kHome = 36;
constexpr int32_t kLeft = 37;
constexpr int32_t kUp = 38;
constexpr int32_t kRight = 39;
constexpr int32_t kDown = 40;
constexpr int32_t kInsert = 45;
constexpr int32_t kDelete = 46;
constexpr int32_t k0 = 48;  // to k0 + 9: the digits
constexpr int32_t kA = 65;  // to kA + 25: the letters
constexpr int32_t kC = kA + 2;
constexpr int32_t kPad0 = 96;  // to kPad0 + 9: the keypad's digits
constexpr int32_t kPadMultiply = 106;
constexpr int32_t kPadPlus = 107;
constexpr int32_t kPadMinus = 109;
constexpr int32_t kPadPeriod = 110;
constexpr int32_t kPadDivide = 111;
constexpr int32_t kF1 = 112;  // to kF1 + 11: F1 to F12
constexpr int32_t kF5 = kF1 + 4;
constexpr int32_t kF8 = kF1 + 7;
constexpr int32_t kF10 = kF1 + 9;
constexpr int32_t kF11 = kF1 + 10;
constexpr int32_t kF12 = kF1 + 11;
constexpr int32_t kSemicolon = 186;
constexpr int32_t kEquals = 187;
constexpr int32_t kComma = 188;
constexpr int32_t kMinus = 189;
constexpr int32_t kPeriod = 190;
constexpr int32_t kSlash = 191;
constexpr int32_t kBackquote = 192;
constexpr int32_t kLeftBracket = 219;
constexpr int32_t kBackslash = 220;
constexpr int32_t kRightBracket = 221;
constexpr int32_t kQuote = 222;

// The name of a code ("Return", "A", "F5", "Pad 7"), or an empty text for a
// code no key sends.
std::string Name(int32_t code);

}  // namespace zub::keys
