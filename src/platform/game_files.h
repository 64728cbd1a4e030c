#pragma once
// The files of the game being played: its directory, and the saves folder
// that takes what the player and the scripts write where the game directory
// cannot (a read-only install) or must not (a game played from its source
// folder). Every file the player and the scripts read or write by name is
// routed here; names are relative to the game directory and confined
// beneath it (and beneath the saves folder).
//
// Writes: a file the saves folder holds is written there. Otherwise, in a
// game directory that can be written, the file is replaced there as one
// step. In one that cannot, an existing file that can be written is
// rewritten in place, and anything else goes to the saves folder (an
// existing file is copied there first, so an append continues it). Reads
// look in the saves folder first, then in the game directory; for a game
// whose writes are forced into the saves folder (a source folder), a file of
// the game directory that is newer than its copy there (its author edited it
// since) is read instead, and an append continues it in a new copy. The saves
// folder is made by the first write that needs it, and only for a real game
// (a directory holding zub.dat, or one whose writes are forced there).
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/confined_directory.h"
#include "platform/unique_fd.h"

namespace zub {

// How an operation on a named file ended: 0 or the error number, and the
// full path of the file concerned, for messages.
struct FileOutcome {
  int error = 0;
  std::string path;
};

struct OpenedFile {
  UniqueFd fd;
  FileOutcome outcome;
};

class GameFiles {
 public:
  // Opens the game directory; nothing is created. An empty `savesFolder`
  // chooses the default one (DefaultSavesFolder).
  explicit GameFiles(const std::string& gameDirectory, const std::string& savesFolder = "");

  // Both end in '/'.
  const std::string& Directory() const { return directory_; }
  const std::string& SavesFolder() const { return savesPath_; }
  std::string GamePath(const std::string& name) const { return directory_ + name; }

  // Every write goes to the saves folder and reads look there first, even
  // where the game directory could be written: for a game played from its
  // source folder, which is the author's tree.
  void ForceSavesFolder() { forced_ = true; }
  bool SavesFolderForced() const { return forced_; }
  // Nothing is written anywhere from now on: there is no game.
  void DisableWrites() { writesEnabled_ = false; }
  bool WritesEnabled() const { return writesEnabled_; }
  // Whether the game directory can take new files.
  bool DirectoryWritable() const;
  // Whether this run keeps files in the saves folder (or will, at its first
  // write): for the one line that says where saves go.
  bool SavesFolderInUse() const;
  // Why no saves folder can be had (none is named: no home folder; it, or
  // the nearest folder above it that exists, cannot be written), or empty
  // when it exists or can be made. With saves off, a write that needs the
  // saves folder fails as the game directory refused it (a source folder's,
  // which is never written, with EROFS) and nothing is made.
  const std::string& SavesOff() const { return savesOff_; }

  // The saves folder's file, else the game directory's.
  OpenedFile OpenForReading(const std::string& name) const;
  // The full path `name` is read from (whether or not it exists).
  std::string ReadPath(const std::string& name) const;
  std::optional<std::vector<uint8_t>> Read(const std::string& name, FileOutcome& outcome) const;
  // 0 and the file's status (links followed), or the error number; ENOENT
  // when neither folder has it.
  int Stat(const std::string& name, struct stat& st) const;

  // Opened for appending where the file is written; created when missing.
  OpenedFile OpenForAppending(const std::string& name);
  // Creates the file, empty, where new files go, unless it exists.
  FileOutcome CreateIfMissing(const std::string& name);
  // Replaces the file's bytes (see the routing above).
  FileOutcome Replace(const std::string& name, const void* data, size_t size);
  // Deletes the file the saves folder holds, else the game directory's
  // (never the game directory's when writes are forced into the saves folder).
  FileOutcome Delete(const std::string& name);
  // The directory new files of the player (screenshots) go into, made when
  // needed; nothing, with *error set, when there is none.
  std::optional<std::string> DirectoryForNewFiles(int* error);

 private:
  enum class Place { kGame, kGameInPlace, kSaves };
  struct Route {
    Place place = Place::kGame;
    bool copyFirst = false;  // the game directory's file goes to the saves folder first
    ParentDirectory parent;  // in the game directory, for kGame and kGameInPlace
  };

  bool HoldsGame() const;
  bool ReadsFromSaves(const std::string& name) const;
  bool SavesOpen() const;  // opens an existing saves folder
  int OpenSaves();         // makes it when missing
  int DecideWrite(const std::string& name, Route& route) const;
  int SavesParent(const std::string& name, ParentDirectory& parent);
  int CopyToSaves(const std::string& name, const ParentDirectory& target);
  FileOutcome Failure(int error, const std::string& path) const { return {error, path}; }

  std::string directory_;
  std::string savesPath_;
  std::string savesOff_;
  ConfinedDirectory game_;
  int gameError_ = 0;
  mutable ConfinedDirectory saves_;
  bool forced_ = false;
  bool writesEnabled_ = true;
};

// $XDG_DATA_HOME/zub/NAME-HASH/ (XDG_DATA_HOME defaults to ~/.local/share):
// NAME is the game directory's name, HASH eight hex digits of a hash of its
// canonical path, so two games of one name keep apart. Empty without a home.
std::string DefaultSavesFolder(const std::string& gameDirectory);

}  // namespace zub
