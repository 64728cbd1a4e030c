/*
 * Turns a directory into sorted archive members, and those into the bytes of an archive.
 * ReadFolderMembers lists the entries, sets aside those with a skip reason, then reads, converts
 * and names the rest, collecting problems instead of stopping at the first. PackFolder decides
 * which of these problems refuse the folder, looks for the main script and hands the members to
 * BuildArchive. SourceFiles uses the same listing and SkipReason, so a change to either rule
 * reaches both the list and the pack.
 */
#include "storage/folder_pack.h"

#include <algorithm>
#include <cstring>

#include "base/case_folding.h"
#include "base/game_layout.h"
#include "platform/files.h"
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
  // Hidden entries are dropped here without a word, so they never show up among the skipped ones.
  for (const DirectoryEntry& e : *listed)
    if (e.name[0] != '.' && e.kind != DirectoryEntry::kOther) entries.push_back({e.name, e.kind == DirectoryEntry::kDirectory});
  return entries;
}

}  // namespace

// The first rule that matches gives the reason. Letter case is ignored, so ZUB.DAT is left out
// just as zub.dat is.
std::optional<std::string> SkipReason(const std::string& name, bool directory) {
  if (directory) return name + "/: a subdirectory; only the files of the folder itself are packed";
  using layout::LetterCase;
  if (layout::IsArchive(name, LetterCase::kAny)) return name + ": the archive itself; it is written, never packed";
  if (layout::IsStartupSettings(name, LetterCase::kAny))
    return name + ": the startup settings lie beside zub.dat, not in it";
  if (layout::IsOwnFile(name, LetterCase::kAny))
    return name + ": a file the game writes; it lies beside zub.dat, not in it";
  if (layout::IsScreenshot(name, LetterCase::kAny))
    return name + ": a screenshot the player saved (F12 saves them beside zub.dat)";
  if (layout::IsPlugin(name, LetterCase::kAny)) return name + ": a plug-in; plug-ins lie beside zub.dat, not in it";
  return std::nullopt;
}

std::vector<std::string> SourceFiles(const std::string& dir) {
  std::vector<std::string> files;
  // A directory that cannot be read gives an empty list, the same as one with nothing to pack.
  if (const auto entries = EntriesOf(dir, nullptr))
    for (const Entry& e : *entries)
      if (!SkipReason(e.name, e.directory)) files.push_back(e.name);
  std::sort(files.begin(), files.end());
  return files;
}

bool FolderHasMainScript(const std::string& dir) {
  const auto entries = EntriesOf(dir, nullptr);
  if (!entries) return false;
  // The name is lowered as packing does it, so Main.ZUB counts. No converter runs here, so a file
  // that would only become the main script by conversion is not seen.
  return std::any_of(entries->begin(), entries->end(),
                     [](const Entry& e) { return !e.directory && AsciiLowered(e.name) == layout::kMainScript; });
}

