/*
 * Keeps one player running per name by holding a file lock, with a Unix socket as the channel for
 * raise requests. Acquire either takes the lock and starts listening, or finds it held, connects
 * to the holder's socket and returns null. The holder collects those connections through
 * TakeRaiseRequest, and its destructor gives up the socket and then the lock.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zub {
namespace {

// A directory only this user can enter: $XDG_RUNTIME_DIR when it is ours,
// else /tmp/zub-UID, created 0700 and checked to be ours and no link.
std::string PrivateDirectory() {
  const uid_t uid = getuid();
  struct stat st {};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && *runtime == '/' && lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid)
    return runtime;
  const std::string dir = "/tmp/zub-" + std::to_string(uid);
  // The result is ignored because the directory may exist from an earlier run; the lstat below
  // decides whether it is usable, and does not follow a link.
  mkdir(dir.c_str(), 0700);
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid ||
      (st.st_mode & 077) != 0)
    return std::string();
  return dir;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  // The path needs room for its terminating zero as well, so one that exactly fills sun_path is
  // refused.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void AskToRaise(const std::string& socketPath) {
  sockaddr_un address{};
  if (!FillAddress(socketPath, address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const char request = 'R';
    // The receiver never reads this byte: the accepted connection alone counts as the request, so
    // a failed write loses nothing.
    [[maybe_unused]] const ssize_t n = write(fd, &request, 1);
  }
  close(fd);
}

int Listen(const std::string& socketPath) {
  sockaddr_un address{};
  if (!FillAddress(socketPath, address)) return -1;
  // Non-blocking, so that accept4 cannot hang the event loop if a connection is gone between the
  // poll and the accept.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  unlink(socketPath.c_str());  // left behind by a player that died; we hold the lock
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string InstanceName(const std::string& prefix, const std::string& directory) {
  std::string path = directory;
  // Resolving links and relative parts gives different spellings of one directory the same hash,
  // and so the same lock.
  if (char* resolved = realpath(directory.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return prefix + " " + hex;
}

std::unique_ptr<SingleInstance> SingleInstance::Acquire(const std::string& name) {
  const std::string dir = PrivateDirectory();
  // Without a private directory the player still starts, but holds no lock and hears no requests.
  if (dir.empty()) return std::make_unique<SingleInstance>(-1, -1, std::string());
  const std::string base = dir + "/" + name;
  const int lockFd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Only a lock held elsewhere turns the start away; when open or flock fails otherwise, the
  // player runs without exclusivity.
  if (lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(lockFd);
    AskToRaise(base + ".sock");
    return nullptr;
  }
  return std::make_unique<SingleInstance>(lockFd, Listen(base + ".sock"), base + ".sock");
}

SingleInstance::~SingleInstance() {
  // The socket file goes while the lock is still held; after the lock is released, the unlink
  // could remove a successor's new socket.
  if (listenFd_ >= 0) {
    close(listenFd_);
    unlink(socketPath_.c_str());
  }
  if (lockFd_ >= 0) close(lockFd_);
}

// Drains the whole queue, so three waiting requests give a single true.
bool SingleInstance::TakeRaiseRequest() {
  bool raised = false;
  for (;;) {
    if (listenFd_ < 0) return raised;
    // Asked at every event poll: a failing accept makes and frees a socket
    // in the kernel each time, a poll of the listening socket does not.
    pollfd pending{listenFd_, POLLIN, 0};
    if (poll(&pending, 1, 0) != 1) return raised;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return raised;
    raised = true;
    close(fd);
  }
}

}  // namespace zub
