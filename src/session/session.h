#pragma once
// A play session as a recording: the input events the game received and the
// values its scripts read from the machine, frame by frame. A Session
// replays the values of a recording, records a new one, or both (a replay
// that is recorded again).
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "script/outside_world.h"
#include "session/session_file.h"
#include "shell/shell.h"

namespace zub {

class Session : public OutsideWorld {
 public:
  Session() = default;
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The values scripts receive from now on come from `values` where one is
  // recorded for the frame and the call: the k-th call of a kind in frame F
  // gets the k-th value recorded of that kind for F. Other calls get the
  // machine's value; the clock then runs on from the last value given.
  void Replay(const std::vector<RecordedValue>& values);

  // Writes a recording to `path`: a header, the files, then every event and
  // value as it comes. False, saying why, when the file cannot be made.
  bool Record(const std::string& path, const std::string& header, const std::vector<SnapshotFile>& files,
              std::string* why);
  // Flushes and closes the recording; false when a write failed (then and
  // at every later call).
  bool Finish();
  bool Recording() const { return out_ != nullptr; }

  // The frame loop's progress: the frame being made is FramesShown() + 1.
  void FrameShown();
  uint32_t FramesShown() const { return shown_; }
  // For a save state: what the replay carries from frame to frame, and back,
  // for a game loaded from a state of frame `framesShown` (the values for
  // frames up to it go: that game read them already).
  int64_t ClockOffset() const { return clockOffset_; }
  void ResumeAt(uint32_t framesShown, int64_t clockOffset);
  // An input event the game takes now, before the next frame runs.
  void EventTaken(const ShellEvent& event);

  // The values recorded for frames up to `throughFrame` but never asked
  // for: a replay that asks for fewer values than the recording holds has
  // gone another way (one cut short has not).
  size_t UnusedValues(uint32_t throughFrame = UINT32_MAX) const;

  uint32_t Clock(uint32_t live) override;
  uint32_t FramesPerSecond(uint32_t live) override;
  std::string Date(std::string live) override;
  uint32_t Memory(int32_t index, uint32_t live) override;

 private:
  // Which values a call takes its answer from: the frame, the kind and, for
  // the memory status, the index.
  using Key = std::tuple<uint32_t, ValueKind, int32_t>;
  std::optional<RecordedValue> Take(ValueKind kind, int32_t index);
  void Write(const std::string& line);
  void Note(RecordedValue value);

  std::map<Key, std::deque<RecordedValue>> replay_;
  int64_t clockOffset_ = 0;  // the last clock value given minus the machine's then
  FILE* out_ = nullptr;
  bool writeFailed_ = false;
  uint32_t shown_ = 0;
};

}  // namespace zub
