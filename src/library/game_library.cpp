/*
 * Keeps a record of played games in memory and joins it with the game folders found on disk. Load
 * fills the record from the player's file, Played and Forget change it in memory, and Save writes
 * it back, so a change lasts only once Save has succeeded. Entries looks at the folders anew on
 * each call and stores nothing. The identity from GameIdentity ties the sources together: it is
 * the key of the record, of the merged list and of the thumbnail's file name.
 */
#include "library/game_library.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/player_folders.h"
#include "storage/game_source.h"
#include "storage/settings_file.h"

namespace zub {
namespace {

// Stands before the id in a section's name: the game with id "abc" has the section "game abc".
// Load passes over sections without it.
constexpr std::string_view kGamePrefix = "game ";

}  // namespace

GameLibrary::Places GameLibrary::DefaultPlaces() {
  Places places;
  places.installed = {ExecutableDirectory() + "../share/games/zub/"};
  places.dataFolder = PlayerDataFolder();
  // Folder names are joined as they are, so the data folder must end in a slash. When it is empty
  // the games folder stays empty too, and Entries skips it.
  if (!places.dataFolder.empty()) places.gamesFolder = places.dataFolder + "games/";
  return places;
}

GameLibrary::GameLibrary(Places places) : places_(std::move(places)) {}

// An empty path means there is nowhere to keep a record: Load then leaves it empty and Save
// reports ENOENT.
std::string GameLibrary::RecordPath() const {
  return places_.dataFolder.empty() ? std::string() : places_.dataFolder + "library.ini";
}

std::string GameLibrary::ThumbnailPath(const std::string& id) const {
  if (places_.dataFolder.empty() || id.empty()) return std::string();
  // Asking for the path creates the folder. Entries puts the same path together itself, so listing
  // games creates nothing.
  MakeDirectories(places_.dataFolder + "thumbnails");
  return places_.dataFolder + "thumbnails/" + id + ".png";
}

void GameLibrary::Load() {
  played_.clear();
  const auto text = RecordPath().empty() ? std::nullopt : ReadWholeText(RecordPath());
  if (!text) return;
  SettingsDocument document;
  document.Parse(*text, 0);
  for (const std::string& section : document.SectionNames()) {
    if (!section.starts_with(kGamePrefix)) continue;
    const std::string* directory = document.Find(section, "directory");
    // A section without a directory is passed over, and the next Save, which builds its document
    // from the record alone, leaves it out.
    if (!directory || directory->empty()) continue;
    Play play{section.substr(kGamePrefix.size()), WithSlash(*directory), "", 0};
    if (const std::string* name = document.Find(section, "name")) play.name = *name;
    // Text that is not a number gives 0, which stands for never played.
    if (const std::string* when = document.Find(section, "played"))
      play.when = std::strtoll(when->c_str(), nullptr, 10);
    played_.push_back(std::move(play));
  }
}

bool GameLibrary::Save(int* error) const {
  const std::string path = RecordPath();
  if (path.empty()) {
    if (error) *error = ENOENT;
    return false;
  }
  // A document lists what was set last first: set in reverse, it reads in
  // the record's order.
  SettingsDocument document;
  for (auto play = played_.rbegin(); play != played_.rend(); ++play) {
    const std::string section = std::string(kGamePrefix) + play->id;
    // The keys are set in reverse as well, so directory comes first in the section and played
    // last.
    document.Set(section, "played", std::to_string(play->when));
    document.Set(section, "name", play->name);
    document.Set(section, "directory", play->directory);
  }
  return WritePlayerFile(path, document.Serialize(0), error);
}

bool GameLibrary::Played(const std::string& directory, int64_t when) {
  const std::string id = GameIdentity(directory);
  if (id.empty()) return false;
  for (Play& play : played_)
    if (play.id == id) {
      // The name and the position in the record stay as they were; a game that has moved gets its
      // new directory.
      play.when = when;
      play.directory = WithSlash(directory);
      return false;
    }
  played_.push_back({id, WithSlash(directory), GameName(directory), when});
  return true;
}

bool GameLibrary::Forget(const std::string& directory) {
  const std::string id = GameIdentity(directory);
  const auto it = std::find_if(played_.begin(), played_.end(), [&](const Play& play) { return play.id == id; });
  if (it == played_.end()) return false;
  played_.erase(it);
  // The thumbnail goes at once, though the record's file still lists the game until Save. The
  // result of the removal is ignored, as there may be no thumbnail.
  if (const std::string thumbnail = ThumbnailPath(id); !thumbnail.empty()) std::remove(thumbnail.c_str());
  return true;
}

std::vector<LibraryEntry> GameLibrary::Entries() const {
  std::vector<LibraryEntry> entries;
  auto find = [&entries](const std::string& id) {
    return std::find_if(entries.begin(), entries.end(), [&](const LibraryEntry& e) { return e.id == id; });
  };
  auto addFolderGames = [&](const std::string& folder, LibraryEntry::Origin origin) {
    if (folder.empty()) return;
    const auto listed = ListDirectory(folder);
    if (!listed) return;
    for (const DirectoryEntry& item : *listed) {
      if (item.kind != DirectoryEntry::kDirectory || item.name.starts_with(".")) continue;
      const std::string directory = WithSlash(folder) + item.name + "/";
      if (!ProbeGame(directory).Playable()) continue;
      LibraryEntry entry;
      entry.directory = directory;
      entry.name = item.name;
      entry.id = GameIdentity(directory);
      entry.origin = origin;
      // The first entry with an id wins. A game that is both installed and in the games folder is
      // listed once, as installed, and one without an id is not listed.
      if (!entry.id.empty() && find(entry.id) == entries.end()) entries.push_back(std::move(entry));
    }
  };
  for (const std::string& folder : places_.installed) addFolderGames(folder, LibraryEntry::kInstalled);
  addFolderGames(places_.gamesFolder, LibraryEntry::kGamesFolder);
  for (const Play& play : played_) {
    auto it = find(play.id);
    if (it == entries.end()) {
      LibraryEntry entry;
      entry.directory = play.directory;
      entry.name = play.name.empty() ? GameName(play.directory) : play.name;
      entry.id = play.id;
      const GameSource probe = ProbeGame(play.directory);
      entry.present = probe.Playable();
      entry.reason = probe.reason;
      entries.push_back(std::move(entry));
      // Adding an entry may move the vector's storage, so the iterator is taken again before it is
      // used below.
      it = entries.end() - 1;
    }
    // Reached for both cases: a game found in a folder takes only the time from the record and
    // keeps its folder's name and directory.
    it->lastPlayed = play.when;
  }
  if (!places_.dataFolder.empty())
    for (LibraryEntry& entry : entries)
      if (const std::string thumbnail = places_.dataFolder + "thumbnails/" + entry.id + ".png"; FileExists(thumbnail))
        entry.thumbnail = thumbnail;
  // Games never played have time 0 and so come after those with a later time. Names compare byte
  // by byte, "Zoo" before "apple", and full ties keep the order of gathering: installed, games
  // folder, played.
  std::stable_sort(entries.begin(), entries.end(), [](const LibraryEntry& a, const LibraryEntry& b) {
    if (a.lastPlayed != b.lastPlayed) return a.lastPlayed > b.lastPlayed;
    return a.name < b.name;
  });
  return entries;
}

}  // namespace zub
