// The application object's save-state slots: the player's keys for them,
// the pause menu's entries and slot pages, the files in the saves folder.
#include <algorithm>
#include <cstring>

#include "app/app.h"
#include "base/log.h"
#include "platform/clock.h"
#include "platform/fixed_mapping.h"
#include "shell/player_key_table.h"

namespace zub {
namespace {

constexpr const char* kSavePageTitle = "save a state";
constexpr const char* kLoadPageTitle = "load a state";

bool IsSlotPage(const PauseMenu::Page& page) { return page.title == kSavePageTitle || page.title == kLoadPageTitle; }

}  // namespace

StateSlots& App::Slots() {
  const std::string& saves = game_->Files().SavesFolder();
  if (slots_.Folder() != StateSlots(saves).Folder()) {
    const int chosen = slots_.Chosen();
    slots_ = StateSlots(saves);
    slots_.Choose(chosen);
  }
  return slots_;
}

bool App::SlotAction(const ShellEvent& event) {
  using Action = zub::PlayerAction;
  const auto action = static_cast<Action>(event.code);
  if (action != Action::kSaveState && action != Action::kLoadState && action != Action::kQuickSave &&
      action != Action::kQuickLoad && action != Action::kPreviousSlot && action != Action::kNextSlot)
    return false;
  // A held key's release (x 0) means nothing to the slots; y names a slot
  // where the menu's pages chose one.
  if (event.x == 0) return true;
  if (!FixedMapping::Available()) {
    // The script heap's bytes are a state only where they lie at one address
    // in every run.
    Emit(MessageKind::kNotice, "save states are not available in the browser");
    return true;
  }
  const int slot = event.y >= 1 && event.y <= kNumberedSlots ? event.y : Slots().Chosen();
  switch (action) {
    case Action::kSaveState: SaveSlot(slot); break;
    case Action::kLoadState: LoadSlot(slot); break;
    case Action::kQuickSave: SaveSlot(kQuickSlot); break;
    case Action::kQuickLoad: LoadSlot(kQuickSlot); break;
    default:
      Slots().Step(action == Action::kNextSlot ? 1 : -1);
      Toast(Slots().Label(Slots().Chosen(), WallClockMs()));
      // A slot page shown follows the choice.
      if (PauseMenu* menu = loop_.GetShell().Menu(); menu && menu->Shown() && IsSlotPage(menu->Current()))
        menu->Select(Slots().Chosen());
  }
  return true;
}

void App::SaveSlot(int slot) {
  StateSlots& slots = Slots();
  if (!slots.Available()) {
    Emit(MessageKind::kNotice, "the state was not saved: the game has no saves folder");
    return;
  }
  auto state = MakeState();
  if (!state) return;
  // Left as it is: a collection first would make the game's future depend on
  // whether a state was saved.
  if (const Display* display = loop_.GetDisplay())
    state->sections.push_back({kThumbnailTag, EncodeThumbnail(display->BackBuffer())});
  if (const int error = slots.Write(slot, EncodeStateFile(*state)); error != 0) {
    Emit(MessageKind::kNotice, "the state was not saved: %s: %s", slots.Path(slot).c_str(), std::strerror(error));
    return;
  }
  if (slot != kQuickSlot) slots.Choose(slot);
  Emit(MessageKind::kNotice, "state saved in %s", SlotName(slot).c_str());
}

void App::LoadSlot(int slot) {
  StateSlots& slots = Slots();
  if (!slots.Available() || !slots.Describe(slot).saved) {
    Emit(MessageKind::kNotice, "%s is empty", SlotName(slot).c_str());
    return;
  }
  if (slot != kQuickSlot) slots.Choose(slot);
  if (!LoadState(slots.Path(slot))) return;
  MatchInputToNow();
  Emit(MessageKind::kNotice, "state loaded from %s", SlotName(slot).c_str());
}

void App::MatchInputToNow() {
  if (!host_) return;
  const ScriptHost::Progress held = host_->SavedProgress();
  for (int32_t code = 0; code < InputState::kKeyCount; ++code)
    if (held.keyFrames[code] != 0) host_->Deliver(ShellEvent{ShellEvent::kKeyUp, code});
  if (held.penFrames != 0) host_->Deliver(ShellEvent{ShellEvent::kPenUp, 0, false, held.penX, held.penY});
  if (host_ && host_->Focused() != loop_.Active())
    host_->Deliver(ShellEvent{loop_.Active() ? ShellEvent::kActivate : ShellEvent::kDeactivate});
  AfterScript();
}

void App::AddSlotEntries() {
  PauseMenu* menu = loop_.GetShell().Menu();
  if (!menu || !FixedMapping::Available()) return;
  auto& entries = menu->Main().entries;
  // Before Quit, the last entry.
  const auto at = entries.empty() ? entries.end() : entries.end() - 1;
  entries.insert(at, {{"Save state", KeysOf(PlayerAction::kSaveState),
                       [this, menu](std::vector<ShellEvent>&) { OpenSlotPage(*menu, true); }},
                      {"Load state", KeysOf(PlayerAction::kLoadState),
                       [this, menu](std::vector<ShellEvent>&) { OpenSlotPage(*menu, false); }}});
  menu->Changed();
}

void App::NoteMenuEntries() {
  if (PauseMenu* menu = loop_.GetShell().Menu()) {
    menuBefore_.emplace();
    for (const PauseMenu::Entry& entry : menu->Main().entries) menuBefore_->push_back(entry.label);
  }
}

void App::RemoveMenuEntries() {
  PauseMenu* menu = loop_.GetShell().Menu();
  if (!menu || !menuBefore_) return;
  // The entries this object added act on it, and it is going; the shell's
  // menu stays for the next game.
  menu->Close();
  std::erase_if(menu->Main().entries, [this](const PauseMenu::Entry& entry) {
    return std::find(menuBefore_->begin(), menuBefore_->end(), entry.label) == menuBefore_->end();
  });
  menuBefore_.reset();
  menu->Changed();
}

void App::OpenSlotPage(PauseMenu& menu, bool saving) {
  menu.Push(SlotPage(saving));
  menu.Select(Slots().Chosen());  // the quick slot comes first, then 1 to 9
}

PauseMenu::Page App::SlotPage(bool saving) {
  PauseMenu::Page page;
  page.title = saving ? kSavePageTitle : kLoadPageTitle;
  StateSlots& slots = Slots();
  const int64_t now = WallClockMs();
  PauseMenu* menu = loop_.GetShell().Menu();
  for (int slot : {kQuickSlot, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    PauseMenu::Entry entry;
    entry.label = slots.Label(slot, now);
    entry.picture = slots.Describe(slot).thumbnail;
    entry.choose = [this, menu, slot, saving](std::vector<ShellEvent>&) {
      // Back to the game, which the state saved is of or which the state
      // loaded becomes.
      menu->Close();
      if (saving)
        SaveSlot(slot);
      else
        LoadSlot(slot);
    };
    page.entries.push_back(std::move(entry));
  }
  page.notes.push_back("states go to " + slots.Folder());
  return page;
}

}  // namespace zub
