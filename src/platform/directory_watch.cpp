/*
 * Registers one directory with inotify and later reports whether its files changed. The descriptor
 * is non-blocking, and Changed empties the event queue on each call, so that an event is counted
 * once.
 */
#include "platform/directory_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zub {

std::unique_ptr<DirectoryWatch> DirectoryWatch::Open(const std::string& directory, std::string* why) {
#ifdef __EMSCRIPTEN__
  if (why) *why = "files cannot be watched here";
  return nullptr;
#else
  UniqueFd fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!fd || inotify_add_watch(fd.Get(), directory.c_str(),
                               IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_ONLYDIR) < 0) {
    if (why) *why = "cannot watch " + directory + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<DirectoryWatch>(new DirectoryWatch(std::move(fd)));
#endif
}

bool DirectoryWatch::Changed() {
  bool changed = false;
#ifndef __EMSCRIPTEN__
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd_.Get(), buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // len is 0 for events about the watched directory itself, which carry no name; it is tested
      // first because name may be read only when len is above 0.
      const bool file = !(event->mask & IN_ISDIR) && event->len > 0 && event->name[0] != '.';
      changed = changed || file;
      // Records vary in length: len counts the name with its padding.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
#endif
  return changed;
}

}  // namespace zub
