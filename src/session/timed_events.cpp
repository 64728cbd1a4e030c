/*
 * Releases events in list order, keeping track of focus and held keys as it goes.
 */
#include "session/timed_events.h"

namespace zub {

bool TimedEventQueue::Next(uint32_t shown, ShellEvent& event) {
  if (Done()) return false;
  const TimedEvent& timed = events_[next_];
  // After 4 shown frames, events up to frame 5 are due.
  if (active_ && timed.frame > shown + 1) return false;
  ++next_;
  event = timed.event;
  switch (event.kind) {
    case ShellEvent::kKeyDown:
      event.repeat = !keysDown_.insert(event.code).second;
      break;
    case ShellEvent::kKeyUp:
      keysDown_.erase(event.code);
      break;
    case ShellEvent::kActivate:
      active_ = true;
      break;
    case ShellEvent::kDeactivate:
      active_ = false;
      keysDown_.clear();
      break;
    default:
      break;
  }
  return true;
}

// Goes through Next, so skipped events still update the held keys and focus.
void TimedEventQueue::SkipThrough(uint32_t frame) {
  ShellEvent event;
  while (!Done() && events_[next_].frame <= frame) Next(frame, event);
}

}  // namespace zub
