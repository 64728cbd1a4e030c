/*
 * Starts shell commands with fork and exec, collects their exit status or signal, and reads their
 * output back from two temporary files. RunCommand is a Background waited for at once, and the
 * user helpers build on it. The members share pid_: it is positive while there is a child to reap
 * and -1 after Wait, which turns Signal and the destructor's kill into no-ops.
 */
#include "support/process.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace zub::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TempFile() {
  char pattern[] = "/tmp/zub-proc-XXXXXX";
  // mkstemp creates the file and fills in the X's. Only the name is kept, since the shell opens
  // the file again for its redirection.
  const int fd = mkstemp(pattern);
  if (fd >= 0) close(fd);
  return pattern;
}

void Collect(int status, ProcessResult& result) {
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Background::Background(const std::string& command) : outFile_(TempFile()), errFile_(TempFile()) {
  // With exec a simple command replaces the shell, so pid_ is the program's own and signals reach
  // it directly.
  const std::string line = "exec " + command + " >" + ShellQuote(outFile_) + " 2>" + ShellQuote(errFile_) + " </dev/null";
  pid_ = fork();
  if (pid_ == 0) {
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
}

Background::~Background() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::remove(outFile_.c_str());
  std::remove(errFile_.c_str());
}

void Background::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

std::string Background::ErrorSoFar() const { return ReadFile(errFile_); }

bool Background::WaitForError(const std::string& text, int timeoutMs) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    // The whole file is read again each time, so text that arrives in pieces is still found.
    if (ReadFile(errFile_).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

ProcessResult Background::Wait(int timeoutMs) {
  ProcessResult result;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  // With WNOHANG, 0 means the child is still running; its pid or an error ends the loop.
  while (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid_, SIGKILL);
      // A child killed here is reported with signal SIGKILL and code -1.
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The system may reuse a reaped pid, so forgetting it keeps later signals from hitting another
  // process.
  pid_ = -1;
  Collect(status, result);
  result.out = ReadFile(outFile_);
  result.err = ReadFile(errFile_);
  return result;
}

ProcessResult RunCommand(const std::string& command) {
  Background process(command);
  return process.Wait(60000);
}

std::string DesktopEnvironment(const std::string& runtimeDirectory) {
  return "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + ShellQuote(runtimeDirectory) + " ";
}

std::optional<std::string> OrdinaryUserPrefix() {
  if (geteuid() != 0) return std::string();
  if (RunCommand("setpriv --version").code != 0) return std::nullopt;
  return std::string("setpriv --reuid=65534 --regid=65534 --clear-groups -- ");
}

void HandOverToOrdinaryUser(const std::string& path) {
  if (geteuid() == 0) RunCommand("chown -R 65534:65534 " + ShellQuote(path));
}

}  // namespace zub::testing
