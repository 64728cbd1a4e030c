/*
 * Finds out whether a path holds a playable game, and whether it is played from its archive or as
 * a plain folder. ProbeGame tests the path, the archive and the main script in turn and stops at
 * the first failure, which comes back as kNone with a reason to show. Where archive and sources
 * are both present the archive is played, and a note says so.
 */
#include "storage/game_source.h"

#include "base/game_layout.h"
#include "platform/files.h"
#include "storage/folder_pack.h"
#include "storage/resource_pack.h"

namespace zub {
namespace {

// A lone "/" is kept, since stripping it would leave an empty path; "games//" becomes "games".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Works on a copy, so the paths and notes gathered so far stay with the failure.
GameSource NoGame(GameSource source, std::string reason) {
  source.kind = GameSource::kNone;
  source.reason = std::move(reason);
  return source;
}

// The line for a directory that holds both an archive and its sources: the
// archive is played, and the person hears when sources changed since it was
// packed.
std::string BothNote(const GameSource& source, const std::string& archive) {
  std::string note = source.shown + " holds both zub.dat and main.zub: playing zub.dat";
  const auto packed = ModifiedTime(archive);
  std::vector<std::string> newer;
  // Only a strictly later time counts as newer, and a file whose time cannot be read is passed
  // over.
  for (const std::string& file : SourceFiles(source.directory))
    if (const auto changed = ModifiedTime(source.directory + file); packed && changed && *changed > *packed)
      newer.push_back(file);
  if (newer.empty()) return note;
  note += ", though its sources are newer (" + newer[0];
  // One newer file is named alone, two are both named, and four read as the first "and 3 more".
  if (newer.size() == 2) note += " and " + newer[1];
  if (newer.size() > 2) note += " and " + std::to_string(newer.size() - 1) + " more";
  return note + "); zubpack pack " + source.shown + " -o " + archive + " packs them again";
}

}  // namespace

// "games/one/zub.dat" gives "games/one/" and a bare "zub.dat" gives "./". Anything else comes back
// exactly as it was given.
std::string GameDirectoryArgument(const std::string& arg) {
  const std::string path = WithoutTrailingSlash(arg);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (FileExists(path) && layout::IsArchive(name, layout::LetterCase::kExact)) return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  return arg;
}

GameSource ProbeGame(const std::string& path) {
  GameSource source;
  source.shown = WithoutTrailingSlash(path.empty() ? std::string(".") : path);
  source.directory = WithSlash(path.empty() ? std::string(".") : path);
  // A reference into source: the calls to NoGame below pass source as a copy, which leaves this
  // text intact.
  const std::string& dir = source.shown;
  if (FileExists(dir)) return NoGame(source, dir + " is not a game directory (a game is a directory holding zub.dat)");
  if (!IsDirectory(dir)) return NoGame(source, dir + " does not exist");
  const std::string archive = source.directory + std::string(layout::kArchive);
  const bool folder = FolderHasMainScript(source.directory);
  if (!FileExists(archive)) {
    if (folder) {
      source.kind = GameSource::kFolder;
      return source;
    }
    return NoGame(source, "no zub.dat in " + dir);
  }
  if (folder) source.notes.push_back(BothNote(source, archive));
  ResourcePack pack;
  if (!pack.OpenPath(archive)) return NoGame(source, dir + "/zub.dat is not a game archive");
  PackEntry entry;
  if (!pack.Extract(std::string(layout::kMainScript), entry)) {
    // A file that ends before the pack's own end offset is told apart from a whole archive that
    // lacks the script.
    if (const auto size = FileSize(archive); size && *size < pack.EndOffset())
      return NoGame(source, dir + "/zub.dat is cut short (a damaged or unfinished copy)");
    return NoGame(source, "main.zub is missing from " + dir + "/zub.dat");
  }
  if (!entry.Unpack()) return NoGame(source, "main.zub in " + dir + "/zub.dat is damaged");
  return source;
}

std::string GameName(const std::string& directory) {
  std::string path = WithoutTrailingSlash(directory);
  char resolved[4096];
  // Resolving gives "." or a link the real directory's name; if that fails, the path is used as
  // given.
  if (realpath(path.c_str(), resolved)) path = resolved;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace zub
