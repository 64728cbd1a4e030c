#pragma once
// Notices a script step (the main chunk, onmainloop, a callback, onquit, and
// what they include) that runs too long by the monotonic wall clock: the
// player's virtual clock stands still inside a stuck script. A monitor
// thread watches the step's age and, once it passes the limit, sets an
// instruction-count hook (lua_sethook may be called asynchronously, as from
// a signal handler), so a step within the limit runs with no hook at all.
// (Built without threads, for the browser, the hook is set at every step's
// start and checks the age itself.)
// The hook asks what to do, and when told to stop it raises a Lua error,
// again at every hook call until the step returns, since the script's own
// pcall may catch one.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "script/lua_api.h"

namespace zub {

struct WatchdogOptions {
  uint32_t limitMs = 0;  // 0: no watchdog
  // Called while an overdue step runs, with the script's position
  // ("main.zub:12") and the step's age; true stops the step.
  std::function<bool(const std::string& position, uint64_t elapsedMs)> overdue;
  // The text of the error that stops the step.
  std::string stopMessage = "the game was stopped: it did not respond";
};

class Watchdog {
 public:
  // The hook's instruction count once a step is overdue.
  static constexpr int kCheckEvery = 1000;
  // How often, in milliseconds, an overdue step calls `overdue`.
  static constexpr uint64_t kOverdueEveryMs = 20;

  Watchdog(lua_State* L, WatchdogOptions options);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Brackets one step; steps do not nest.
  void BeginStep();
  void EndStep();

  bool Stopped() const { return stopped_; }
  // Where the script was when it was stopped ("main.zub:12").
  const std::string& StoppedAt() const { return stoppedAt_; }

  // The hook it sets, which coroutines made while it is set copy.
  static lua_Hook HookFunction() { return &Hook; }

 private:
  static void Hook(lua_State* L, lua_Debug* ar);
  void Check(lua_State* L, lua_Debug* ar);
  // True when the overdue step is to be stopped now.
  bool Overdue(lua_State* L, lua_Debug* ar);
  void Monitor();

  lua_State* L_;
  WatchdogOptions options_;
  // Shared with the monitor thread.
  std::atomic<bool> inStep_{false};
  std::atomic<uint64_t> stepStart_{0};
  std::atomic<uint64_t> stepNumber_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread monitor_;
  // The script's thread only.
  bool stopping_ = false;  // raising at every hook call until the step returns
  bool stopped_ = false;
  uint64_t lastOverdueCall_ = 0;
  std::string stoppedAt_;
};

// The position of a stack frame as the overlay shows it: "main.zub:12".
std::string ScriptPosition(lua_Debug& ar);

}  // namespace zub
