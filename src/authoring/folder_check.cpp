/*
 * Finds mistakes in a game folder's scripts and files from two separate sources. CheckFolder
 * compares the literal names given to include and the load functions with the members the folder
 * would pack to, while RunLuacheck runs luacheck as a child process and turns its plain output
 * back into findings. Both give the same Finding records, so the lists can be joined and put in
 * order by SortFindings. RunLuacheck takes a script list such as the one CheckFolder gathers. The
 * edit distance search serves both the spelling hints and the choice between error and warning.
 */
#include "authoring/folder_check.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "audio/pack_audio.h"
#include "authoring/lua_calls.h"
#include "authoring/luacheck_standard.h"
#include "base/case_folding.h"
#include "base/game_layout.h"
#include "base/text_lines.h"
#include "graphics/image_import.h"
#include "graphics/image_member.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/temporary_directory.h"
#include "script/script_api.h"
#include "storage/folder_pack.h"
#include "storage/include_names.h"
#include "storage/resource_pack.h"
#include "storage/settings_file.h"

namespace zub {
namespace {

// Levenshtein distance kept in a single row: after round i, row[j] is the cost of turning the
// first i characters of `a` into the first j of `b`. Two swapped neighbours cost two edits: for
// "ab" and "ba" the row goes 0 1 2, then 1 1 1, then 2 1 2, so the answer is 2.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is the next column's diagonal, so it has to be saved before the minimum
      // overwrites it.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The one name of `names` within two edits of `name` (letter case aside),
// or nothing when there is none or more than one at the nearest distance.
template <class Names, class NameOf>
std::optional<std::string_view> NearestName(std::string_view name, const Names& names, NameOf nameOf) {
  const std::string wanted = AsciiLowered(name);
  std::optional<std::string_view> best;
  size_t bestDistance = 3;
  bool tie = false;
  for (const auto& entry : names) {
    const std::string_view candidate = nameOf(entry);
    // An exact match, letter case included, means the name is not misspelt and needs no hint. A
    // name that differs only in case goes on and matches at distance 0.
    if (candidate == name) return std::nullopt;
    const size_t d = EditDistance(wanted, AsciiLowered(candidate));
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
      // A strictly nearer name clears a tie among farther ones: distances 2, 2, 1 end with the
      // third name, while 2, 1, 1 end with nothing.
      tie = false;
    } else if (d == bestDistance) {
      tie = true;
    }
  }
  return tie ? std::nullopt : best;
}

std::optional<std::string_view> NearCallback(std::string_view name) {
  return NearestName(name, kScriptCallbacks, [](const ApiCallback& c) { return c.name; });
}

std::optional<std::string_view> NearFunction(std::string_view name) {
  return NearestName(name, kScriptFunctions, [](const ApiFunction& f) { return f.name; });
}

// The name luacheck quotes in a message: "accessing undefined variable 'x'".
std::string QuotedName(std::string_view message) {
  // With no opening quote `close` is npos as well, so either quote missing gives an empty string.
  const size_t open = message.find('\'');
  const size_t close = open == std::string_view::npos ? open : message.find('\'', open + 1);
  return close == std::string_view::npos ? std::string() : std::string(message.substr(open + 1, close - open - 1));
}

bool ParseInt(std::string_view text, int& value) {
  // from_chars stops at the first character that is no digit, so the end must be compared too:
  // "12x" would otherwise pass as 12.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// One line of luacheck's plain output as a finding; nothing for a line that
// is none ("Total: ...", blank).
std::optional<Finding> ReadLuacheckLine(std::string_view line) {
  if (line.empty()) return std::nullopt;
  Finding finding;
  const size_t codeAt = line.find(": (");
  const size_t codeEnd = codeAt == std::string_view::npos ? codeAt : line.find(") ", codeAt);
  if (codeEnd == std::string_view::npos) {
    // "file: I/O error (...)" and the like: about the whole file.
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) return std::nullopt;
    // Line, column and severity keep their defaults here, which makes this an error about the
    // whole file.
    finding.file = line.substr(0, colon);
    finding.message = line.substr(colon + 2);
    return finding;
  }
  // For "a.zub:3:7: (W113) accessing ..." this leaves the place "a.zub:3:7", the code "W113"
  // without its brackets, and the message after ") ".
  std::string_view place = line.substr(0, codeAt);
  const std::string_view code = line.substr(codeAt + 3, codeEnd - codeAt - 3);
  finding.message = line.substr(codeEnd + 2);
  // "file:line:col", the file name itself possibly holding colons.
  const size_t second = place.rfind(':');
  // Searching from the right keeps colons in the file name: in "a:b.zub:3:7" the last two colons
  // are at 9 and 7, which leaves "a:b.zub" as the file.
  const size_t first = second == std::string_view::npos || second == 0 ? second : place.rfind(':', second - 1);
  if (first == std::string_view::npos || !ParseInt(place.substr(first + 1, second - first - 1), finding.line) ||
      !ParseInt(place.substr(second + 1), finding.column))
    return std::nullopt;
  finding.file = place.substr(0, first);
  const std::string name = QuotedName(finding.message);
  finding.severity = SeverityOf(code, name);
  std::optional<std::string_view> hint;
  // Player functions are tried first, and only for W113. A W131 name is compared with callbacks
  // alone, the same test by which SeverityOf makes it an error.
  if (code == "W113") hint = NearFunction(name);
  if (!hint && (code == "W113" || code == "W131")) hint = NearCallback(name);
  if (hint) finding.message += " (did you mean " + std::string(*hint) + "?)";
  return finding;
}

// The member names a folder's files make, and the files that would not pack.
struct Members {
  std::vector<std::string> names;
  std::vector<Finding> findings;
};

// Fails only when the folder itself cannot be read. A single file that would not pack becomes a
// finding, and the other members stay available for checking the calls.
std::optional<Members> ReadMembers(const std::string& dir, std::string* error) {
  const auto folder = ReadFolderMembers(dir, ConvertPictureMember, error);
  if (!folder) return std::nullopt;
  Members members;
  for (const PackMember& m : folder->members) members.names.push_back(m.name);
  for (const FolderMembers::Problem& p : folder->problems) {
    // The packer's message names the path; the finding names the file.
    std::string why = p.why;
    const std::string path = WithSlash(dir) + p.file + ": ";
    // rfind with position 0 tests for a prefix. A message that does not begin with the path is
    // kept whole.
    if (why.rfind(path, 0) == 0) why = "does not pack: " + why.substr(path.size());
    members.findings.push_back({p.file, 0, 0, Finding::kError, why});
  }
  return members;
}

// How one script function names a member: which argument holds the name, and how that name turns
// into a member name.
struct LoadRule {
  std::string_view function;
  bool slotFirst;  // with two or more arguments, the name is the second
  std::string (*member)(const std::string& name);
};

std::string AsItIs(const std::string& name) { return name; }
std::string SoundMember(const std::string& name) { return AudioMemberName(name, kSoundSuffix); }
std::string MusicMember(const std::string& name) { return AudioMemberName(name, kMusicSuffix); }

// The single list of checked functions. LoadFunctions takes the names to search for from it and
// CheckFolder looks each call up in it again, so a new function needs only a row here.
constexpr LoadRule kLoadRules[] = {
    {"include", false, IncludeMemberName},
    {"loadimage", true, ImageMemberName},
    {"loadsound", true, SoundMember},
    {"loadmusic", true, MusicMember},
    {"openres", false, AsItIs},
};

// What an include or load of a literal name finds wrong, if anything.
std::optional<std::string> CallProblem(const LuaCall& call, const LoadRule& rule, const Members& members,
                                       const std::string& ignored) {
  // loadimage(3, "ship") takes its name from index 1, loadimage("ship") from index 0. A name that
  // is not a plain string literal cannot be known before the game runs, so such a call is passed
  // over.
  const size_t index = rule.slotFirst && call.arguments.size() >= 2 ? 1 : 0;
  if (index >= call.arguments.size() || call.arguments[index].kind != LuaArgument::kString) return std::nullopt;
  const std::string& name = call.arguments[index].value;
  // The name ends at its first NUL byte, which a script can write as \0; without one, find gives
  // npos and the whole name is used. The lowered result is compared exactly below, so a match
  // needs the member's name in lower case too.
  const std::string member = AsciiLowered(rule.member(name.substr(0, name.find('\0'))));
  // Only include can be excused by the settings; a missing image, sound or music is reported
  // regardless.
  if (call.function == "include" && IncludeIgnored(&ignored, IncludeChunkName(member))) return std::nullopt;
  const std::string said = std::string(call.function) + "(\"" + name + "\")";
  // Length is tested before the lookup, so an overlong name is reported for its length and not as
  // absent.
  if (member.size() >= kPackNameSize)
    return said + ": the member " + member + " is " + std::to_string(member.size()) + " bytes long; at most " +
           std::to_string(kPackNameSize - 1) + " fit in an archive";
  if (std::find(members.names.begin(), members.names.end(), member) != members.names.end()) return std::nullopt;
  // An image member is made from a picture of the folder.
  if (call.function == "loadimage" && EndsWithNoCase(member, ".img")) {
    // Drops the four characters of ".img", so that "ship.img" is reported as a missing ship.png,
    // .jpg, .jpeg or .bmp, the files an author would add.
    const std::string base = member.substr(0, member.size() - 4);
    return said + ": the folder holds no picture " + base + ".png, .jpg, .jpeg or .bmp (the image " + member + ")";
  }
  return said + ": the folder holds no " + member;
}

std::vector<std::string_view> LoadFunctions() {
  std::vector<std::string_view> names;
  for (const LoadRule& rule : kLoadRules) names.push_back(rule.function);
  return names;
}

// The size test keeps out a file named just ".zub". It also means that every script name has a
// first character to look at.
bool IsScript(const std::string& name) { return name.size() > 4 && EndsWithNoCase(name, ".zub"); }

}  // namespace

