#include "base/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace zub {
namespace {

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

void EmitHost(int level, const std::string& text) noexcept {
  try {
    if (Sink().host) Sink().host(level, text);
  } catch (...) {
  }
}

void EmitNotice(const std::string& text, bool logged) noexcept {
  try {
    if (Notices()) Notices()(text, logged);
  } catch (...) {
  }
}

// The same text to the system log and, with its prefix, to the host log.
void EmitBoth(int level, const char* prefix, const std::string& text) noexcept {
  EmitSystem(text);
  try {
    EmitHost(level, prefix + text);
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

}  // namespace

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

void SystemLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (const auto text = Formatted(format, args)) EmitSystem(*text);
  va_end(args);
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

void HostLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (const auto text = Formatted(format, args)) EmitHost(level, *text);
  va_end(args);
}

void Logged(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (const auto text = Formatted(format, args)) EmitSystem(*text);
  va_end(args);
}

void Reported(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (const auto text = Formatted(format, args)) EmitBoth(0, "ERR||", *text);
  va_end(args);
}

void ReportedSingleBar(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (const auto text = Formatted(format, args)) EmitBoth(0, "ERR|", *text);
  va_end(args);
}

void Announced(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (const auto text = Formatted(format, args)) EmitBoth(3, "INF||", *text);
  va_end(args);
}

void Notice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const auto text = Formatted(format, args);
  va_end(args);
  if (text) EmitNotice(*text, false);
}

void LoggedNotice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const auto text = Formatted(format, args);
  va_end(args);
  if (!text) return;
  EmitSystem(*text);
  EmitNotice(*text, true);
}

std::string FileErrorText(int error) {
  if (error == EXDEV) return "the name leads outside the game directory";
  return std::strerror(error);
}

void ReportedFileError(const std::string& path, int error) {
  try {
    Reported("%s: %s", path.c_str(), FileErrorText(error).c_str());
  } catch (...) {
  }
}

}  // namespace zub
