/*
 * Turns keys and pad buttons into the handheld's buttons and a game's key codes, and bindings into
 * text and back. Set and both Bind overloads take a key or pad button away from every binding
 * before giving it to its new owner, so the lookups can stop at the first button that holds it.
 * Game codes come from these lookups followed by the caller's key assignment. ParseBinding reads
 * back the words Text writes, while Label's wording is for show only.
 */
#include "input/controls.h"

#include <algorithm>

#include "input/key_codes.h"

namespace zub {
namespace {

template <typename T>
void Remove(std::vector<T>& from, T value) {
  from.erase(std::remove(from.begin(), from.end(), value), from.end());
}

const KeyCodeName* KeyCodeNameOf(int32_t code) {
  for (const KeyCodeName& key : kKeyCodeNames)
    if (key.code == code) return &key;
  return nullptr;
}

// NameOf and the file's button order index these tables by enum value.
constexpr bool TablesInEnumOrder() {
  for (size_t i = 0; i < std::size(kPadButtonNames); ++i)
    if (static_cast<size_t>(kPadButtonNames[i].button) != i) return false;
  for (size_t i = 0; i < std::size(kHandheldButtons); ++i)
    if (static_cast<size_t>(kHandheldButtons[i].button) != i) return false;
  return true;
}
// A row out of place stops the build. Only the rows present are checked, so a new PadButton needs
// its row as well, or NameOf would index past the table.
static_assert(TablesInEnumOrder());

}  // namespace

std::optional<PadButton> PadButtonByName(std::string_view name) {
  for (const PadButtonName& pad : kPadButtonNames)
    if (pad.name == name) return pad.button;
  return std::nullopt;
}

const PadButtonName& NameOf(PadButton button) { return kPadButtonNames[static_cast<size_t>(button)]; }

Controls Controls::Defaults() {
  Controls controls;
  const KeyAssignment handheld;
  for (const HandheldButtonName& button : kHandheldButtons)
    controls.bindings_[button.button].keys = {handheld[button.button]};
  // Fills in the pads alone; Set would replace the whole binding and lose the key given just
  // above.
  auto pads = [&](HandheldButton button, std::vector<PadButton> list) { controls.bindings_[button].pads = list; };
  pads(KeyAssignment::kUp, {PadButton::kUp, PadButton::kStickUp});
  pads(KeyAssignment::kDown, {PadButton::kDown, PadButton::kStickDown});
  pads(KeyAssignment::kLeft, {PadButton::kLeft, PadButton::kStickLeft});
  pads(KeyAssignment::kRight, {PadButton::kRight, PadButton::kStickRight});
  pads(KeyAssignment::kStart, {PadButton::kStart});
  pads(KeyAssignment::kFire1, {PadButton::kA});
  pads(KeyAssignment::kFire2, {PadButton::kB});
  pads(KeyAssignment::kFire3, {PadButton::kX});
  return controls;
}

// The button's old binding is replaced, not added to. With Up on {38, 87}, setting Fire 1 to {87}
// leaves Up with {38}, and Fire 1's former keys press nothing of the handheld's.
void Controls::Set(HandheldButton button, Binding binding) {
  for (const int32_t key : binding.keys)
    for (Binding& other : bindings_) Remove(other.keys, key);
  for (const PadButton pad : binding.pads)
    for (Binding& other : bindings_) Remove(other.pads, pad);
  bindings_[button] = std::move(binding);
}

void Controls::Bind(HandheldButton button, int32_t key) {
  // The loop covers `button` itself too, so binding a key it already has moves the key to the end
  // instead of listing it twice.
  for (Binding& other : bindings_) Remove(other.keys, key);
  bindings_[button].keys.push_back(key);
}

void Controls::Bind(HandheldButton button, PadButton pad) {
  for (Binding& other : bindings_) Remove(other.pads, pad);
  bindings_[button].pads.push_back(pad);
}

std::optional<HandheldButton> Controls::ButtonOfKey(int32_t key) const {
  for (const HandheldButtonName& button : kHandheldButtons) {
    const std::vector<int32_t>& keys = bindings_[button.button].keys;
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return button.button;
  }
  return std::nullopt;
}

std::optional<HandheldButton> Controls::ButtonOfPad(PadButton pad) const {
  for (const HandheldButtonName& button : kHandheldButtons) {
    const std::vector<PadButton>& pads = bindings_[button.button].pads;
    if (std::find(pads.begin(), pads.end(), pad) != pads.end()) return button.button;
  }
  return std::nullopt;
}

int32_t Controls::GameCodeOfKey(int32_t key, const KeyAssignment& assignment) const {
  if (const auto button = ButtonOfKey(key)) return assignment[*button];
  // Reached only by unbound keys, and checked against the assignment passed in. With Up moved from
  // 38 to 87, 87 gives 38, 38 gives 0 and an unbound 65 stays 65.
  for (const HandheldButtonName& button : kHandheldButtons)
    if (assignment[button.button] == key) return 0;
  return key;
}

int32_t Controls::GameCodeOfPad(PadButton pad, const KeyAssignment& assignment) const {
  const auto button = ButtonOfPad(pad);
  return button ? assignment[*button] : 0;
}

std::string Controls::Text(const Binding& binding) {
  std::string text;
  auto add = [&text](std::string_view word) {
    if (!text.empty()) text += ' ';
    text += word;
  };
  for (const int32_t key : binding.keys) {
    if (const KeyCodeName* name = KeyCodeNameOf(key))
      add(name->name);
    else
      add(std::to_string(key));
  }
  // The prefix keeps the two kinds apart: "a" is the keyboard's A, "pad:a" the controller's.
  for (const PadButton pad : binding.pads) add("pad:" + std::string(NameOf(pad).name));
  return text;
}

// All or nothing: one bad word rejects the whole text, but empty text is a valid binding with no
// keys. Only spaces separate words.
std::optional<Controls::Binding> Controls::ParseBinding(std::string_view text) {
  Binding binding;
  while (!text.empty()) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::string_view word = text.substr(0, text.find(' '));
    text.remove_prefix(word.size());
    if (word.starts_with("pad:")) {
      const auto pad = PadButtonByName(word.substr(4));
      if (!pad) return std::nullopt;
      binding.pads.push_back(*pad);
    } else if (const auto code = KeyCodeByName(word)) {
      binding.keys.push_back(*code);
    } else {
      // A key the table has no name for, by its code.
      int32_t number = 0;
      for (const char c : word) {
        // Testing before the multiplication keeps the number from overflowing: "2550" stops at its
        // last digit, with 255 reached. "999" gets through the loop as 999 and fails the range
        // check below.
        if (c < '0' || c > '9' || number > 254) return std::nullopt;
        number = number * 10 + (c - '0');
      }
      if (number < 1 || number > 254) return std::nullopt;
      binding.keys.push_back(number);
    }
  }
  return binding;
}

std::string Controls::Label(const Binding& binding) {
  std::string label;
  auto add = [&label](std::string_view words) {
    if (!label.empty()) label += ", ";
    label += words;
  };
  for (const int32_t key : binding.keys) {
    if (const KeyCodeName* name = KeyCodeNameOf(key))
      add(name->key);
    else
      add("key " + std::to_string(key));
  }
  for (const PadButton pad : binding.pads) add(NameOf(pad).label);
  // Text gives an empty string here instead, which ParseBinding takes back as an empty binding.
  return label.empty() ? "none" : label;
}

}  // namespace zub
