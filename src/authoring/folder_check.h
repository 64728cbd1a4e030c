#pragma once
// The checks of a game's folder before it runs: luacheck over all its
// scripts with the game's standard, and what luacheck cannot see (includes
// and loads of members the folder does not hold, names no archive takes).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zub {

struct Finding {
  enum Severity { kError, kWarning };
  std::string file;            // as named in the folder
  int line = 0, column = 0;    // 0: the whole file
  Severity severity = kError;
  std::string message;

  // "file:line:col: error: message", or "file: error: message".
  std::string Text() const;
};

// Which of luacheck's findings are errors: what fails when the game runs
// (a syntax error, an undefined global read or indexed, an undefined field
// of the library's tables) and a global that is never used but is named
// like a callback (a misspelt callback is never called). The rest are
// warnings.
Finding::Severity SeverityOf(std::string_view code, std::string_view name);

// luacheck's plain output with codes ("file:line:col: (W113) message"), each
// finding classified, and a hint for a name close to a player function or
// callback ("did you mean drawimage?").
std::vector<Finding> ReadLuacheckOutput(std::string_view output);

struct FolderCheck {
  std::vector<std::string> scripts;  // the .zub files luacheck reads, as named in the folder
  std::vector<Finding> findings;     // the project's own
};

// The project's own checks of `dir`: files that would not pack, and every
// include, loadimage, loadsound, loadmusic and openres of a literal name the
// folder's members do not hold (an include the folder's zub.ini ignores is
// fine). Nothing, with the reason, when the folder cannot be read.
std::optional<FolderCheck> CheckFolder(const std::string& dir, std::string* error);

// What `zubpack check` prints when luacheck is not installed.
extern const char* const kLuacheckMissing;

// luacheck over `scripts` in `dir` with the game's standard; its findings,
// or nothing with the reason when it is not installed (`*missing` set) or
// could not run.
std::optional<std::vector<Finding>> RunLuacheck(const std::string& dir, const std::vector<std::string>& scripts,
                                                bool* missing, std::string* error);

// Findings in file, line and column order, errors and warnings together.
void SortFindings(std::vector<Finding>& findings);

}  // namespace zub
