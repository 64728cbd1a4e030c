#pragma once
// A game's folder turned into its archive. zubpack and the player (when it
// plays a folder directly) both go through PackFolder, so what runs from a
// folder is exactly what would ship.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/pack_writer.h"

namespace zub {

// Turns the bytes of a file into the member they are stored as: may rename
// the member and replace the bytes (pictures become image members). False,
// with a reason, when the file cannot be converted.
using MemberConverter = std::function<bool(std::string& member, std::vector<uint8_t>& bytes, std::string& error)>;

struct FolderPackOptions {
  bool requireMain = true;    // refuse a folder without main.zub
  MemberConverter convert;    // null: every file is stored as it is
  // False stores every member without compression: the archive the player
  // makes of a folder to play it, at every start and reload, is only read
  // from memory, where LZO's best mode took most of the time.
  bool compress = true;
  // The player's rule: an entry that cannot be packed (a file that cannot be
  // read, a name too long for an archive) is left out, not the whole folder
  // refused, and every entry left out, subfolders too, has a line in
  // FolderPack::leftOut.
  bool leaveOutUnpackable = false;
};

struct FolderPack {
  std::vector<std::string> files;    // the files packed, as named in the folder, in member order
  std::vector<std::string> members;  // their member names, sorted
  std::vector<std::string> skipped;  // one line for each entry left out, saying why
  // With leaveOutUnpackable: one line for each entry left out that zubpack
  // would refuse or that the person may not expect left out (subfolders).
  std::vector<std::string> leftOut;
  std::vector<uint8_t> archive;
};

// What a folder's files become before the archive is built: each member
// with its bytes, and every file that stops the folder from packing.
struct FolderMembers {
  struct Problem {
    std::string file;  // as named in the folder
    std::string why;   // the whole message, as the packer reports it
    bool leftOutInPlay = false;  // a file that cannot be read, a name too long
  };
  std::vector<std::string> files;  // in member order
  std::vector<PackMember> members;  // sorted by name
  std::vector<std::string> skipped;
  std::vector<std::string> subfolders;  // as named in the folder, among the skipped
  std::vector<Problem> problems;  // a refused picture, a name too long, a file that cannot be read,
                                  // two files making one member
};

// The members of `dir` by the packer's rules, with every problem found in
// one pass. Fails (with a reason) only when the folder itself cannot be read.
std::optional<FolderMembers> ReadFolderMembers(const std::string& dir, const MemberConverter& convert,
                                               std::string* error);

// Packs the regular files of `dir` (not its subdirectories, nor entries
// whose name starts with '.') in the order of their member names, so the same
// folder always gives the same bytes. Fails with a reason; one that names
// every file the converter refused ("PATH: why; PATH: why") when any was.
std::optional<FolderPack> PackFolder(const std::string& dir, const FolderPackOptions& options, std::string* error);

// Why an entry of a game folder is left out of its archive, or nothing when
// it is packed: the files the player writes itself (zub.dat, zub.ini,
// *.zubff, screenshot-*.png), plug-ins (arm_*.so) and subdirectories.
std::optional<std::string> SkipReason(const std::string& name, bool directory);

// The files of `dir` that a pack reads (not hidden, not left out by
// SkipReason), as named in the folder, sorted.
std::vector<std::string> SourceFiles(const std::string& dir);

// Whether a folder holds a main script (a file whose member name is main.zub).
bool FolderHasMainScript(const std::string& dir);

}  // namespace zub
