#pragma once
// Reloads a game's folder a short moment after a file of it is saved.
// Editors save in bursts (a temporary file, a rename, a change of mode, a
// backup), so the reload waits until the folder has been quiet for a while,
// and a burst reloads once.
#include <cstdint>
#include <memory>

#include "platform/directory_watch.h"

namespace zub {

class SaveReload {
 public:
  static constexpr uint32_t kQuietMs = 250;

  explicit SaveReload(std::unique_ptr<DirectoryWatch> watch, uint32_t quietMs = kQuietMs)
      : watch_(std::move(watch)), quietMs_(quietMs) {}

  // True once for each burst of changes, the first time it is asked at
  // least `quietMs` after the burst's last change was seen.
  bool Due(uint32_t nowMs);

 private:
  std::unique_ptr<DirectoryWatch> watch_;
  uint32_t quietMs_;
  bool pending_ = false;
  uint32_t lastChangeMs_ = 0;
};

}  // namespace zub
