#pragma once
// The two logs of the player. The system log takes a text; the host log takes
// a level (0 errors, 2 and 3 information) and a text. Where they go is decided
// by the program: the player writes to stderr, the headless runner to a file.
// Logging never throws: a message that cannot be made or written (memory ran
// out, the sink failed) is dropped.
#include <cstdarg>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace zub {

#define ZUB_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

struct LogSink {
  std::function<void(const std::string& text)> system;
  std::function<void(int level, const std::string& text)> host;
  // A script's own text for the system log (addconsole); `system` takes it
  // where this is empty.
  std::function<void(const std::string& text)> script = {};
  // A host-log message given a cause for the person (see Because); `host`
  // takes it without the cause where this is empty.
  std::function<void(int level, const std::string& text, const std::string& cause)> explained = {};
};

// The player's own messages for the person at the terminal (no sound device,
// screenshot saved, ...). `logged` tells that the same text also went to the
// system log.
using NoticeSink = std::function<void(const std::string& text, bool logged)>;

// A text on one line: a line break becomes \n and a backslash \\.
std::string EscapeLogText(const std::string& text);

// Replaces the sink; an empty sink discards everything.
void SetLogSink(LogSink sink);
void SetNoticeSink(NoticeSink sink);

std::string FormatText(const char* format, ...) ZUB_PRINTF(1, 2);
std::string FormatTextV(const char* format, va_list args);

// A script's text for the system log, told apart from the player's own.
void ScriptOutput(const std::string& text);

// What a message is: which logs take it, and how the host log marks it.
enum class MessageKind {
  kLogged,             // the system log only
  kReported,           // the system log, and the host log at level 0 with "ERR||"
  kReportedSingleBar,  // the same with "ERR|": the range checks of the loads,
                       // imageheight's and imagecolor's not-loaded texts
  kAnnounced,          // the system log, and the host log at level 3 with "INF||"
  kProgress,           // the same at level 2: the steps of loading the scripts
  kNotice,             // the player's notice for the person at the terminal,
                       // outside both logs
  kLoggedNotice,       // the system log, and the same text as the notice
};

// A message in its kind's logs, the same text in each.
void Emit(MessageKind kind, const char* format, ...) ZUB_PRINTF(2, 3);

// Why a failure happened, as the engine that failed said it ("hero.img in
// zub.dat is damaged"). Both logs take a message given one as its kind says,
// without it, byte for byte; where the person reads messages (the terminal,
// the error panel, the log console) it follows the text.
struct Because {
  explicit Because(std::string why) : text(std::move(why)) {}
  std::string text;
};
void Emit(MessageKind kind, const Because& cause, const char* format, ...) ZUB_PRINTF(3, 4);

// The texts of a message whose two logs say different things: formats over
// the same arguments. Without a system text only the host log speaks; without
// a host text it says the system log's. The kind adds the host log's mark.
struct MessageTexts {
  const char* system = nullptr;
  const char* host = nullptr;
};
namespace log_internal {
void EmitTexts(MessageKind kind, const char* system, const char* host, ...);
}
template <class... Args>
void Emit(MessageKind kind, MessageTexts texts, Args... args) {
  static_assert((std::is_scalar_v<Args> && ...), "the arguments of a format are numbers and pointers");
  log_internal::EmitTexts(kind, texts.system, texts.host, args...);
}

// The cause of a failed file operation, reported as a message of its own
// after the failure's own message: "<path>: <the system's error text>".
// EXDEV, which the confinement of script file names gives, reads "the name
// leads outside the game directory".
void ReportedFileError(const std::string& path, int error);
// The system's error text, and the one above for EXDEV.
std::string FileErrorText(int error);

}  // namespace zub
