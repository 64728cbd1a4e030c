#pragma once
// One running player per name: a lock file in the user's private runtime
// directory, and a local socket beside it through which a second start asks
// the running player to raise its window.
#include <memory>
#include <string>

namespace zub {

// The name of the player of one game directory: `prefix` and a hash of the
// directory's canonical path (the path as given when it has none).
std::string InstanceName(const std::string& prefix, const std::string& directory);

class SingleInstance {
 public:
  // The lock for `name`, or null when another player holds it; in that case
  // the other player has been asked to raise its window.
  static std::unique_ptr<SingleInstance> Acquire(const std::string& name);
  ~SingleInstance();

  // True once for every raise request that arrived since the last call.
  bool TakeRaiseRequest();

  SingleInstance(int lockFd, int listenFd, std::string socketPath)
      : lockFd_(lockFd), listenFd_(listenFd), socketPath_(std::move(socketPath)) {}

 private:
  int lockFd_;
  int listenFd_;
  std::string socketPath_;
};

}  // namespace zub
