/*
 * Walks a suite's directory tree and turns the folders that hold recordings or a suite.ini into
 * SuiteCheck values. FindChecks makes the root absolute and hands it to Search, which sorts a
 * folder's entries, collects its recordings, has ReadSettings fill in the rest, and then goes down
 * into the subfolders. Trouble with the settings does not stop the walk: it is kept as text in the
 * check's problem, which RunCheck tests before it starts a recording.
 */
#include "suite/suite_checks.h"

#include <algorithm>
#include <filesystem>

#include "base/case_folding.h"
#include "platform/files.h"
#include "storage/settings_file.h"

namespace zub {
namespace {

constexpr const char* kRecordingSuffix = ".rec";
constexpr const char* kFramesSuffix = ".frames";
constexpr const char* kLogSuffix = ".log";
constexpr const char* kSection = "suite";

// What the suite gives every run itself; suite.ini's options may not.
constexpr std::string_view kSuiteOwned[] = {"--events", "--expect-frames", "--expect-log", "--diff-dir",
                                            "--dump-frames", "--log", "--data-dir", "--suite", "-j", "--jobs",
                                            "--rebaseline", "--rebaseline-missing", "--junit"};

// Runs of spaces give no empty words: in "a  b" the second space is found at start itself, so
// nothing is pushed for it.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// At most nine digits, so the largest number taken, 999999999, fits in 32 bits and std::stoul
// cannot throw on it. FramesToKeep relies on this when it converts the words of keep=.
bool IsNumber(const std::string& word) {
  return !word.empty() && word.size() <= 9 && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads suite.ini into the check; sets `problem` on what it cannot take.
void ReadSettings(SuiteCheck& check) {
  const std::string path = check.directory + kSuiteSettings;
  if (!FileExists(path)) return;
  const auto text = ReadWholeText(path);
  if (!text) {
    check.problem = "cannot read " + path;
    return;
  }
  SettingsDocument settings;
  settings.Parse(*text, 0);
  auto value = [&](const char* key) -> std::optional<std::string> {
    const std::string* v = settings.Find(kSection, key);
    return v ? std::optional(*v) : std::nullopt;
  };
  // The first complaint stays, so the order of the tests below decides which one is reported.
  auto bad = [&](const std::string& why) {
    if (check.problem.empty()) check.problem = path + ": " + why;
  };
  // A relative game= is taken from the check's folder, not from the current directory; an empty
  // value means the folder itself.
  if (const auto game = value("game")) check.game = game->size() && (*game)[0] == '/' ? *game : check.directory + *game;
  if (const auto frames = value("frames")) {
    if (IsNumber(*frames) && std::stoul(*frames) > 0)
      check.frames = static_cast<uint32_t>(std::stoul(*frames));
    else
      bad("frames= takes a number of frames, not \"" + *frames + "\"");
  }
  if (const auto expect = value("expect")) {
    if (*expect == "fail")
      check.expectFailure = true;
    else if (*expect != "pass")
      bad("expect= takes fail or pass, not \"" + *expect + "\"");
  }
  if (const auto options = value("options")) {
    check.options = Words(*options);
    for (const std::string& option : check.options)
      if (std::find(std::begin(kSuiteOwned), std::end(kSuiteOwned), option) != std::end(kSuiteOwned))
        bad("options= may not give " + option + ", which the suite sets itself");
  }
  if (const auto keep = value("keep")) {
    check.keep = Words(*keep);
    for (const std::string& word : check.keep)
      if (!IsNumber(word) && word != "last" && word != "all")
        bad("keep= takes frame numbers, last and all, not \"" + word + "\"");
  }
}

void Search(const std::string& root, const std::string& relative, std::vector<SuiteCheck>& checks) {
  const std::string directory = WithSlash(root + relative);
  // A folder that yields no listing counts as empty and the walk goes on. Sorting makes the order
  // of checks and recordings independent of the file system's.
  auto entries = ListDirectory(directory).value_or(std::vector<DirectoryEntry>());
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  SuiteCheck check;
  check.name = relative.empty() ? "." : relative;
  check.directory = directory;
  check.game = directory;
  bool settings = false;
  for (const DirectoryEntry& e : entries) {
    if (e.kind != DirectoryEntry::kFile || e.name[0] == '.') continue;
    settings = settings || e.name == kSuiteSettings;
    if (e.name.size() > 4 && EndsWithNoCase(e.name, kRecordingSuffix)) {
      // 4 is the length of ".rec": "play.rec" gives the stem "play", and so play.frames and
      // play.log beside it.
      const std::string stem = directory + e.name.substr(0, e.name.size() - 4);
      check.recordings.push_back({e.name, directory + e.name, stem + kFramesSuffix, stem + kLogSuffix});
    }
  }
  if (settings || !check.recordings.empty()) {
    ReadSettings(check);
    // A complaint about the settings takes precedence over the lack of recordings.
    if (check.recordings.empty() && check.problem.empty())
      check.problem = "no recording (NAME.rec) in " + directory;
    checks.push_back(std::move(check));
  }
  // Links to directories are not followed, as one that points back up the tree would make the
  // recursion endless.
  for (const DirectoryEntry& e : entries)
    if (e.kind == DirectoryEntry::kDirectory && e.name[0] != '.' && !EndsWithNoCase(e.name, kFramesSuffix) && !e.link)
      Search(root, relative.empty() ? e.name : relative + "/" + e.name, checks);
}

}  // namespace

std::vector<SuiteCheck> FindChecks(const std::string& directory) {
  std::vector<SuiteCheck> checks;
  std::error_code ec;
  Search(WithSlash(std::filesystem::absolute(directory, ec).lexically_normal().string()), "", checks);
  return checks;
}

}  // namespace zub
