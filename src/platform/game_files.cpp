/*
 * Routes named reads and writes to one of two directory trees, the game's own and the saves
 * folder, and reports an error number with the path concerned. Reads ask ReadsFromSaves which copy
 * wins. Writes first ask DecideWrite, which creates nothing and only picks a place; the public
 * methods then make missing saves folders through SavesParent, copy an existing file if an append
 * needs it, and do the write. The saves folder is opened lazily and stays open once found, whereas
 * savesOff_ is worked out once, in the constructor.
 */
#include "platform/game_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/game_layout.h"
#include "platform/files.h"
#include "platform/player_folders.h"

namespace zub {
namespace {

constexpr mode_t kNewFileMode = 0666;  // as fopen, before the umask
constexpr mode_t kSavesMode = 0700;


// AT_EACCESS asks with the effective user's rights instead of the real user's. The name "." tests
// the directory itself. *error is written only on refusal.
bool Writable(int dirfd, const char* name, int* error = nullptr) {
  if (faccessat(dirfd, name, W_OK, AT_EACCESS) == 0) return true;
  if (error) *error = errno;
  return false;
}

// Why the saves folder at `path` can be neither used nor made, or empty.
// The effective user's rights decide, as at the write.
std::string SavesFolderProblem(const std::string& path) {
  if (path.empty()) return "there is no home folder to keep them in (HOME is not set)";
  std::string folder = path;
  // Climbs to the nearest ancestor that exists. ENOTDIR climbs too: for /a/file/x, where /a/file
  // is a regular file, the next round finds that file and names it as the obstacle.
  for (;;) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
      if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return folder + " cannot be written (" + std::strerror(errno) + ")";
      return std::string();
    }
    if (errno != ENOENT && errno != ENOTDIR) return folder + ": " + std::strerror(errno);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return std::string();
    folder.resize(slash);
  }
}

