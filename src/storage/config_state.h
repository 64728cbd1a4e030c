#pragma once
// The one settings file that scripts have open, held in memory until it is
// closed.
#include <memory>

#include "storage/settings_file.h"

namespace zub {

struct ConfigState {
  std::unique_ptr<SettingsFile> file;

  // Writes the open file (if any) and forgets it.
  void Close() {
    if (!file) return;
    file->Close();
    file.reset();
  }
};

}  // namespace zub