std::string Finding::Text() const {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line) + ":" + std::to_string(column);
  return text + (severity == kError ? ": error: " : ": warning: ") + message;
}

// The code decides alone except for W131, where `name` must also be close to a callback. A name
// that equals a callback exactly is not close in this sense and stays a warning.
Finding::Severity SeverityOf(std::string_view code, std::string_view name) {
  if (!code.empty() && code[0] == 'E') return Finding::kError;
  if (code == "W112" || code == "W113" || code == "W143") return Finding::kError;
  if (code == "W131" && NearCallback(name)) return Finding::kError;
  return Finding::kWarning;
}

std::vector<Finding> ReadLuacheckOutput(std::string_view output) {
  std::vector<Finding> findings;
  for (const std::string_view line : TextLines(output))
    if (auto finding = ReadLuacheckLine(line)) findings.push_back(std::move(*finding));
  return findings;
}

std::optional<FolderCheck> CheckFolder(const std::string& dir, std::string* error) {
  const auto members = ReadMembers(dir, error);
  if (!members) return std::nullopt;
  FolderCheck check;
  check.findings = members->findings;
  SettingsFile settings(WithSlash(dir) + std::string(layout::kStartupSettings), nullptr);
  const std::string ignored = settings.ReadString("startup", "ignore_include_void", std::nullopt);
  const auto entries = ListDirectory(dir);
  std::vector<std::string> names;
  for (const DirectoryEntry& e : entries.value_or(std::vector<DirectoryEntry>()))
    if (e.kind == DirectoryEntry::kFile && IsScript(e.name)) names.push_back(e.name);
  // Sorting makes the order of scripts and findings independent of the order in which the
  // directory lists its files.
  std::sort(names.begin(), names.end());
  const std::vector<std::string_view> functions = LoadFunctions();
  for (const std::string& name : names) {
    // Hidden scripts get this one warning and are left out of `scripts`, so luacheck is not run on
    // them.
    if (name[0] == '.') {
      check.findings.push_back({name, 0, 0, Finding::kWarning, "a hidden file is never packed"});
      continue;
    }
    // Added before the text is read, so that luacheck still gets a script that cannot be read here
    // and reports it.
    check.scripts.push_back(name);
    const auto text = ReadWholeText(WithSlash(dir) + name);
    if (!text) continue;  // luacheck says why
    // Text that cannot be split into tokens gives no calls, and the check goes on with the next
    // script.
    const auto calls = FindGlobalCalls(*text, functions);
    for (const LuaCall& call : calls.value_or(std::vector<LuaCall>())) {
      // The search cannot miss, since `functions` was built from this same table; that is what
      // makes dereferencing its result valid.
      const LoadRule& rule =
          *std::find_if(std::begin(kLoadRules), std::end(kLoadRules), [&](const LoadRule& r) { return r.function == call.function; });
      if (auto problem = CallProblem(call, rule, *members, ignored))
        check.findings.push_back({name, call.line, call.column, Finding::kError, std::move(*problem)});
    }
  }
  return check;
}

