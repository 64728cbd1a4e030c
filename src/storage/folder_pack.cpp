#include "storage/folder_pack.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/case_folding.h"
#include "platform/files.h"
#include "storage/pack_writer.h"
#include "storage/resource_pack.h"

namespace zub {
namespace {


struct Entry {
  std::string name;
  bool directory = false;
};

// The entries of a directory that are not hidden: regular files and
// subdirectories (other kinds are never packed and need no word).
std::optional<std::vector<Entry>> EntriesOf(const std::string& dir, std::string* error) {
  int failure = 0;
  const auto listed = ListDirectory(dir, &failure);
  if (!listed) {
    if (error) *error = "cannot read " + dir + ": " + std::strerror(failure);
    return std::nullopt;
  }
  std::vector<Entry> entries;
  for (const DirectoryEntry& e : *listed)
    if (e.name[0] != '.' && e.kind != DirectoryEntry::kOther) entries.push_back({e.name, e.kind == DirectoryEntry::kDirectory});
  return entries;
}

bool StartsWithNoCase(const std::string& name, const std::string& prefix) {
  return name.size() >= prefix.size() && AsciiLowered(name.substr(0, prefix.size())) == prefix;
}

}  // namespace

std::optional<std::string> SkipReason(const std::string& name, bool directory) {
  if (directory) return name + "/: a subdirectory; only the files of the folder itself are packed";
  const std::string lower = AsciiLowered(name);
  if (lower == "zub.dat") return name + ": the archive itself; it is written, never packed";
  if (lower == "zub.ini") return name + ": the startup settings lie beside zub.dat, not in it";
  if (EndsWithNoCase(name, ".zubff")) return name + ": a file the game writes; it lies beside zub.dat, not in it";
  if (StartsWithNoCase(name, "screenshot-") && EndsWithNoCase(name, ".png"))
    return name + ": a screenshot the player saved (F12 saves them beside zub.dat)";
  if (StartsWithNoCase(name, "arm_") && EndsWithNoCase(name, ".so"))
    return name + ": a plug-in; plug-ins lie beside zub.dat, not in it";
  return std::nullopt;
}

bool FolderHasMainScript(const std::string& dir) {
  const auto entries = EntriesOf(dir, nullptr);
  if (!entries) return false;
  return std::any_of(entries->begin(), entries->end(),
                     [](const Entry& e) { return !e.directory && AsciiLowered(e.name) == "main.zub"; });
}

std::optional<FolderPack> PackFolder(const std::string& dir, const FolderPackOptions& options, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  int failure = 0;
  const auto kind = KindOf(dir, &failure);
  if (!kind) return fail(dir + ": " + std::strerror(failure));
  if (*kind != DirectoryEntry::kDirectory) return fail(dir + " is not a directory");
  auto entries = EntriesOf(dir, error);
  if (!entries) return std::nullopt;
  std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

  FolderPack pack;
  struct Packed {
    std::string file;
    PackMember member;
  };
  std::vector<Packed> packed;
  std::string refused;  // every file that cannot be converted, so one run names them all
  for (const Entry& entry : *entries) {
    if (auto why = SkipReason(entry.name, entry.directory)) {
      pack.skipped.push_back(std::move(*why));
      continue;
    }
    const std::string path = WithSlash(dir) + entry.name;
    auto bytes = ReadWholeFile(path);
    if (!bytes) return fail("cannot read " + path + ": " + std::strerror(errno));
    std::string member = entry.name;
    std::string why;
    if (options.convert && !options.convert(member, *bytes, why)) {
      refused += (refused.empty() ? "" : "; ") + path + ": " + why;
      continue;
    }
    member = AsciiLowered(member);
    for (const Packed& p : packed)
      if (p.member.name == member) return fail(p.file + " and " + entry.name + " both make the member " + member);
    packed.push_back({entry.name, {member, std::move(*bytes), options.compress ? PackMember::kBest : PackMember::kStored}});
  }
  if (!refused.empty()) return fail(refused);
  std::sort(packed.begin(), packed.end(),
            [](const Packed& a, const Packed& b) { return a.member.name < b.member.name; });
  if (options.requireMain &&
      std::none_of(packed.begin(), packed.end(), [](const Packed& p) { return p.member.name == "main.zub"; }))
    return fail(dir + " has no main.zub, the game's main script");

  std::vector<PackMember> members;
  for (Packed& p : packed) {
    pack.files.push_back(p.file);
    pack.members.push_back(p.member.name);
    members.push_back(std::move(p.member));
  }
  std::string why;
  auto archive = BuildArchive(members, &why);
  if (!archive) return fail(why);
  pack.archive = std::move(*archive);
  return pack;
}

}  // namespace zub
