#include "app/entry_support.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/exit_status.h"
#include "platform/game_files.h"
#include "base/log.h"

namespace zub {

void AnnounceSavesFolder() {
  const GameFiles& files = CurrentGameFiles();
  // A folder's saves folder is told where the folder's play is.
  if (!files.SavesFolderInUse() || files.SavesFolderForced()) return;
  if (files.DirectoryWritable())
    Notice("saves go to %s", files.SavesFolder().c_str());
  else
    Notice("%s cannot be written; new saves go to %s", files.Directory().c_str(), files.SavesFolder().c_str());
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int PlayGuarded(const char* program, const std::function<int()>& play) {
  try {
    return play();
  } catch (const std::bad_alloc&) {
  }
  Reported("out of memory");
  // Written without allocating: there may be nothing left to allocate.
  constexpr char kText[] = ": out of memory\n";
  if (write(STDERR_FILENO, program, std::strlen(program)) >= 0) (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
  return kExitOutOfMemory;
}

}  // namespace zub
