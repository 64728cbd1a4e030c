#pragma once
// Other programs run from this one: found on PATH, started with their own
// argument vector (no shell), their output collected, their exit waited for.
#include <optional>
#include <string>
#include <vector>

namespace zub {

// The full path of `program` found on PATH (or `program` itself when it
// holds a '/' and can be run); nothing when there is none.
std::optional<std::string> FindProgram(const std::string& program);

struct ChildResult {
  bool started = false;  // false: the program could not be run at all
  int status = -1;       // its exit status; -1 when a signal ended it
  int signal = 0;        // the signal that ended it
  std::string output;    // standard output and standard error, as they came
};

struct ChildOptions {
  std::string directory;  // the working directory; empty: this one's
  // Where the output goes instead of ChildResult::output (created, or
  // truncated); empty: collected.
  std::string outputFile;
};

// Runs `argv` (argv[0] a path) and waits for it.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace zub
