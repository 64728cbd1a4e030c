#pragma once
// The library screen: the games the player knows (library/game_library.h)
// as a page of the menu, each with its name, when it was last played and
// its thumbnail. Up and Down (or the mouse, or a pad) choose, Enter plays,
// Delete forgets a game played before (one that has gone away says so), F9
// opens the controls, Esc quits.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/game_library.h"
#include "shell/pause_menu.h"

namespace zub {

// When a game was last played, as the library says it: "played today",
// "played yesterday", "played 3 days ago", "played on 2026-12-01"; "new"
// when never.
std::string PlayedLabel(int64_t when, int64_t now);

class LibraryScreen {
 public:
  LibraryScreen(GameLibrary& library, PauseMenu& menu) : library_(library), menu_(menu) {}

  // Shows the page over the menu's current one, as things are at `now`.
  void Open(int64_t now);
  // The game chosen to play (its directory), once; nothing when the person
  // quit instead.
  std::optional<std::string> TakeChosen();

  const std::vector<LibraryEntry>& Entries() const { return entries_; }

 private:
  PauseMenu::Page MakePage();
  void Refresh();
  std::shared_ptr<const OverlayPicture> Thumbnail(const std::string& path);

  GameLibrary& library_;
  PauseMenu& menu_;
  int64_t now_ = 0;
  std::vector<LibraryEntry> entries_;
  std::optional<std::string> chosen_;
  std::map<std::string, std::shared_ptr<const OverlayPicture>> thumbnails_;
};

}  // namespace zub
