#pragma once
// The programs run as a user runs them, from a shell.
#include <string>

namespace zub::testing {

struct CommandResult {
  int code = -1;       // the exit status, -1 when the program did not exit
  std::string output;  // stdout and stderr together
};

CommandResult RunCommand(const std::string& command);
// The text quoted for the shell.
std::string Quote(const std::string& text);

// The environment the desktop player runs in under test: SDL's dummy video
// and sound, and a private runtime directory so that players of parallel
// tests do not take each other for a running instance.
std::string DesktopEnvironment(const std::string& runtimeDirectory);

}  // namespace zub::testing
