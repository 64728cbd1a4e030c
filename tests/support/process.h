#pragma once
// Runs the programs as a person would from a shell, with their standard
// error kept apart, and in the background for the desktop player.
#include <sys/types.h>

#include <optional>
#include <string>

namespace zub::testing {

struct ProcessResult {
  int code = -1;    // the exit status, or -1 when ended by a signal
  int signal = 0;   // the signal that ended it
  std::string out;  // standard output
  std::string err;  // standard error
  std::string Output() const { return out + err; }
};

// Runs `command` through /bin/sh and waits for it.
ProcessResult RunCommand(const std::string& command);

// A program started in the background; its output goes to files until Wait.
class Background {
 public:
  explicit Background(const std::string& command);
  ~Background();
  void Signal(int signal) const;
  // Waits up to `timeoutMs` (then kills it) and collects the result.
  ProcessResult Wait(int timeoutMs = 20000);
  // Waits until standard error holds `text`; false after `timeoutMs`.
  bool WaitForError(const std::string& text, int timeoutMs = 10000) const;
  // What it has written to standard error so far.
  std::string ErrorSoFar() const;

 private:
  pid_t pid_ = -1;
  std::string outFile_, errFile_;
};

// 'text' quoted for /bin/sh.
std::string ShellQuote(const std::string& text);

// The environment the desktop player runs in under test: SDL's dummy video
// and sound, and its own runtime directory (where the single-instance locks
// live), so that players of parallel tests do not meet.
std::string DesktopEnvironment(const std::string& runtimeDirectory);
// The command prefix that runs a program as a user whom file permissions
// bind: nobody (65534) through setpriv when the suite runs as root, nothing
// otherwise; no prefix at all when root has no setpriv.
std::optional<std::string> OrdinaryUserPrefix();
// Gives the tree to that user (when the suite runs as root).
void HandOverToOrdinaryUser(const std::string& path);

}  // namespace zub::testing
