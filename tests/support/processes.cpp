/*
 * Runs shell command lines with merged output, and supplies what tests need to run them as an
 * unprivileged user when the suite is root. OrdinaryUserPrefix and HandOverToOrdinaryUser check
 * the effective user id first and call RunCommand only as root.
 */
#include "support/processes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace zub::testing {

ProcessResult RunCommand(const std::string& command) {
  ProcessResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::optional<std::string> OrdinaryUserPrefix() {
  if (geteuid() != 0) return std::string();
  // The shell's command -v only looks the name up and fails when it is not found, so setpriv
  // itself is not run here.
  if (RunCommand("command -v setpriv").code != 0) return std::nullopt;
  return std::string("setpriv --reuid=65534 --regid=65534 --clear-groups -- ");
}

void HandOverToOrdinaryUser(const std::string& path) {
  if (geteuid() == 0) RunCommand("chown -R 65534:65534 " + Quote(path));
}

std::string HeadlessCommand(const std::string& arguments) { return std::string(ZUB_HEADLESS_PATH) + " " + arguments; }

}  // namespace zub::testing
