#pragma once
// The exit statuses of the desktop player and the headless runner (the web
// page is told them too). When several apply, the lowest
// non-zero one wins, except kStrictErrors, which counts only when nothing
// else applies.
namespace zub {

enum ExitStatus : int {
  kExitFinished = 0,      // the game quit, the window was closed, or the frames were shown
  kExitNoGame = 1,        // no playable game, or the player itself failed
  kExitUsage = 2,         // bad usage
  kExitStrictErrors = 3,  // --strict and at least one level-0 error was logged
  kExitWatchdog = 4,      // the watchdog stopped a script
  kExitMismatch = 5,      // frames or log differ from the expected ones
  kExitOutOfMemory = 6,   // memory ran out outside the scripts
};

// The status of a run to which several of the above apply.
constexpr int CombineExitStatus(int a, int b) {
  if (a == kExitFinished) return b;
  if (b == kExitFinished) return a;
  if (a == kExitStrictErrors) return b;
  if (b == kExitStrictErrors) return a;
  return a < b ? a : b;
}

}  // namespace zub
