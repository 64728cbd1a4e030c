#pragma once
// Where the two logs and the player's notices go in the programs: the
// terminal (quiet by default: level-0 errors once each, with a count of their
// repeats, and the notices), a --log file, the log console, the error
// overlay and, for the notices, the overlay's toasts.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"

namespace zub {

class Overlay;

// Level-0 texts for the terminal: each distinct text once, then how often it
// repeated, every so often and at the end.
class ErrorDedup {
 public:
  explicit ErrorDedup(uint32_t summaryEveryMs = 10000) : summaryEveryMs_(summaryEveryMs) {}
  // True when the text is new and is to be printed now.
  bool Add(const std::string& text, uint64_t nowMs);
  // "repeated N more times" lines for texts that repeated since the last
  // summary, once `summaryEveryMs` has passed since it.
  std::vector<std::string> Summary(uint64_t nowMs);
  // The same for everything not yet summed up.
  std::vector<std::string> Final();
  uint64_t Total() const { return total_; }
  // Every text is new again; the total stays.
  void Forget() {
    seen_.clear();
    order_.clear();
  }

 private:
  struct Seen {
    uint64_t count = 0;
    uint64_t reported = 0;  // repeats already summed up
  };
  std::vector<std::string> Pending();

  uint32_t summaryEveryMs_;
  uint64_t lastSummary_ = 0;
  uint64_t total_ = 0;
  std::map<std::string, Seen> seen_;
  std::vector<std::string> order_;
};

struct MessageOptions {
  std::string program = "zub";  // the prefix of the player's own lines
  bool verbose = false;         // both logs to the terminal, as they come
  // With verbose: each distinct line of the logs once, then how often it
  // repeated (every so often, at a new run and at the end), as level-0
  // errors are told without verbose; a script's own output still comes as
  // it is. For the browser's console, where an error of every frame would
  // bury everything else.
  bool repeatsOnce = false;
  bool terminalErrors = true;   // level-0 errors to the terminal
  std::string logFile;          // every message in the --log format; "-" is stderr
  // Also takes every message in the --log format (--expect-log).
  std::function<void(const std::string& line)> logLine;
  // Where a folder game's scripts lie ("DIR/"): the terminal names their
  // files there (DIR/main.zub:7:), as editors jump to; empty for an archive,
  // whose members it names (main.zub:7:).
  std::string scriptPlace;
};

class MessageRouter {
 public:
  explicit MessageRouter(MessageOptions options, FILE* terminal = stderr);
  ~MessageRouter();

  // Opens the log file; false (and why) when it cannot be written.
  bool Open(std::string* error);
  // Installs the router as the log and notice sinks; Uninstall removes it.
  void Install();
  static void Uninstall();
  // Feeds the console and the error overlay; `traceback` gives the Lua stack
  // of a level-0 error when there is one.
  void SetOverlay(Overlay* overlay, std::function<std::vector<std::string>()> traceback);
  // The Lua stack of a level-0 error, for the terminal where there is no overlay.
  void SetTraceback(std::function<std::vector<std::string>()> traceback) { traceback_ = std::move(traceback); }
  // Prints the remaining repeat counts; call once at the end.
  void Finish();
  // A reload: prints the old run's repeat counts, and the new run's errors
  // are new again.
  void NewRun();
  // Where the next game's scripts lie (MessageOptions::scriptPlace), for a
  // player that plays one game after another.
  void SetScriptPlace(std::string place) { options_.scriptPlace = std::move(place); }
  // Level-0 host messages so far.
  uint64_t ErrorCount() const { return dedup_.Total(); }

 private:
  void System(const std::string& text, bool scriptOutput);
  void Host(int level, const std::string& text, const std::string& cause = {});
  void Notice(const std::string& text, bool logged);
  void LogLine(const std::string& line);
  // Prints the repeat counts that are due.
  void Tick();
  void Terminal(const std::string& line);
  // A line of the logs for the terminal with verbose.
  void Verbose(const std::string& line, bool scriptOutput = false);
  // Prints the repeat counts of the verbose lines; all of them with `all`.
  void VerboseRepeats(bool all);

  MessageOptions options_;
  FILE* terminal_;
  FILE* file_ = nullptr;
  bool ownFile_ = false;
  ErrorDedup dedup_;
  ErrorDedup verboseRepeats_;  // with repeatsOnce
  Overlay* overlay_ = nullptr;
  std::function<std::vector<std::string>()> traceback_;
};

}  // namespace zub
