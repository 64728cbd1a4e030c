#pragma once
// The player's own keys and clicks, the same in every shell with a screen.
// The keys are those of the one table (player_key_table.h): F1 shows the
// log, F5 asks for a reload, F8 mutes, F11 (and Alt+Enter) toggles full
// screen, F12 saves a screenshot, Pause or F10 pauses the game with the
// pause menu over it. None of them reaches the game, nor does the release
// of a key whose press was the player's. Over a shown script error, Esc or
// a click hides it and Ctrl+C copies it; on the no-game screen Esc or q
// closes the window.
//
// The pause menu and the log console pause the game: for the game that is
// the focus loss it gets when the window loses the focus, and closing them
// the focus gain. While either is shown every key and click is the
// player's. The game is active while its window has the focus, is visible
// and nothing pauses it.
//
// Keys come as the platform's virtual-key codes (input/key_codes.h). What
// only the shell can do (full screen, the clipboard, showing the overlay) it
// is asked for through Actions; the events for the frame loop (the game's
// keys, reload, mute, close, activation) go to the caller's list in the
// order they happen.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "input/shell_event.h"
#include "shell/pause_menu.h"
#include "shell/player_key_table.h"

namespace zub {

class Overlay;

class PlayerKeys {
 public:
  // What the shell does when the player asks for it.
  class Actions {
   public:
    virtual ~Actions() = default;
    virtual void ToggleFullScreen() {}
    // Saves the shown frame: the next one while the game runs, the last one
    // while it is paused.
    virtual void RequestScreenshot() {}
    virtual void CopyText(const std::string& text) = 0;
    // The overlay changed: show it again, also where no frame is due.
    virtual void ShowOverlay() = 0;
  };

  struct Options {
    // The player's keys a shell leaves to others: a page leaves F5 (reload
    // the page), F11 (full screen, which the page does itself) and F12 (the
    // developer tools) to the browser. Without `screenshot` the menu has no
    // screenshot entry either.
    bool reload = true;
    bool fullScreen = true;
    bool screenshot = true;
    // A page hears of no release after it lost the focus: the keys the game
    // holds are released for it when it becomes inactive, and a key's
    // auto-repeat reaches it only for a key it holds.
    bool releaseHeldKeys = false;
  };

  struct Key {
    int32_t code = 0;  // virtual-key code; 0 for a key without one
    bool down = false;
    bool repeat = false;
    bool alt = false;
    bool control = false;
  };

  explicit PlayerKeys(Actions& actions);
  PlayerKeys(Actions& actions, Options options);

  void SetOverlay(Overlay* overlay);

  // Handles a key: the player's, or else the game's as `gameCode` (0: the
  // game does not get this key). True when either took it.
  bool HandleKey(const Key& key, int32_t gameCode, std::vector<ShellEvent>& out);

  // A press of the stylus (the left button, the first finger) at a point of
  // the shown picture, as fractions of its width and height: false when the
  // player took it (it chose a menu entry, or hid a shown error).
  bool ClickReachesGame(double x, double y, std::vector<ShellEvent>& out);

  // A pad's button as it is: true when the shown menu took it (a page that
  // binds buttons), and so it is not the game's.
  bool PadButtonDown(PadButton button, std::vector<ShellEvent>& out);
  // The game's keys a pad pressed (controller_map.h). While the menu is
  // shown they move in it instead (the directions move, Start and Fire 1
  // choose, Fire 2 goes back); otherwise they go to `out` for the game.
  void PadKeys(const std::vector<ShellEvent>& keys, std::vector<ShellEvent>& out);

  void SetFocused(bool focused, std::vector<ShellEvent>& out);
  void SetVisible(bool visible, std::vector<ShellEvent>& out);
  bool Active() const { return focused_ && visible_ && !paused_; }

  // The menu, for features that add entries and pages to it.
  PauseMenu& Menu() { return menu_; }
  void OpenMenu(std::vector<ShellEvent>& out);
  void CloseMenu(std::vector<ShellEvent>& out);

  // A feature of the shell's program on its key of the table (the controls
  // screen on F9): its entry goes into the menu before Quit, and the key does
  // what the entry does. Without it the key does nothing, and reaches no game.
  void AddFeature(PlayerAction action, std::string label, std::function<void(std::vector<ShellEvent>&)> act);

  // The keys a shell handles, as the menu and the help list them.
  bool Handles(const PlayerKeyBinding& row) const;

  // Forgets the keys held and swallowed, the menu and the pause, as when the
  // window closes.
  void Reset();

 private:
  bool PlayerKey(const Key& key, std::vector<ShellEvent>& out);
  void Act(PlayerAction action, std::vector<ShellEvent>& out);
  // The keys of the shown console or menu; false for the others.
  bool ConsoleKey(const Key& key, std::vector<ShellEvent>& out);
  bool MenuKey(const Key& key, std::vector<ShellEvent>& out);
  void ToggleConsole(std::vector<ShellEvent>& out);
  void Mute(std::vector<ShellEvent>& out);
  void FillMenu();
  void FillNotes();
  // The pause follows what is shown: the menu or the console pause the game.
  void SyncPause(std::vector<ShellEvent>& out);
  void SetActivity(bool focused, bool visible, bool paused, std::vector<ShellEvent>& out);

  Actions& actions_;
  Options options_;
  Overlay* overlay_ = nullptr;
  PauseMenu menu_;
  std::map<PlayerAction, std::function<void(std::vector<ShellEvent>&)>> features_;
  bool muted_ = false;
  bool focused_ = true, visible_ = true, paused_ = false;
  std::vector<int32_t> swallowed_;  // keys whose release stays the player's
  std::set<int32_t> held_;          // game keys down, with releaseHeldKeys
};

// Where a shell shows the back buffer, in its window's (or page's) pixels.
struct ShownPicture {
  double x = 0, y = 0, width = 0, height = 0;
};

// A pointer position over the shown picture as the stylus position on the
// device: a back-buffer pixel, turned back to the natural orientation.
void PointerToDevice(double x, double y, const ShownPicture& shown, int orientation, int32_t naturalWidth,
                     int32_t naturalHeight, int32_t& deviceX, int32_t& deviceY);

}  // namespace zub