const char* const kLuacheckMissing =
    "luacheck is not installed; install it with: sudo apt-get install lua-check";

std::optional<std::vector<Finding>> RunLuacheck(const std::string& dir, const std::vector<std::string>& scripts,
                                                bool* missing, std::string* error) {
  *missing = false;
  // Looked up before the test for an empty list, so a missing luacheck is reported even for a
  // folder without scripts.
  const auto program = FindProgram("luacheck");
  if (!program) {
    *missing = true;
    *error = kLuacheckMissing;
    return std::nullopt;
  }
  if (scripts.empty()) return std::vector<Finding>();
  auto scratch = TemporaryDirectory::Make("zubpack-check", error);
  if (!scratch) return std::nullopt;
  const std::string config = scratch->Path() + "luacheckrc.lua";
  const std::string text = LuacheckConfig(false);
  if (!WriteFileReplacing(config, text.data(), text.size())) {
    *error = "cannot write " + config;
    return std::nullopt;
  }
  // ReadLuacheckLine depends on the plain formatter together with --codes, which puts the code in
  // brackets. The "--" ends the options, so a script whose name begins with a dash is still taken
  // as a file.
  std::vector<std::string> argv{*program, "--config", config, "--formatter", "plain", "--codes", "--"};
  argv.insert(argv.end(), scripts.begin(), scripts.end());
  // The script names are relative to `dir`, which is why it goes along with the arguments; the
  // findings then carry the same short names as those of CheckFolder.
  const ChildResult run = RunChild(argv, {dir, ""});
  // 0: nothing found, 1: warnings, 2: errors, 3: files it could not read;
  // anything else is luacheck's own failure.
  if (!run.started || run.signal != 0 || run.status < 0 || run.status > 3) {
    *error = "luacheck failed" + (run.output.empty() ? std::string() : ":\n" + run.output);
    return std::nullopt;
  }
  return ReadLuacheckOutput(run.output);
}

void SortFindings(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
  });
}

}  // namespace zub
