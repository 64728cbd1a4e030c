#pragma once
// The events file of the headless runner, which is also the format of a
// recorded session. One line each, "FRAME NAME ARGS":
//   key_down CODE, key_up CODE, pen_down X Y, pen_move X Y, pen_up X Y,
//   focus_lost, focus_gained, close, reload   - input, handled before FRAME runs
//   clock MS, fps N, date TEXT, memory INDEX N - what the scripts received
//                                                from the machine during FRAME
//   0 files N, then N lines 0 file NAME BASE64 - the game's writable files as
//                                                they were when recording began
// Blank lines and lines starting with '#' are ignored. TEXT and NAME are
// escaped so that they stay on one line (see EscapeField).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace zub {

struct TimedEvent {
  uint32_t frame = 0;
  ShellEvent event;
};

enum class ValueKind { kClock, kFps, kDate, kMemory };

struct RecordedValue {
  uint32_t frame = 0;
  ValueKind kind = ValueKind::kClock;
  int32_t index = 0;    // kMemory: the index asked for
  uint32_t number = 0;  // kClock, kFps, kMemory
  std::string text;     // kDate
};

struct SnapshotFile {
  std::string name;  // relative to the game directory
  std::vector<uint8_t> bytes;
};

struct SessionScript {
  std::vector<TimedEvent> events;
  std::vector<RecordedValue> values;
  // A recording holds the game's files (perhaps none); a hand-written events
  // file holds no snapshot at all.
  bool hasSnapshot = false;
  std::vector<SnapshotFile> files;
  uint32_t lastFrame = 0;  // the highest frame any line names
};

// On a bad line, returns nothing and says why ("line N: ...").
std::optional<SessionScript> ParseSession(const std::string& text, std::string* error);
// The input events of a file, for callers that need nothing else.
std::optional<std::vector<TimedEvent>> ParseEvents(const std::string& text, std::string* error);

// The lines of a recording, each ending in '\n'.
std::string EventLine(uint32_t frame, const ShellEvent& event);
std::string ValueLine(const RecordedValue& value);
std::string SnapshotLines(const std::vector<SnapshotFile>& files);

// A text on one line that reads back the same: '\\' and bytes below 0x20 or
// 0x7F are written as \\, \n, \r, \t or \xHH, and so is a space at either
// end. With `spaces`, every space is \x20 too (for a field among others).
std::string EscapeField(const std::string& text, bool spaces = false);
std::optional<std::string> UnescapeField(const std::string& text);

std::string Base64Encode(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text);

}  // namespace zub
