#pragma once
// Programs run by tests, as the suite's user or as an ordinary one.
#include <optional>
#include <string>

namespace zub::testing {

struct ProcessResult {
  int code = -1;       // the exit status; -1 when killed or not run
  std::string output;  // stdout and stderr together
};

// Runs a shell command line.
ProcessResult RunCommand(const std::string& command);
std::string Quote(const std::string& text);

// The command prefix that runs a program as a user whom file permissions
// bind: nobody (65534) through setpriv when the suite runs as root, nothing
// otherwise. Empty optional when root has no setpriv.
std::optional<std::string> OrdinaryUserPrefix();
// Gives the tree to that user (as root), so it can work in it.
void HandOverToOrdinaryUser(const std::string& path);

// The runner's command line for a game directory.
std::string HeadlessCommand(const std::string& arguments);

}  // namespace zub::testing