// Equal times do not count as newer, so on a tie ReadsFromSaves keeps the saved copy.
bool Newer(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// Bytes are taken as unsigned char so that names beyond ASCII hash alike whether or not plain char
// is signed. A different result would give existing games another default saves folder.
uint32_t PathHash(const std::string& text) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

// The ends of the routes: appending to, or replacing, `leaf` of an opened
// directory.
OpenedFile AppendAt(const ParentDirectory& parent, const std::string& path) {
  OpenedFile file;
  file.outcome.path = path;
  file.fd.Reset(openat(parent.fd, parent.leaf.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                       kNewFileMode));
  if (!file.fd) file.outcome.error = errno;
  return file;
}

int RewriteAt(const ParentDirectory& parent, const void* data, size_t size) {
  const UniqueFd fd(openat(parent.fd, parent.leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  return fd ? RewriteFile(fd.Get(), data, size) : errno;
}

}  // namespace

std::string DefaultSavesFolder(const std::string& gameDirectory) {
  const std::string home = PlayerDataFolder();  // $XDG_DATA_HOME/zub/
  if (home.empty()) return std::string();
  // realpath resolves links and relative parts, so different spellings of one directory share a
  // saves folder; when it fails, the path is used as given. Its result comes from malloc, hence
  // the free deleter.
  std::unique_ptr<char, decltype(&std::free)> real(realpath(gameDirectory.c_str(), nullptr), &std::free);
  std::string canonical = real ? real.get() : gameDirectory;
  while (canonical.size() > 1 && canonical.back() == '/') canonical.pop_back();
  // For /games/foo the name is foo. Without a slash rfind gives npos, and npos + 1 wraps to 0,
  // which takes the whole text. The root directory leaves an empty name and becomes game.
  std::string name = canonical.substr(canonical.rfind('/') + 1);
  if (name.empty() || name == "." || name == "..") name = "game";
  char hash[16];
  std::snprintf(hash, sizeof hash, "-%08x", PathHash(canonical));
  return home + name + hash + "/";
}

// directory_ must stay declared before savesPath_, whose initializer reads it. A failed open is
// kept in gameError_, which later calls return.
GameFiles::GameFiles(const std::string& gameDirectory, const std::string& savesFolder)
    : directory_(WithSlash(gameDirectory)),
      savesPath_(savesFolder.empty() ? DefaultSavesFolder(directory_) : WithSlash(savesFolder)) {
  gameError_ = game_.Open(directory_);
  savesOff_ = SavesFolderProblem(savesPath_);
}

bool GameFiles::HoldsGame() const {
  if (forced_) return true;
  struct stat st {};
  return game_.IsOpen() && fstatat(game_.Fd(), std::string(layout::kArchive).c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

bool GameFiles::ReadsFromSaves(const std::string& name) const {
  if (!SavesOpen()) return false;
  struct stat saved {}, own {};
  const int error = saves_.Stat(name, saved);
  if (error != 0) return error != ENOENT;  // a copy that cannot be read is not passed over
  return !forced_ || game_.Stat(name, own) != 0 || !Newer(own, saved);
}

bool GameFiles::SavesOpen() const {
  // Tried again on each call until it succeeds, so a saves folder that appears later, made by this
  // object or another process, is picked up.
  if (!saves_.IsOpen() && !savesPath_.empty()) saves_.Open(savesPath_);
  return saves_.IsOpen();
}

int GameFiles::OpenSaves() {
  if (SavesOpen()) return 0;
  if (savesPath_.empty()) return ENOENT;
  if (!savesOff_.empty()) return EROFS;
  if (int error = 0; !MakeDirectories(savesPath_, kSavesMode, &error)) return error;
  return saves_.Open(savesPath_);
}

bool GameFiles::DirectoryWritable() const { return game_.IsOpen() && Writable(game_.Fd(), "."); }

bool GameFiles::SavesFolderInUse() const {
  if (!writesEnabled_ || !game_.IsOpen() || !HoldsGame()) return false;
  return forced_ || !Writable(game_.Fd(), ".") || SavesOpen();
}

// The order of the tests is the priority: a file already in the saves folder, then the game
// directory unless writes are forced, then the saves folder as the last resort.
int GameFiles::DecideWrite(const std::string& name, Route& route) const {
  if (!writesEnabled_) return EROFS;
  if (!game_.IsOpen()) return gameError_;
  struct stat st {};
  if (SavesOpen()) {
    ParentDirectory inSaves;
    if (saves_.OpenTarget(name, inSaves) == 0 && fstatat(inSaves.fd, inSaves.leaf.c_str(), &st, 0) == 0) {
      route.place = Place::kSaves;
      route.copyFirst = !ReadsFromSaves(name);  // the game directory's is newer
      return 0;
    }
  }
  if (const int error = game_.OpenTarget(name, route.parent)) return error;
  const int dirfd = route.parent.fd;
  const char* leaf = route.parent.leaf.c_str();
  const bool exists = fstatat(dirfd, leaf, &st, 0) == 0;
  if (!exists && errno != ENOENT) return errno;
  // Keeps the directory's own refusal, say EACCES or EROFS; the later test of the file itself
  // passes no pointer, so it cannot overwrite this.
  int refusal = 0;
  // With saves off, what would go to the saves folder fails as the game
  // directory refused it.
  if (forced_) {
    if (!savesOff_.empty()) return EROFS;
    route.place = Place::kSaves;
  } else if (Writable(dirfd, ".", &refusal)) {
    route.place = Place::kGame;
  } else if (exists && Writable(dirfd, leaf)) {
    route.place = Place::kGameInPlace;
  } else if (!HoldsGame() || !savesOff_.empty()) {
    return refusal;
  } else {
    route.place = Place::kSaves;
  }
  // In a read-only install, an existing log.txt gives kSaves with a copy, and a new name gives
  // kSaves without one.
  route.copyFirst = route.place == Place::kSaves && exists;
  return 0;
}

// The saves folder's directory for `name`, made with its parents as needed.
int GameFiles::SavesParent(const std::string& name, ParentDirectory& parent) {
  if (const int error = OpenSaves()) return error;
  const int error = saves_.OpenTarget(name, parent);
  if (error != ENOENT) return error;
  // For a/b/c.txt this makes a, then a/b; the file itself is left to the caller. EEXIST is
  // accepted, since a folder may be there already or be made by another process meanwhile.
  for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
    ParentDirectory above;
    const std::string directory = name.substr(0, slash);
    if (const int e = saves_.OpenParent(directory, above)) return e;
    if (mkdirat(above.fd, above.leaf.c_str(), kSavesMode) != 0 && errno != EEXIST) return errno;
  }
  return saves_.OpenTarget(name, parent);
}

int GameFiles::CopyToSaves(const std::string& name, const ParentDirectory& target) {
  int error = 0;
  const UniqueFd source = game_.OpenBeneath(name, O_RDONLY, 0, &error);
  if (!source) return error;
  const auto bytes = ReadAll(source.Get(), &error);
  if (!bytes) return error;
  return ReplaceFileAt(target.fd, target.leaf, bytes->data(), bytes->size());
}

std::string GameFiles::ReadPath(const std::string& name) const {
  return (ReadsFromSaves(name) ? savesPath_ : directory_) + name;
}

OpenedFile GameFiles::OpenForReading(const std::string& name) const {
  OpenedFile file;
  // Starting at ENOENT sends a skipped saves branch on to the game directory; a saved copy that
  // vanishes between the check and the open goes the same way. Other errors from the saves folder
  // are reported, not hidden.
  int error = ENOENT;
  if (ReadsFromSaves(name)) {
    file.outcome.path = savesPath_ + name;
    file.fd = saves_.OpenBeneath(name, O_RDONLY, 0, &error);
  }
  if (error == ENOENT) {
    file.outcome.path = directory_ + name;
    file.fd = game_.IsOpen() ? game_.OpenBeneath(name, O_RDONLY, 0, &error) : UniqueFd();
    if (!game_.IsOpen()) error = gameError_;
  }
  struct stat st {};
  // A directory opens with O_RDONLY without an error, so it is refused here and not at the first
  // read.
  if (file.fd && fstat(file.fd.Get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    file.fd.Reset();
    error = EISDIR;
  }
  file.outcome.error = file.fd ? 0 : error;
  return file;
}

std::optional<std::vector<uint8_t>> GameFiles::Read(const std::string& name, FileOutcome& outcome) const {
  OpenedFile file = OpenForReading(name);
  outcome = file.outcome;
  if (!file.fd) return std::nullopt;
  return ReadAll(file.fd.Get(), &outcome.error);
}

int GameFiles::Stat(const std::string& name, struct stat& st) const {
  if (ReadsFromSaves(name)) {
    const int error = saves_.Stat(name, st);
    if (error != ENOENT) return error;
  }
  return game_.IsOpen() ? game_.Stat(name, st) : gameError_;
}

OpenedFile GameFiles::OpenForAppending(const std::string& name) {
  Route route;
  if (const int error = DecideWrite(name, route)) return {UniqueFd(), Failure(error, directory_ + name)};
  if (route.place != Place::kSaves) return AppendAt(route.parent, directory_ + name);
  const std::string path = savesPath_ + name;
  ParentDirectory parent;
  if (const int error = SavesParent(name, parent)) return {UniqueFd(), Failure(error, path)};
  // The copy must come before AppendAt, which would otherwise start an empty file or continue the
  // older copy.
  if (route.copyFirst)
    if (const int error = CopyToSaves(name, parent)) return {UniqueFd(), Failure(error, path)};
  return AppendAt(parent, path);
}

FileOutcome GameFiles::CreateIfMissing(const std::string& name) {
  struct stat st {};
  const int error = Stat(name, st);
  // An error of 0 passes through as success here, because the file exists and nothing needs doing.
  if (error != ENOENT) return Failure(error, directory_ + name);
  return OpenForAppending(name).outcome;
}

FileOutcome GameFiles::Replace(const std::string& name, const void* data, size_t size) {
  Route route;
  if (const int error = DecideWrite(name, route)) return Failure(error, directory_ + name);
  switch (route.place) {
    case Place::kGame:
      return Failure(ReplaceFileAt(route.parent.fd, route.parent.leaf, data, size), directory_ + name);
    case Place::kGameInPlace:
      return Failure(RewriteAt(route.parent, data, size), directory_ + name);
    case Place::kSaves:
      break;
  }
  // copyFirst is ignored because the new bytes replace the whole file. route.parent belongs to the
  // game directory, so the saves folder needs a parent of its own.
  ParentDirectory parent;
  const std::string path = savesPath_ + name;
  if (const int error = SavesParent(name, parent)) return Failure(error, path);
  return Failure(ReplaceFileAt(parent.fd, parent.leaf, data, size), path);
}

FileOutcome GameFiles::Delete(const std::string& name) {
  if (!writesEnabled_) return Failure(EROFS, directory_ + name);
  // A link is removed itself, but only one whose target stays inside.
  auto remove = [&name](const ConfinedDirectory& folder, const std::string& path) {
    ParentDirectory parent;
    if (const int error = folder.OpenParent(name, parent)) return FileOutcome{error, path};
    struct stat st {};
    if (fstatat(parent.fd, parent.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return FileOutcome{errno, path};
    ParentDirectory target;
    if (S_ISLNK(st.st_mode))
      if (const int error = folder.OpenTarget(name, target); error == EXDEV) return FileOutcome{error, path};
    return FileOutcome{unlinkat(parent.fd, parent.leaf.c_str(), 0) == 0 ? 0 : errno, path};
  };
  if (SavesOpen()) {
    const FileOutcome outcome = remove(saves_, savesPath_ + name);
    // At most one file goes per call: ENOENT moves on to the game directory, while deleting a
    // saved copy leaves a game file of the same name in place, and reads find that one again.
    if (outcome.error != ENOENT || forced_) return outcome;
  } else if (forced_) {
    return Failure(ENOENT, savesPath_ + name);
  }
  if (!game_.IsOpen()) return Failure(gameError_, directory_ + name);
  return remove(game_, directory_ + name);
}

std::optional<std::string> GameFiles::DirectoryForNewFiles(int* error) {
  *error = !writesEnabled_ ? EROFS : !game_.IsOpen() ? gameError_ : 0;
  if (*error) return std::nullopt;
  if (!forced_ && Writable(game_.Fd(), ".", error)) return directory_;
  // *error already holds the refusal from Writable here: that test is skipped only when writes are
  // forced, and then HoldsGame is true.
  if (!HoldsGame()) return std::nullopt;
  if ((*error = OpenSaves()) != 0) return std::nullopt;
  return savesPath_;
}

}  // namespace zub
