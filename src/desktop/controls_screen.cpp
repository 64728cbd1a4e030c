/*
 * Builds the page on which a person chooses the keys and pad buttons for each button, and carries
 * out the choices. Handlers change waiting_, forGame_ or file_, and Refresh then makes the whole
 * page anew from that state. Choosing a button sets waiting_; the next key or pad button ends the
 * wait and, if accepted, goes through Change, which stores, saves and applies the controls. The
 * page's handlers hold this object's address, so it must outlive the page.
 */
#include "desktop/controls_screen.h"

#include <cstring>

#include "input/key_codes.h"
#include "shell/player_key_table.h"

namespace zub {

ControlsScreen::ControlsScreen(PauseMenu& menu, Options options) : menu_(menu), options_(std::move(options)) {
  file_.Load(options_.file);
  // A game without controls of its own opens on those for all games, so a change made there is
  // stored for all until the scope is switched.
  forGame_ = !options_.gameId.empty() && file_.HasOwn(options_.gameId);
}

// Goes by the game alone and not by forGame_: while the page shows the controls for all games, the
// game may still be using its own.
Controls ControlsScreen::InEffect() const {
  return options_.gameId.empty() ? file_.ForAll() : file_.ForGame(options_.gameId);
}

Controls ControlsScreen::Shown() const { return forGame_ ? file_.ForGame(options_.gameId) : file_.ForAll(); }

void ControlsScreen::Open() {
  waiting_.reset();
  problem_.clear();
  menu_.Push(MakePage());
}

// Overwrites the menu's top page, so this screen's page must be the one on top.
void ControlsScreen::Refresh() {
  const size_t selected = menu_.Selected();
  menu_.Top() = MakePage();
  menu_.Select(selected);
  menu_.Changed();
}

PauseMenu::Page ControlsScreen::MakePage() {
  using Out = std::vector<ShellEvent>;
  PauseMenu::Page page;
  page.title = forGame_ ? "controls for " + options_.gameName : "controls for all games";
  const Controls shown = Shown();
  for (const HandheldButtonName& button : kHandheldButtons) {
    // An empty optional equals no button, so outside a wait no entry shows the prompt.
    const bool waiting = waiting_ == button.button;
    const std::string bound = waiting ? "press a key or a pad button" : Controls::Label(shown.Of(button.button));
    page.entries.push_back({std::string(button.label), bound,
                            [this, id = button.button](Out&) {
                              waiting_ = id;
                              Refresh();
                            }});
  }
  if (!options_.gameId.empty()) {
    PauseMenu::Entry scope{"", "", [this](Out&) {
                             forGame_ = !forGame_;
                             Refresh();
                           }};
    scope.label = forGame_ ? "For: this game" : "For: all games";
    page.entries.push_back(std::move(scope));
  }
  page.entries.push_back({"Defaults", "", [this](Out&) {
                            if (forGame_)
                              file_.ForgetGame(options_.gameId);
                            else
                              file_.SetForAll(Controls::Defaults());
                            Save();
                            Refresh();
                          }});
  page.entries.push_back({"Back", "", [this](Out&) { menu_.Back(); }});

  if (waiting_) {
    // The button's value is used as an index, so kHandheldButtons must stay in the order of those
    // values.
    page.notes = {"press the key or pad button for " + std::string(kHandheldButtons[*waiting_].label)};
    page.help = "esc: keep what it was";
    page.waiting = true;
  } else {
    page.help = "arrows: choose   enter: change   delete: clear   esc: back";
    if (forGame_) page.notes.push_back("the other buttons as for all games");
  }
  if (!problem_.empty()) page.notes.push_back(problem_);
  page.key = [this](int32_t code, Out&) { return Key(code); };
  page.pad = [this](PadButton button, Out&) { return Pad(button); };
  return page;
}

bool ControlsScreen::Key(int32_t code) {
  if (!waiting_) {
    // The buttons are the page's first entries, in table order, so a selection below the table's
    // size is also the button's index. Delete on a later entry is not taken.
    if (code != KeyCode("delete") || menu_.Selected() >= std::size(kHandheldButtons)) return false;
    const HandheldButton button = kHandheldButtons[menu_.Selected()].button;
    Change([button](Controls& controls) { controls.Set(button, {}); });
    return true;
  }
  const HandheldButton button = *waiting_;
  // Ended before the key is looked at: Change rebuilds the page and would show the prompt again. A
  // refused key ends the wait too, and the button has to be chosen anew.
  waiting_.reset();
  if (code == KeyCode("escape")) {
    problem_.clear();
  } else if (IsPlayerKey(code)) {
    // The player's keys never reach a game: they cannot press its buttons.
    problem_ = "that key is the player's own; choose another";
  } else {
    problem_.clear();
    Change([button, code](Controls& controls) { controls.Bind(button, code); });
  }
  Refresh();
  return true;
}

bool ControlsScreen::Pad(PadButton pad) {
  if (!waiting_) return false;
  const HandheldButton button = *waiting_;
  waiting_.reset();
  problem_.clear();
  Change([button, pad](Controls& controls) { controls.Bind(button, pad); });
  Refresh();
  return true;
}

void ControlsScreen::Change(const std::function<void(Controls&)>& change) {
  Controls controls = Shown();
  change(controls);
  if (forGame_)
    file_.SetForGame(options_.gameId, controls);
  else
    file_.SetForAll(controls);
  // Saved before the page is rebuilt, because a failed save sets problem_, which the new page
  // shows in its notes.
  Save();
  Refresh();
}

void ControlsScreen::Save() {
  int error = 0;
  if (!file_.Save(options_.file, &error)) problem_ = "not kept: " + options_.file + ": " + std::strerror(error);
  // Applied even when the file could not be written, so the change still holds for this run.
  if (options_.apply) options_.apply(InEffect());
}

}  // namespace zub
