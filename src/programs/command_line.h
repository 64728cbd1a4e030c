#pragma once
// The one option reader of the programs. Each program declares its options
// as a table: the name, what kind of value it takes (if any), where the value
// goes, what to say when the value is missing or bad and its line in the
// help, which is made from the table. The options the desktop player and
// the headless runner both take are
// declared once, in SharedOptions.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/program_text.h"
#include "script/memory_budget.h"

namespace zub {

// A whole number of megabytes (1 or more) as bytes; false for anything else.
bool ParseMegabytes(const char* text, size_t& bytes);
// A whole number from 0 to UINT32_MAX, nothing else; false for anything else.
bool ParseUnsigned(const char* text, uint32_t& value);

// How an option reads its value. `read` stores the value where it goes and
// returns false when the value is bad; a flag has no value and `read` gets "".
// Help and version are the reader's own: it prints them and ends.
struct OptionValue {
  enum Kind { kValue, kTwoValues, kFlag, kHelp, kVersion, kManual };
  Kind kind = kValue;
  std::function<bool(const char* text)> read;
  std::function<bool(const char* first, const char* second)> readTwo;  // kTwoValues
};

OptionValue Help();                          // -h, --help
OptionValue Version();                       // -v, --version
OptionValue Manual();                        // --manual: the manual page, in roff
OptionValue Flag(bool& out);                 // no value; sets `out`
OptionValue Text(std::string& out);          // any text, even ""
OptionValue NonEmptyText(std::string& out);  // any text but ""
OptionValue Unsigned(uint32_t& out);         // see ParseUnsigned
OptionValue Megabytes(size_t& bytes);        // see ParseMegabytes
OptionValue Parsed(std::function<bool(const char* text)> read);
OptionValue ParsedTwo(std::function<bool(const char* first, const char* second)> read);  // two values

struct Option {
  const char* name;  // or names, as "-h, --help"
  OptionValue value;
  const char* problem = "";   // the usage error for a missing or bad value
  const char* argument = "";  // what the value is, in the help ("FILE")
  // The option's line in the help; a '\n' starts a line below it. An option
  // without one is not listed.
  const char* help = "";
};

// The options the desktop player and the headless runner both take, and
// where they go.
struct SharedArguments {
  std::string logFile, dumpDirectory, dataDir;
  size_t memoryLimit = MemoryBudget::kDefaultLimit;
};
std::vector<Option> SharedOptions(SharedArguments& args);
// One of them by name, with the program's own line in the help.
Option Shared(SharedArguments& args, std::string_view name, const char* help);

// A section of the manual page that --help has no room for.
struct ManualSection {
  const char* title;
  std::string text;  // paragraphs as RoffParagraphs (manual_page.h) reads them
};

struct CommandLine {
  const char* program = "";  // names the usage errors: "PROGRAM: problem"
  std::string usage;     // the help above the options
  std::string notes;     // the help below them
  std::string version;   // the line printed for -v/--version
  std::vector<Option> options;
  // Takes one argument that is not an option; returns a usage error, or
  // nothing when the argument is taken.
  std::function<std::optional<std::string>(const std::string&)> positional;
  // The help ends with these exit statuses; empty: none.
  std::string exitStatuses = kExitStatusHelp;
  // Where the options' texts start in the help; 0: two spaces after the
  // longest option.
  size_t helpColumn = 0;
  // Ends a usage error's one line.
  std::string afterProblem = kSeeHelp;
  // The manual page: what the program is, in a few words (its NAME line),
  // the title the notes go under, and the sections after the exit statuses.
  std::string summary{};
  const char* notesTitle = "NOTES";
  std::vector<ManualSection> manualSections{};

  // The usage, a line for each option that has a help text, and the notes.
  std::string Help() const;
  // Reads argv in order. Returns nothing when the program goes on, else the
  // exit status it ends with: kExitFinished after help or version, kExitUsage
  // after a usage error (printed on stderr).
  std::optional<int> Read(int argc, char** argv) const;
};

// A paragraph broken at spaces into lines of at most `width` columns, each
// ended by a line feed.
std::string WrapHelp(std::string_view text, size_t width = 79);

// Prints "PROGRAM: problem" and `after` on one line of stderr; returns kExitUsage.
int UsageError(const char* program, const std::string& problem, const std::string& after);

}  // namespace zub
