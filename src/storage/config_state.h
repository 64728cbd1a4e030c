#pragma once
// The one settings file that scripts have open, held in memory until it is
// closed.
#include <memory>

#include "storage/settings_file.h"

namespace zub {

struct ConfigState {
  std::unique_ptr<SettingsFile> file;

  // Writes the open file (if any) and forgets it; false when it was not written.
  bool Close() {
    if (!file) return true;
    const bool written = file->Close();
    file.reset();
    return written;
  }
};

}  // namespace zub
