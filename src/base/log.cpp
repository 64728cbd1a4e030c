/*
 * Formats each message and hands it to the installed sinks. The Emit overloads gather their
 * arguments and pass them to Deliver, which looks up the kind's Route, makes the text and calls
 * the system, notice and host sinks in that order. The sinks are statics shared by the whole
 * program. Each step that allocates or calls a sink on this path has its own guard, so a failure
 * costs one message and the others still go out.
 */
#include "base/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace zub {
namespace {

// A static inside a function is made at first use, so a message sent while another file's globals
// are being constructed finds an empty sink, not one that does not exist yet.
LogSink& Sink() {
  static LogSink sink;
  return sink;
}

NoticeSink& Notices() {
  static NoticeSink sink;
  return sink;
}

// A sink that fails (or memory that runs out) loses the message, not the game.
void EmitSystem(const std::string& text) noexcept {
  try {
    if (Sink().system) Sink().system(text);
  } catch (...) {
  }
}

// A cause that is an empty string counts as none, and the plain host sink takes the text.
void EmitHost(int level, const std::string& text, const std::string* cause = nullptr) noexcept {
  try {
    if (cause && !cause->empty() && Sink().explained)
      Sink().explained(level, text, *cause);
    else if (Sink().host)
      Sink().host(level, text);
  } catch (...) {
  }
}

void EmitNotice(const std::string& text, bool logged) noexcept {
  try {
    if (Notices()) Notices()(text, logged);
  } catch (...) {
  }
}

// The formatted text; nothing when memory ran out making it.
std::optional<std::string> Formatted(const char* format, va_list args) noexcept {
  try {
    return FormatTextV(format, args);
  } catch (...) {
    return std::nullopt;
  }
}

// Where each kind of message goes.
struct Route {
  bool system;       // the system log takes the text
  int level;         // the host log's level; -1: the host log takes nothing
  const char* mark;  // the host log text's prefix
  bool notice;       // the text is also the player's notice
};

constexpr Route RouteOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::kLogged: return {true, -1, "", false};
    case MessageKind::kReported: return {true, 0, "ERR||", false};
    case MessageKind::kReportedSingleBar: return {true, 0, "ERR|", false};
    case MessageKind::kAnnounced: return {true, 3, "INF||", false};
    case MessageKind::kProgress: return {true, 2, "INF||", false};
    case MessageKind::kNotice: return {false, -1, "", true};
    case MessageKind::kLoggedNotice: return {true, -1, "", true};
  }
  // Reached only by a value outside the enumeration, which then goes nowhere.
  return {false, -1, "", false};
}

// Joining the mark and the text allocates before EmitHost's own guard is entered; uncaught, that
// exception would end the program at this function's noexcept.
void EmitHostMarked(const Route& route, const std::string& text, const std::string* cause) noexcept {
  try {
    EmitHost(route.level, route.mark + text, cause);
  } catch (...) {
  }
}

// The system log first, then the notice or the host log. Where both logs
// say the same text it is formatted once (and, when that fails, lost to both).
void Deliver(MessageKind kind, const char* system, const char* host, va_list args,
             const std::string* cause = nullptr) noexcept {
  const Route route = RouteOf(kind);
  // kNotice keeps out of the system log but still needs its text made here.
  const bool toSystem = system && (route.system || route.notice);
  const char* hostFormat = route.level < 0 ? nullptr : host ? host : system;
  std::optional<std::string> systemText;
  if (toSystem) {
    // Formatting uses up a va_list, so the system text works on a copy and leaves args whole for a
    // host format of its own.
    va_list copy;
    va_copy(copy, args);
    systemText = Formatted(system, copy);
    va_end(copy);
    if (systemText && route.system) EmitSystem(*systemText);
    if (systemText && route.notice) EmitNotice(*systemText, route.system);
  }
  if (!hostFormat) return;
  // The pointers are compared, not the characters: they are equal when the host log borrowed the
  // system's format. With kReported, a text "a: b" goes to the system log as it is and to the host
  // log as "ERR||a: b".
  if (toSystem && hostFormat == system) {
    if (systemText) EmitHostMarked(route, *systemText, cause);
  } else if (const auto hostText = Formatted(hostFormat, args)) {
    EmitHostMarked(route, *hostText, cause);
  }
}

}  // namespace

void Emit(MessageKind kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(kind, format, nullptr, args);
  va_end(args);
}

void Emit(MessageKind kind, const Because& cause, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(kind, format, nullptr, args, &cause.text);
  va_end(args);
}

void log_internal::EmitTexts(MessageKind kind, const char* system, const char* host, ...) {
  va_list args;
  va_start(args, host);
  Deliver(kind, system, host, args);
  va_end(args);
}

// Escaping the backslash as well keeps a line break apart from a backslash and an n that stood in
// the text.
std::string EscapeLogText(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (char c : text) {
    if (c == '\\')
      line += "\\\\";
    else if (c == '\n')
      line += "\\n";
    else
      line += c;
  }
  return line;
}

void SetLogSink(LogSink sink) { Sink() = std::move(sink); }

void SetNoticeSink(NoticeSink sink) { Notices() = std::move(sink); }

std::string FormatTextV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // With no buffer this call only measures. The length leaves out the closing zero: for 5
  // characters the buffer takes 6 bytes and the string 5. A format error gives a negative length
  // and so an empty text.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  return text;
}

void ScriptOutput(const std::string& text) {
  try {
    if (Sink().script)
      Sink().script(text);
    else
      EmitSystem(text);
  } catch (...) {
  }
}

std::string FileErrorText(int error) {
  if (error == EXDEV) return "the name leads outside the game directory";
  return std::strerror(error);
}

// The error's string is made before Emit is entered, so running out of memory there is caught
// here.
void ReportedFileError(const std::string& path, int error) {
  try {
    Emit(MessageKind::kReported, "%s: %s", path.c_str(), FileErrorText(error).c_str());
  } catch (...) {
  }
}

}  // namespace zub
