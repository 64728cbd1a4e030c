/*
 * Tells where saves go and lets a run end with a message when a file-size limit or exhausted
 * memory would otherwise kill it. PlayGuarded catches only std::bad_alloc, so other exceptions
 * still reach its caller.
 */
#include "programs/entry_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/exit_status.h"
#include "base/log.h"
#include "platform/files.h"

namespace zub {

void AnnounceSavesFolder(const GameFiles& files) {
  if (!files.SavesFolderInUse()) return;
  if (!files.SavesOff().empty())
    Emit(MessageKind::kNotice, "saves are off: %s", files.SavesOff().c_str());
  else if (files.SavesFolderForced() || files.DirectoryWritable())
    Emit(MessageKind::kNotice, "saves go to %s", files.SavesFolder().c_str());
  else
    Emit(MessageKind::kNotice, "%s cannot be written; new saves go to %s", files.Directory().c_str(), files.SavesFolder().c_str());
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int PlayGuarded(const char* program, const std::function<int()>& play) {
  try {
    return play();
  } catch (const std::bad_alloc&) {
  }
  // Reached only after the catch, so the objects local to `play` are already destroyed.
  Emit(MessageKind::kReported, "out of memory");
  // Written without allocating: there may be nothing left to allocate.
  constexpr char kText[] = ": out of memory\n";
  WriteToStandardError(program, kText);
  return kExitOutOfMemory;
}

}  // namespace zub
