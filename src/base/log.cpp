#include "base/log.h"

#include <cstdio>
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

void EmitSystem(const std::string& text) {
  if (Sink().system) Sink().system(text);
}

void EmitHost(int level, const std::string& text) {
  if (Sink().host) Sink().host(level, text);
}

// The same text to the system log and, with its prefix, to the host log.
void EmitBoth(int level, const char* prefix, const std::string& text) {
  EmitSystem(text);
  EmitHost(level, prefix + text);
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
  EmitSystem(FormatTextV(format, args));
  va_end(args);
}

void HostLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  EmitHost(level, FormatTextV(format, args));
  va_end(args);
}

void Logged(const char* format, ...) {
  va_list args;
  va_start(args, format);
  EmitSystem(FormatTextV(format, args));
  va_end(args);
}

void Reported(const char* format, ...) {
  va_list args;
  va_start(args, format);
  EmitBoth(0, "ERR||", FormatTextV(format, args));
  va_end(args);
}

void ReportedSingleBar(const char* format, ...) {
  va_list args;
  va_start(args, format);
  EmitBoth(0, "ERR|", FormatTextV(format, args));
  va_end(args);
}

void Announced(const char* format, ...) {
  va_list args;
  va_start(args, format);
  EmitBoth(3, "INF||", FormatTextV(format, args));
  va_end(args);
}

void Notice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatTextV(format, args);
  va_end(args);
  if (Notices()) Notices()(text, false);
}

void LoggedNotice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatTextV(format, args);
  va_end(args);
  EmitSystem(text);
  if (Notices()) Notices()(text, true);
}

}  // namespace zub
