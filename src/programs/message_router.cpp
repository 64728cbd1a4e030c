/*
 * Sends each log message and notice on to the log file, the line callback, the terminal and the
 * overlay, as the options ask. After Install, messages arrive in System, Host or Notice, and
 * level-0 host texts also pass an ErrorDedup, so the terminal shows a distinct text once and its
 * repeats as a count. Counts that are due come out as further messages arrive, the rest in Finish
 * or NewRun. The installed sinks hold the router's address, so Uninstall must run before it is
 * destroyed.
 */
#include "programs/message_router.h"

#include "platform/clock.h"
#include "shell/overlay.h"

namespace zub {

bool ErrorDedup::Add(const std::string& text, uint64_t nowMs) {
  // The first text starts the interval, so the first summary waits a full interval from there and
  // not from time zero.
  if (total_ == 0) lastSummary_ = nowMs;
  ++total_;
  Seen& seen = seen_[text];
  // A new map entry starts at zero, so the first sight makes the count 1 and adds the text to
  // order_. That list keeps the summaries in order of first appearance, where the map would sort
  // them.
  if (++seen.count > 1) return false;
  order_.push_back(text);
  return true;
}

std::vector<std::string> ErrorDedup::Pending() {
  std::vector<std::string> lines;
  for (const std::string& text : order_) {
    Seen& seen = seen_[text];
    // The first printing is no repeat: a text seen 5 times with 1 repeat already reported gives 5
    // - 1 - 1 = 3. Adding that to reported keeps the next summary from telling it again.
    const uint64_t repeats = seen.count - 1 - seen.reported;
    if (repeats == 0) continue;
    lines.push_back("repeated " + std::to_string(repeats) + " more time" + (repeats == 1 ? "" : "s") + ": " + text);
    seen.reported += repeats;
  }
  return lines;
}

std::vector<std::string> ErrorDedup::Summary(uint64_t nowMs) {
  if (total_ == 0 || nowMs - lastSummary_ < summaryEveryMs_) return {};
  lastSummary_ = nowMs;
  return Pending();
}

std::vector<std::string> ErrorDedup::Final() { return Pending(); }

MessageRouter::MessageRouter(MessageOptions options, FILE* terminal)
    : options_(std::move(options)), terminal_(terminal) {}

MessageRouter::~MessageRouter() {
  // With "-" the file is the terminal's stream, which the router did not open and must not close.
  if (ownFile_ && file_) std::fclose(file_);
}

bool MessageRouter::Open(std::string* error) {
  if (options_.logFile.empty()) return true;
  if (options_.logFile == "-") {
    file_ = terminal_;
    return true;
  }
  file_ = std::fopen(options_.logFile.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write " + options_.logFile;
    return false;
  }
  ownFile_ = true;
  return true;
}

void MessageRouter::Install() {
  SetLogSink({[this](const std::string& text) { System(text, false); },
              [this](int level, const std::string& text) { Host(level, text); },
              [this](const std::string& text) { System(text, true); },
              [this](int level, const std::string& text, const std::string& cause) { Host(level, text, cause); }});
  SetNoticeSink([this](const std::string& text, bool logged) { Notice(text, logged); });
}

void MessageRouter::Uninstall() {
  SetLogSink({});
  SetNoticeSink({});
}

void MessageRouter::SetOverlay(Overlay* overlay, std::function<std::vector<std::string>()> traceback) {
  overlay_ = overlay;
  traceback_ = std::move(traceback);
}

void MessageRouter::Terminal(const std::string& line) {
  std::fprintf(terminal_, "%s\n", line.c_str());
  std::fflush(terminal_);
}

// The log file is flushed at every line, so a run that is killed or crashes
// loses none. The terminal shows both logs only with --verbose; --log - has
// them already.
void MessageRouter::LogLine(const std::string& line) {
  if (file_) {
    std::fprintf(file_, "%s\n", line.c_str());
    std::fflush(file_);
  }
  if (options_.logLine) options_.logLine(line);
}

void MessageRouter::System(const std::string& text, bool scriptOutput) {
  if (file_ || options_.logLine) LogLine("SYS " + EscapeLogText(text));
  Verbose(text, scriptOutput);
  if (overlay_) overlay_->AddSystemLine(text, scriptOutput);
}

// A cause is the person's: the logs keep the text alone.
void MessageRouter::Host(int level, const std::string& text, const std::string& cause) {
  const std::string withCause = cause.empty() ? std::string() : ": " + cause;
  if (file_ || options_.logLine) LogLine("HOST " + std::to_string(level) + " " + EscapeLogText(text));
  Verbose("[host " + std::to_string(level) + "] " + text + withCause);
  if (overlay_) overlay_->AddHostLine(level, text, cause);
  if (level != 0) return;
  // The terminal names the place as editors and terminals read it, and
  // prints the traceback once for each distinct error.
  const std::string shown = ScreenText(text, options_.scriptPlace) + withCause;
  const bool fresh = dedup_.Add(shown, MonotonicMs());
  // Fetched for repeated errors too, since the overlay is told of each one; the terminal prints it
  // for fresh ones.
  const std::vector<std::string> traceback = traceback_ ? traceback_() : std::vector<std::string>();
  if (overlay_) overlay_->ReportError(text + withCause, traceback);
  // With verbose the text was printed above, and a log file that is the terminal already shows it
  // as a HOST line.
  if (fresh && options_.terminalErrors && !options_.verbose && file_ != terminal_) {
    Terminal(shown);
    if (!traceback.empty()) Terminal("stack traceback:");
    for (const std::string& line : traceback) Terminal("\t" + ScreenText(line, options_.scriptPlace));
  }
  Tick();
}

// A notice is also a toast in the window.
void MessageRouter::Notice(const std::string& text, bool logged) {
  if (overlay_) overlay_->Toast(text);
  if (logged && (options_.verbose || file_ == terminal_)) return;  // printed as a log line already
  Terminal(options_.program + ": " + text);
}

void MessageRouter::Tick() {
  if (!options_.terminalErrors || options_.verbose || file_ == terminal_) return;
  for (const std::string& line : dedup_.Summary(MonotonicMs())) Terminal(options_.program + ": " + line);
}

void MessageRouter::Verbose(const std::string& line, bool scriptOutput) {
  if (!options_.verbose) return;
  if (options_.repeatsOnce && !scriptOutput) {
    const bool fresh = verboseRepeats_.Add(line, MonotonicMs());
    // Runs before the early return, so a line that only repeats can still bring out counts that
    // are due.
    VerboseRepeats(false);
    if (!fresh) return;
  }
  Terminal(line);
}

void MessageRouter::VerboseRepeats(bool all) {
  const std::vector<std::string> lines = all ? verboseRepeats_.Final() : verboseRepeats_.Summary(MonotonicMs());
  for (const std::string& line : lines) Terminal(options_.program + ": " + line);
}

void MessageRouter::NewRun() {
  // Must come before the Forget calls, which drop the counts it prints.
  Finish();
  dedup_.Forget();
  verboseRepeats_.Forget();
}

void MessageRouter::Finish() {
  if (file_) std::fflush(file_);
  if (options_.verbose && options_.repeatsOnce) VerboseRepeats(true);
  if (!options_.terminalErrors || options_.verbose || file_ == terminal_) return;
  for (const std::string& line : dedup_.Final()) Terminal(options_.program + ": " + line);
}

}  // namespace zub
