/*
 * Turns a key code into a readable name. Digits, letters, keypad digits and function keys are
 * worked out from their distance to the first code of their run, and other keys are looked up in a
 * table.
 */
#include "input/key_codes.h"

namespace zub::keys {
namespace {

struct Named {
  int32_t code;
  const char* name;
};

// Searched only after the runs in Name, so a row whose code lies inside one of them would have no
// effect.
constexpr Named kNamed[] = {
    {kBackspace, "Backspace"}, {kTab, "Tab"},           {kReturn, "Return"},        {kShift, "Shift"},
    {kControl, "Control"},     {kAlt, "Alt"},           {kPause, "Pause"},          {kCapsLock, "Caps Lock"},
    {kEscape, "Escape"},       {kSpace, "Space"},       {kPageUp, "Page Up"},       {kPageDown, "Page Down"},
    {kEnd, "End"},             {kHome, "Home"},         {kLeft, "Left"},            {kUp, "Up"},
    {kRight, "Right"},         {kDown, "Down"},         {kInsert, "Insert"},        {kDelete, "Delete"},
    {kPadMultiply, "Pad *"},   {kPadPlus, "Pad +"},     {kPadMinus, "Pad -"},       {kPadPeriod, "Pad ."},
    {kPadDivide, "Pad /"},     {kSemicolon, ";"},       {kEquals, "="},             {kComma, ","},
    {kMinus, "-"},             {kPeriod, "."},          {kSlash, "/"},              {kBackquote, "`"},
    {kLeftBracket, "["},       {kBackslash, "\\"},      {kRightBracket, "]"},       {kQuote, "'"},
};

}  // namespace

std::string Name(int32_t code) {
  if (code >= k0 && code <= k0 + 9) return std::string(1, static_cast<char>('0' + code - k0));
  if (code >= kA && code <= kA + 25) return std::string(1, static_cast<char>('A' + code - kA));
  if (code >= kPad0 && code <= kPad0 + 9) return "Pad " + std::to_string(code - kPad0);
  // Function keys count from 1, hence the added one: kF1 + 4 gives "F5".
  if (code >= kF1 && code <= kF12) return "F" + std::to_string(code - kF1 + 1);
  for (const Named& n : kNamed)
    if (n.code == code) return n.name;
  // An empty string means the code has no name; callers must allow for it.
  return std::string();
}

}  // namespace zub::keys
