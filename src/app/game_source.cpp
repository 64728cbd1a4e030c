/*
 * Decides what a directory holds and makes it the current game through three shared settings: the
 * game directory, the saves directory and the installed archive. Load probes afresh each time and
 * sets all three on every path, so nothing of an earlier game stays in force.
 */
#include "app/game_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "graphics/image_import.h"
#include "platform/files.h"
#include "storage/folder_pack.h"
#include "storage/resource_pack.h"

namespace zub {

GameProbe ProbeGame(const std::string& directory) {
  GameProbe probe;
  // The joined paths below rely on the slash: "games/a" becomes "games/a/", which also makes stat
  // fail on a plain file.
  probe.directory = directory.empty() || directory.back() != '/' ? directory + "/" : directory;
  struct stat st {};
  if (stat(probe.directory.c_str(), &st) != 0) {
    probe.reason = directory + ": " + std::strerror(errno);
    return probe;
  }
  const bool archive = FileExists(probe.directory + "zub.dat");
  const bool folder = FolderHasMainScript(probe.directory);
  if (archive) {
    probe.kind = GameKind::kArchive;
    if (folder) probe.note = probe.directory + " holds both zub.dat and main.zub: playing zub.dat";
  } else if (folder) {
    probe.kind = GameKind::kFolder;
  } else {
    probe.reason = "no zub.dat (nor main.zub) in " + directory;
  }
  return probe;
}

bool GameSource::Load(std::string* why) {
  probe_ = ProbeGame(directory_);
  packedFiles_.clear();
  SetGameDirectory(probe_.directory);
  // True covers "no game" as well: false is kept for a folder that does not pack, so a caller must
  // also look at Probe().kind.
  if (probe_.kind != GameKind::kFolder) {
    InstallGameArchive(nullptr);
    SetSavesDirectory("");
    return true;
  }
  SetSavesDirectory(probe_.directory + kFolderSavesName);
  FolderPackOptions options;
  options.convert = ConvertPictureMember;
  std::string error;
  auto pack = PackFolder(probe_.directory, options, &error);
  if (!pack) {
    // No archive at all, rather than a stale one: the game does not start.
    InstallGameArchive(std::make_shared<const std::vector<uint8_t>>());
    if (why) *why = error;
    return false;
  }
  packedFiles_ = std::move(pack->files);
  InstallGameArchive(std::make_shared<const std::vector<uint8_t>>(std::move(pack->archive)));
  return true;
}

}  // namespace zub