std::optional<FolderMembers> ReadFolderMembers(const std::string& dir, const MemberConverter& convert,
                                               std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  int failure = 0;
  const auto kind = KindOf(dir, &failure);
  if (!kind) return fail(dir + ": " + std::strerror(failure));
  if (*kind != DirectoryEntry::kDirectory) return fail(dir + " is not a directory");
  auto entries = EntriesOf(dir, error);
  // EntriesOf has already filled in *error, so its reason is kept as it is.
  if (!entries) return std::nullopt;
  // This order settles which of two clashing files is kept. Capitals sort first, so of A.txt and
  // a.txt, unconverted, A.txt becomes the member and a.txt is reported.
  std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

  FolderMembers folder;
  std::vector<std::pair<std::string, PackMember>> packed;  // file, member
  for (const Entry& entry : *entries) {
    if (auto why = SkipReason(entry.name, entry.directory)) {
      // A subfolder lands in both lists: its bare name here, from which PackFolder builds a line
      // of its own, and the full reason among the skipped.
      if (entry.directory) folder.subfolders.push_back(entry.name);
      folder.skipped.push_back(std::move(*why));
      continue;
    }
    const std::string path = WithSlash(dir) + entry.name;
    int readError = 0;
    auto bytes = ReadWholeFile(path, &readError);
    if (!bytes) {
      // The closing true lets PackFolder leave the file out instead of refusing the folder.
      // Refused conversions and clashing names keep the default false and refuse it either way.
      folder.problems.push_back({entry.name, path + ": cannot be read (" + std::strerror(readError) + ")", true});
      continue;
    }
    std::string member = entry.name;
    std::string why;
    // The converter gets the name and the bytes by reference and may change both in place.
    if (convert && !convert(member, *bytes, why)) {
      folder.problems.push_back({entry.name, path + ": " + why});
      continue;
    }
    // Lowered after conversion and before the two tests below, so that both judge the name the
    // archive would hold.
    member = AsciiLowered(member);
    if (member.size() >= kPackNameSize) {
      folder.problems.push_back({entry.name,
                                 path + ": its member name " + member + " is " + std::to_string(member.size()) +
                                     " bytes long; at most " + std::to_string(kPackNameSize - 1) +
                                     " fit in an archive",
                                 true});
      continue;
    }
    // Only accepted members are searched, so a third file making the same member is also reported
    // against the first.
    const auto same = std::find_if(packed.begin(), packed.end(), [&](const auto& p) { return p.second.name == member; });
    if (same != packed.end()) {
      folder.problems.push_back({entry.name, same->first + " and " + entry.name + " both make the member " + member});
      continue;
    }
    packed.push_back({entry.name, {member, std::move(*bytes)}});
  }
  // Sorted again, because lowering and conversion can change the order: B.txt comes before a.txt
  // as a file, but after it as a member. The two lists are then filled in step, so one index means
  // the same file in both.
  std::sort(packed.begin(), packed.end(), [](const auto& a, const auto& b) { return a.second.name < b.second.name; });
  for (auto& [file, member] : packed) {
    folder.files.push_back(file);
    folder.members.push_back(std::move(member));
  }
  return folder;
}

std::optional<FolderPack> PackFolder(const std::string& dir, const FolderPackOptions& options, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  auto folder = ReadFolderMembers(dir, options.convert, error);
  if (!folder) return std::nullopt;
  FolderPack pack;
  std::string all;  // every problem, so one run names them all
  for (const FolderMembers::Problem& p : folder->problems) {
    // Both conditions are needed to let a problem pass; any other joins the one message that
    // refuses the folder.
    if (options.leaveOutUnpackable && p.leftOutInPlay)
      pack.leftOut.push_back("left out " + p.why + "; zubpack pack refuses it");
    else
      all += (all.empty() ? "" : "; ") + p.why;
  }
  if (!all.empty()) return fail(all);
  if (options.leaveOutUnpackable)
    for (const std::string& name : folder->subfolders)
      pack.leftOut.push_back("left out " + WithSlash(dir) + name +
                             "/: a subfolder; only the folder's own files are played, as zubpack pack packs them");
  // Looks at the finished members, not at the files, so a main script that was left out as
  // unreadable is noticed here.
  if (options.requireMain && std::none_of(folder->members.begin(), folder->members.end(),
                                          [](const PackMember& m) { return m.name == layout::kMainScript; }))
    return fail(dir + " has no main.zub, the game's main script");

  pack.files = std::move(folder->files);
  pack.skipped = std::move(folder->skipped);
  for (PackMember& m : folder->members) {
    // The name is copied, not moved, since BuildArchive still needs it below.
    pack.members.push_back(m.name);
    if (!options.compress) m.mode = PackMember::kStored;
  }
  std::string why;
  auto archive = BuildArchive(folder->members, &why);
  if (!archive) return fail(why);
  pack.archive = std::move(*archive);
  return pack;
}

}  // namespace zub
