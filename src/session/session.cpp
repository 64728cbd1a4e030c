/*
 * Answers what the scripts ask of the machine (clock, frame rate, date, memory), from replayed
 * values where there are some, and writes the answers given to the recording if one is open. An
 * answer passes through Take, which looks under the frame being made, and then Note, which stamps
 * it with that frame. Both work from shown_ + 1, so FrameShown has to be called once per shown
 * frame.
 */
#include "session/session.h"

#include <cerrno>
#include <cstring>

namespace zub {

Session::~Session() { Finish(); }

// The index is part of the key only for memory; other kinds go under 0, the index their callers
// pass to Take.
void Session::Replay(const std::vector<RecordedValue>& values) {
  replay_.clear();
  for (const RecordedValue& value : values)
    replay_[{value.frame, value.kind, value.kind == ValueKind::kMemory ? value.index : 0}].push_back(value);
}

bool Session::Record(const std::string& path, const std::string& header, const std::vector<SnapshotFile>& files,
                     std::string* why) {
  Finish();
  out_ = std::fopen(path.c_str(), "wb");
  if (!out_) {
    if (why) *why = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // Cleared only once the new file is open: after a failed open, Finish still answers for the
  // recording before.
  writeFailed_ = false;
  Write(header);
  Write(SnapshotLines(files));
  std::fflush(out_);
  return true;
}

bool Session::Finish() {
  if (!out_) return !writeFailed_;
  // Closing writes out what is still buffered, so it can fail even when every fwrite succeeded.
  if (std::fclose(out_) != 0) writeFailed_ = true;
  out_ = nullptr;
  return !writeFailed_;
}

void Session::Write(const std::string& line) {
  if (out_ && std::fwrite(line.data(), 1, line.size(), out_) != line.size()) writeFailed_ = true;
}

void Session::FrameShown() {
  ++shown_;
  // A recording cut short by a crash still holds every frame shown.
  if (out_ && std::fflush(out_) != 0) writeFailed_ = true;
}

void Session::ResumeAt(uint32_t framesShown, int64_t clockOffset) {
  shown_ = framesShown;
  clockOffset_ = clockOffset;
  std::erase_if(replay_, [framesShown](const auto& entry) { return std::get<0>(entry.first) <= framesShown; });
}

void Session::EventTaken(const ShellEvent& event) { Write(EventLine(shown_ + 1, event)); }

size_t Session::UnusedValues(uint32_t throughFrame) const {
  size_t unused = 0;
  for (const auto& [key, values] : replay_)
    if (std::get<0>(key) <= throughFrame) unused += values.size();
  return unused;
}

std::optional<RecordedValue> Session::Take(ValueKind kind, int32_t index) {
  // A queue emptied by earlier calls stays in the map, so finding the key is not enough.
  const auto found = replay_.find({shown_ + 1, kind, index});
  if (found == replay_.end() || found->second.empty()) return std::nullopt;
  RecordedValue taken = std::move(found->second.front());
  found->second.pop_front();
  return taken;
}

void Session::Note(RecordedValue value) {
  if (!out_) return;
  value.frame = shown_ + 1;
  Write(ValueLine(value));
}

// A recorded 5000 at live 1200 sets the offset to 3800; if nothing is recorded at live 1210, the
// answer is 5010.
uint32_t Session::Clock(uint32_t live) {
  uint32_t value = static_cast<uint32_t>(live + clockOffset_);
  if (const auto recorded = Take(ValueKind::kClock, 0)) {
    value = recorded->number;
    clockOffset_ = static_cast<int64_t>(value) - live;
  }
  RecordedValue noted;
  noted.kind = ValueKind::kClock;
  noted.number = value;
  Note(noted);
  return value;
}

uint32_t Session::FramesPerSecond(uint32_t live) {
  const auto recorded = Take(ValueKind::kFps, 0);
  RecordedValue noted;
  noted.kind = ValueKind::kFps;
  noted.number = recorded ? recorded->number : live;
  Note(noted);
  return noted.number;
}

std::string Session::Date(std::string live) {
  const auto recorded = Take(ValueKind::kDate, 0);
  RecordedValue noted;
  noted.kind = ValueKind::kDate;
  noted.text = recorded ? recorded->text : std::move(live);
  Note(noted);
  return noted.text;
}

uint32_t Session::Memory(int32_t index, uint32_t live) {
  const auto recorded = Take(ValueKind::kMemory, index);
  RecordedValue noted;
  noted.kind = ValueKind::kMemory;
  noted.index = index;
  noted.number = recorded ? recorded->number : live;
  Note(noted);
  return noted.number;
}

}  // namespace zub
