/*
 * Turns a program's option table into argument parsing and help text. The small factory functions
 * wrap a caller's variable in an OptionValue whose closure writes to it by reference, so those
 * variables must outlive the table. CommandLine::Read finds each argument's entry, runs its
 * closure on the arguments that follow, and stops at the first problem or at a request such as
 * help. Values are stored as they are met, so a failed read can leave earlier ones already
 * changed.
 */
#include "programs/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/exit_status.h"
#include "programs/manual_page.h"
#include "programs/program_text.h"

namespace zub {

bool ParseMegabytes(const char* text, size_t& bytes) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  // strtoull would accept a leading minus and negate the value, so that sign is refused here. A
  // number too large for it comes back as ULLONG_MAX, which the range check refuses. The bound
  // SIZE_MAX >> 20 keeps the shift from losing high bits: "64" gives 64 << 20 = 67108864, while
  // "64k" fails because *end is 'k'.
  if (!*text || *end || text[0] == '-' || n == 0 || n > (SIZE_MAX >> 20)) return false;
  bytes = static_cast<size_t>(n) << 20;
  return true;
}

bool ParseUnsigned(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  // Unlike ParseMegabytes, 0 is accepted. On failure `value` keeps what it had.
  if (!*text || *end || text[0] == '-' || n > UINT32_MAX) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

OptionValue Help() { return {OptionValue::kHelp, nullptr}; }

OptionValue Version() { return {OptionValue::kVersion, nullptr}; }

OptionValue Manual() { return {OptionValue::kManual, nullptr}; }

OptionValue Flag(bool& out) {
  return {OptionValue::kFlag, [&out](const char*) { return out = true; }};
}

OptionValue Text(std::string& out) {
  return {OptionValue::kValue, [&out](const char* text) {
            out = text;
            return true;
          }};
}

OptionValue NonEmptyText(std::string& out) {
  return {OptionValue::kValue, [&out](const char* text) {
            out = text;
            // The text is stored before it is judged, so a refused "" has already emptied `out`.
            return !out.empty();
          }};
}

OptionValue Unsigned(uint32_t& out) {
  return {OptionValue::kValue, [&out](const char* text) { return ParseUnsigned(text, out); }};
}

OptionValue Megabytes(size_t& bytes) {
  return {OptionValue::kValue, [&bytes](const char* text) { return ParseMegabytes(text, bytes); }};
}

OptionValue Parsed(std::function<bool(const char* text)> read) { return {OptionValue::kValue, std::move(read)}; }
OptionValue ParsedTwo(std::function<bool(const char* first, const char* second)> read) {
  return {OptionValue::kTwoValues, {}, std::move(read)};
}

std::vector<Option> SharedOptions(SharedArguments& args) {
  return {
      {"--log", Text(args.logFile), "--log takes a file", "FILE"},
      {"--dump-frames", Text(args.dumpDirectory), "--dump-frames takes a directory", "DIR"},
      {"--data-dir", NonEmptyText(args.dataDir), "--data-dir takes a directory", "DIR"},
      {"--memory-limit", Megabytes(args.memoryLimit), "--memory-limit takes a number of megabytes", "MB"},
  };
}

// Builds the whole shared table and returns a copy of one entry. The copy outlives the table
// because its closure refers to `args`.
Option Shared(SharedArguments& args, std::string_view name, const char* help) {
  for (Option& option : SharedOptions(args))
    if (option.name == name) {
      option.help = help;
      return option;
    }
  std::abort();  // the program's table names an option that is not shared
}

namespace {

bool Named(const Option& option, std::string_view arg) {
  std::string_view names = option.name;
  // For "-h, --help" the comma is at 2: "-h" is compared, 4 characters are dropped, and "--help"
  // is left for the last comparison.
  for (size_t comma; (comma = names.find(", ")) != std::string_view::npos; names.remove_prefix(comma + 2))
    if (names.substr(0, comma) == arg) return true;
  return names == arg;
}

std::string Title(const Option& option) {
  std::string title = option.name;
  if (*option.argument) title += std::string(" ") + option.argument;
  return title;
}

}  // namespace

std::string CommandLine::Help() const {
  size_t column = helpColumn;
  if (column == 0)
    for (const Option& option : options)
      if (*option.help) column = std::max(column, 2 + Title(option).size() + 2);
  std::string text = usage;
  for (const Option& option : options) {
    if (!*option.help) continue;
    std::string_view help = option.help;
    std::string line = "  " + Title(option);
    for (size_t end;; help.remove_prefix(end + 1)) {
      end = help.find('\n');
      // Pads the title on the first pass and an empty line on later ones, so continuation lines
      // start in the same column. A fixed helpColumn must leave room for the longest title, since
      // resize would cut it.
      line.resize(column, ' ');
      text += line + std::string(help.substr(0, end)) + "\n";
      line.clear();
      if (end == std::string_view::npos) break;
    }
  }
  return text + notes;
}

std::string WrapHelp(std::string_view text, size_t width) {
  std::string wrapped, line;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // The 1 is the space before the word. A word longer than `width` gets a line of its own,
    // unbroken.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      wrapped += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  }
  return line.empty() ? wrapped : wrapped + line + "\n";
}

int UsageError(const char* program, const std::string& problem, const std::string& after) {
  std::fprintf(stderr, "%s: %s%s\n", program, problem.c_str(), after.c_str());
  return kExitUsage;
}

std::optional<int> CommandLine::Read(int argc, char** argv) const {
  auto bad = [this](const std::string& problem) { return UsageError(program, problem, afterProblem); };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const Option* option = nullptr;
    // The search does not stop at a match, so the last entry with a name wins.
    for (const Option& candidate : options)
      if (Named(candidate, arg)) option = &candidate;
    if (!option) {
      if (!arg.empty() && arg[0] == '-') return bad("unknown option " + arg);
      if (const auto problem = positional(arg)) return bad(*problem);
      continue;
    }
    switch (option->value.kind) {
      case OptionValue::kHelp:
        std::printf("%s", Help().c_str());
        if (!exitStatuses.empty()) std::printf("\n%s", exitStatuses.c_str());
        return kExitFinished;
      case OptionValue::kVersion:
        std::printf("%s\n", version.c_str());
        return kExitFinished;
      case OptionValue::kManual:
        std::printf("%s", ManualPage(*this).c_str());
        return kExitFinished;
      case OptionValue::kFlag:
        option->value.read("");
        break;
      case OptionValue::kValue:
        // The next argument is taken even when it starts with '-', which lets "--log -" work.
        if (i + 1 >= argc || !option->value.read(argv[++i])) return bad(option->problem);
        break;
      case OptionValue::kTwoValues:
        if (i + 2 >= argc || !option->value.readTwo(argv[i + 1], argv[i + 2])) return bad(option->problem);
        i += 2;
        break;
    }
  }
  return std::nullopt;
}

}  // namespace zub
