/*
 * Runs another program as a child process and turns the run into one number. The child gets a
 * merged environment and both its output streams go to /dev/null. After it ends, the result comes
 * either from the kernel's usage figures for that child or from a log that valgrind wrote and
 * InstructionsIn reads. A failed spawn, a signal, a nonzero exit or a log without a figure gives
 * -1.
 */
#include "run_cost.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace zub::bench {

namespace {

// The "I refs:" figure of a cachegrind log, or -1.
double InstructionsIn(const std::string& log) {
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("I   refs:");
    if (at == std::string::npos) continue;
    std::string digits;
    // Skips the nine characters of the label and keeps only digits, because the figure has
    // thousands separators: "1,234,567" becomes 1234567, where atof alone would stop at 1.
    for (char c : line.substr(at + 9))
      if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? -1 : std::atof(digits.c_str());
  }
  return -1;
}

}  // namespace

double RunCost(const std::vector<std::string>& argv, const std::vector<std::string>& env, Measure measure) {
  std::vector<std::string> args;
  const std::string log = "/tmp/zub-bench-valgrind-" + std::to_string(getpid()) + ".log";
  if (measure == Measure::kInstructions)
    args = {"/usr/bin/valgrind", "--tool=cachegrind", "--cache-sim=no", "--cachegrind-out-file=/dev/null",
            "--log-file=" + log};
  args.insert(args.end(), argv.begin(), argv.end());
  std::vector<std::string> all = env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name keeps its "=", so an override of "PATH=" does not also drop "PATHEXT=".
    const std::string name = entry.substr(0, entry.find('=') + 1);
    if (std::none_of(env.begin(), env.end(), [&](const std::string& v) { return v.rfind(name, 0) == 0; }))
      all.push_back(entry);
  }
  // These pointers lead into the strings of args and all, so neither vector may change before the
  // spawn.
  std::vector<char*> argp, envp;
  for (std::string& a : args) argp.push_back(a.data());
  for (std::string& e : all) envp.push_back(e.data());
  argp.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  // Processor time, which other work on a shared machine disturbs far less
  // than the time on the clock.
  int status = 0;
  struct rusage usage {};
  // wait4 reports this child's usage by itself, where getrusage would add up all children waited
  // for so far.
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  if (measure == Measure::kInstructions) {
    const double count = InstructionsIn(log);
    std::remove(log.c_str());
    return count;
  }
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace zub::bench
