/*
 * Each poll that sees a change restarts the wait; unsigned subtraction survives clock wrap.
 */
#include "shell/save_reload.h"

namespace zub {

bool SaveReload::Due(uint32_t nowMs) {
  if (watch_ && watch_->Changed()) {
    pending_ = true;
    lastChangeMs_ = nowMs;
  }
  if (!pending_ || nowMs - lastChangeMs_ < quietMs_) return false;
  pending_ = false;
  return true;
}

}  // namespace zub
