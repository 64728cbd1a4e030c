#pragma once
// The one option reader of both programs. Each program declares its options
// as a table: the name, what kind of value it takes (if any), where the value
// goes and what to say when the value is missing or bad. The options both
// programs take are declared once, in SharedOptions.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "script/memory_budget.h"

namespace zub {

// A whole number of megabytes (1 or more) as bytes; false for anything else.
bool ParseMegabytes(const char* text, size_t& bytes);
// A whole number from 0 to UINT32_MAX, nothing else; false for anything else.
bool ParseUnsigned(const char* text, uint32_t& value);

// How an option reads its value. `read` stores the value where it goes and
// returns false when the value is bad; a flag has no value and `read` gets "".
struct OptionValue {
  bool takesValue = true;
  std::function<bool(const char* text)> read;
};

OptionValue Flag(bool& out);                 // no value; sets `out`
OptionValue Text(std::string& out);          // any text, even ""
OptionValue NonEmptyText(std::string& out);  // any text but ""
OptionValue Unsigned(uint32_t& out);         // see ParseUnsigned
OptionValue Megabytes(size_t& bytes);        // see ParseMegabytes
OptionValue Parsed(std::function<bool(const char* text)> read);

struct Option {
  const char* name;
  OptionValue value;
  const char* problem = "";  // the usage error for a missing or bad value
};

// The options both programs take, and where they go.
struct SharedArguments {
  std::string logFile, dumpDirectory, dataDir;
  size_t memoryLimit = MemoryBudget::kDefaultLimit;
};
std::vector<Option> SharedOptions(SharedArguments& args);

struct CommandLine {
  const char* program;     // names the usage errors: "PROGRAM: problem"
  std::string help;        // printed for -h/--help, before the exit statuses
  std::string version;     // the line printed for -v/--version
  std::string afterProblem;  // printed after a usage error's line
  std::vector<Option> options;
  // Takes one argument that is not an option; returns a usage error, or
  // nothing when the argument is taken.
  std::function<std::optional<std::string>(const std::string&)> positional;

  // Reads argv in order. Returns nothing when the program goes on, else the
  // exit status it ends with: kExitFinished after help or version, kExitUsage
  // after a usage error (printed on stderr).
  std::optional<int> Read(int argc, char** argv) const;
};

// Prints "PROGRAM: problem" and then `after` on stderr; returns kExitUsage.
int UsageError(const char* program, const std::string& problem, const std::string& after);

}  // namespace zub
