#include "programs/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/exit_status.h"
#include "programs/program_text.h"

namespace zub {

bool ParseMegabytes(const char* text, size_t& bytes) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (!*text || *end || text[0] == '-' || n == 0 || n > (SIZE_MAX >> 20)) return false;
  bytes = static_cast<size_t>(n) << 20;
  return true;
}

bool ParseUnsigned(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (!*text || *end || text[0] == '-' || n > UINT32_MAX) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

OptionValue Flag(bool& out) {
  return {false, [&out](const char*) { return out = true; }};
}

OptionValue Text(std::string& out) {
  return {true, [&out](const char* text) {
            out = text;
            return true;
          }};
}

OptionValue NonEmptyText(std::string& out) {
  return {true, [&out](const char* text) {
            out = text;
            return !out.empty();
          }};
}

OptionValue Unsigned(uint32_t& out) {
  return {true, [&out](const char* text) { return ParseUnsigned(text, out); }};
}

OptionValue Megabytes(size_t& bytes) {
  return {true, [&bytes](const char* text) { return ParseMegabytes(text, bytes); }};
}

OptionValue Parsed(std::function<bool(const char* text)> read) { return {true, std::move(read)}; }

std::vector<Option> SharedOptions(SharedArguments& args) {
  return {
      {"--log", Text(args.logFile), "--log takes a file"},
      {"--dump-frames", Text(args.dumpDirectory), "--dump-frames takes a directory"},
      {"--data-dir", NonEmptyText(args.dataDir), "--data-dir takes a directory"},
      {"--memory-limit", Megabytes(args.memoryLimit), "--memory-limit takes a number of megabytes"},
  };
}

int UsageError(const char* program, const std::string& problem, const std::string& after) {
  std::fprintf(stderr, "%s: %s\n%s", program, problem.c_str(), after.c_str());
  return kExitUsage;
}

std::optional<int> CommandLine::Read(int argc, char** argv) const {
  auto bad = [this](const std::string& problem) { return UsageError(program, problem, afterProblem); };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::printf("%s\n%s", help.c_str(), kExitStatusHelp);
      return kExitFinished;
    }
    if (arg == "-v" || arg == "--version") {
      std::printf("%s\n", version.c_str());
      return kExitFinished;
    }
    const Option* option = nullptr;
    for (const Option& candidate : options)
      if (arg == candidate.name) option = &candidate;
    if (option) {
      if (!option->value.takesValue) {
        option->value.read("");
      } else if (i + 1 >= argc || !option->value.read(argv[++i])) {
        return bad(option->problem);
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return bad("unknown option " + arg);
    } else if (const auto problem = positional(arg)) {
      return bad(*problem);
    }
  }
  return std::nullopt;
}

}  // namespace zub
