#pragma once
// The games the player knows, for its library screen: those installed with
// it (share/games/zub/ beside the program), those in the player's games
// folder ($XDG_DATA_HOME/zub/games/), and those played before, which the
// player's record (library.ini in its data folder) keeps with the time of
// their last play. Listed newest played first, then by name; each has a
// thumbnail when one was kept (the last screenshot, or the last frame shown
// in its last play). Nothing here writes into a game directory.
#include <cstdint>
#include <string>
#include <vector>

namespace zub {

struct LibraryEntry {
  enum Origin { kInstalled, kGamesFolder, kPlayed };
  std::string directory;  // the game directory, ending in '/'
  std::string name;       // as the library shows it
  std::string id;         // its name among the player's files (GameIdentity)
  Origin origin = kPlayed;
  int64_t lastPlayed = 0;  // seconds since 1970; 0: never
  // False when the game has gone away (only a played one can): `reason`
  // says why, and Forget removes it.
  bool present = true;
  std::string reason;
  std::string thumbnail;  // a PNG file, empty when there is none
};

class GameLibrary {
 public:
  struct Places {
    std::vector<std::string> installed;  // folders whose subfolders are games
    std::string gamesFolder;             // the player's own games folder
    std::string dataFolder;              // library.ini and thumbnails/
  };
  // The player's places: share/games/zub/ beside the program, and the
  // games folder and record in the player's data folder.
  static Places DefaultPlaces();

  explicit GameLibrary(Places places);
  const Places& GetPlaces() const { return places_; }

  // Reads the record of what was played (a missing one is empty).
  void Load();
  // The entries as they are on disk now, newest played first.
  std::vector<LibraryEntry> Entries() const;

  // Records a play of the game in `directory` at `when`; true when it
  // was new to the record (a game dropped on the window, say).
  bool Played(const std::string& directory, int64_t when);
  // Forgets a played game (and its thumbnail); false for one the record
  // does not hold.
  bool Forget(const std::string& directory);
  // Writes the record in one step; false (errno's code in `error`) when it
  // cannot be written.
  bool Save(int* error = nullptr) const;

  // Where the thumbnail of a game goes (its folder made when missing).
  std::string ThumbnailPath(const std::string& id) const;

 private:
  struct Play {
    std::string id, directory, name;
    int64_t when = 0;
  };
  std::string RecordPath() const;

  Places places_;
  std::vector<Play> played_;  // in the record's order
};

}  // namespace zub
