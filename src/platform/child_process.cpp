/*
 * Finds an executable and runs it to its end, with standard input empty and both output streams
 * going to one place. FindProgram turns a bare name into a path, which RunChild needs because it
 * does no PATH search of its own. RunChild opens the destination, spawns the child, drains the
 * pipe if there is one, and only then waits for the exit.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace zub {

std::optional<std::string> FindProgram(const std::string& program) {
  auto runnable = [](const std::string& path) { return FileExists(path) && access(path.c_str(), X_OK) == 0; };
  if (program.find('/') != std::string::npos) return runnable(program) ? std::optional(program) : std::nullopt;
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty PATH element means the current directory: "/bin:" has size 5, so after "/bin" start
    // is 5 and one more round looks in ".".
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    if (runnable(dir + "/" + program)) return dir + "/" + program;
    start = end + 1;
  }
  return std::nullopt;
}

#ifdef __EMSCRIPTEN__
ChildResult RunChild(const std::vector<std::string>&, const ChildOptions&) { return {}; }
#else
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildResult result;
  if (argv.empty()) return result;
  // Output goes to a file or a pipe; both streams to the same one, so the
  // lines keep the order they were written in.
  UniqueFd readEnd, writeEnd;
  if (options.outputFile.empty()) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return result;
    readEnd.Reset(ends[0]);
    writeEnd.Reset(ends[1]);
  } else {
    writeEnd.Reset(open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!writeEnd) return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 2);
  // The child changes directory before argv[0] is run, so a relative program path is taken from
  // options.directory, while a relative outputFile was already opened from this process's own
  // directory.
  if (!options.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy must go before reading, or the pipe would never report its end. Reading
  // comes before waitpid because a child blocked on a full pipe could not exit.
  writeEnd.Reset();
  if (failed != 0) return result;
  result.started = true;
  if (readEnd) {
    int error = 0;
    if (auto bytes = ReadAll(readEnd.Get(), &error)) result.output.assign(bytes->begin(), bytes->end());
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}
#endif

}  // namespace zub
