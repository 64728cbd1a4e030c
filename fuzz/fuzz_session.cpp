// Events files and recorded sessions from anyone: any text parses or is
// refused with a reason, and what parses writes back as lines that parse to
// the same lines again. Escaped fields read back as the text they escape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/session_file.h"

namespace {

std::string Lines(const zub::SessionScript& script) {
  std::string text = script.hasSnapshot ? zub::SnapshotLines(script.files) : "";
  for (const zub::TimedEvent& e : script.events) text += zub::EventLine(e.frame, e.event);
  for (const zub::RecordedValue& v : script.values) text += zub::ValueLine(v);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool spaces : {false, true}) {
    const auto back = zub::UnescapeField(zub::EscapeField(text, spaces));
    if (!back || *back != text) std::abort();
  }
  std::string error;
  const auto script = zub::ParseSession(text, &error);
  if (!script) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::string lines = Lines(*script);
  const auto again = zub::ParseSession(lines, &error);
  if (!again || Lines(*again) != lines) std::abort();
  return 0;
}
