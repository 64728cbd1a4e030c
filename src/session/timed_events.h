#pragma once
// Hands out the events of an events file at their frames: an event for frame
// F comes after frame F-1 has been shown and before frame F runs. While the
// game is inactive no frames run, so the next event comes at once.
#include <cstdint>
#include <set>
#include <vector>

#include "session/session_file.h"

namespace zub {

class TimedEventQueue {
 public:
  explicit TimedEventQueue(std::vector<TimedEvent> events) : events_(std::move(events)) {}

  // The next event due after `shown` frames, if one is.
  bool Next(uint32_t shown, ShellEvent& event);
  bool Done() const { return next_ >= events_.size(); }
  // Takes, and drops, every event for frames up to `frame`: a game loaded
  // from a state of that frame had them already.
  void SkipThrough(uint32_t frame);
  // Whether the events handed out so far leave the game active.
  bool Active() const { return active_; }

 private:
  std::vector<TimedEvent> events_;
  size_t next_ = 0;
  bool active_ = true;
  // A key_down for a key that is down already is an auto-repeat. Losing the
  // focus lets go of every key, as the desktop's keyboard does.
  std::set<int32_t> keysDown_;
};

}  // namespace zub
