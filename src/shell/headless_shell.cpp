/*
 * Runs a game without a window from a scripted event list and ends the run by itself. ParseEvents
 * turns the text into timed events; PollEvent releases each one when the count of presented frames
 * reaches its turn, and Present moves that count on. The loop thus has to present frames for later
 * events to arrive, except while the shell is inactive.
 */
#include "shell/headless_shell.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace zub {
namespace {

struct EventName {
  ShellEvent::Kind kind;
  int argc;
};

const std::map<std::string, EventName>& EventNames() {
  static const std::map<std::string, EventName> names = {
      {"key_down", {ShellEvent::kKeyDown, 1}},     {"key_up", {ShellEvent::kKeyUp, 1}},
      {"pen_down", {ShellEvent::kPenDown, 2}},     {"pen_move", {ShellEvent::kPenMove, 2}},
      {"pen_up", {ShellEvent::kPenUp, 2}},         {"focus_lost", {ShellEvent::kDeactivate, 0}},
      {"focus_gained", {ShellEvent::kActivate, 0}}, {"close", {ShellEvent::kClose, 0}}};
  return names;
}

}  // namespace

std::optional<std::vector<TimedEvent>> ParseEvents(const std::string& text, std::string* error) {
  std::vector<TimedEvent> events;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before blank and # lines are skipped, so an error names the line's place in the
    // whole text.
    ++number;
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    TimedEvent timed;
    std::string name;
    long long frame = 0;
    try {
      size_t used = 0;
      frame = std::stoll(first, &used);
      // stoll stops at the first character that is no digit, so "12x" would pass as 12 without
      // this check; text with no number at all, or one out of range, throws instead.
      if (used != first.size()) return fail("bad frame number \"" + first + "\"");
    } catch (...) {
      return fail("bad frame number \"" + first + "\"");
    }
    if (frame < 1 || frame > UINT32_MAX) return fail("frame numbers start at 1");
    if (!(words >> name)) return fail("event name missing");
    const auto found = EventNames().find(name);
    if (found == EventNames().end()) return fail("unknown event \"" + name + "\"");
    long long args[2] = {0, 0};
    for (int i = 0; i < found->second.argc; ++i)
      if (!(words >> args[i])) return fail("\"" + name + "\" needs " + std::to_string(found->second.argc) + " numbers");
    std::string extra;
    if (words >> extra) return fail("unexpected \"" + extra + "\"");
    timed.frame = static_cast<uint32_t>(frame);
    timed.event.kind = found->second.kind;
    if (found->second.argc == 1) timed.event.code = static_cast<int32_t>(args[0]);
    if (found->second.argc == 2) {
      timed.event.x = static_cast<int32_t>(args[0]);
      timed.event.y = static_cast<int32_t>(args[1]);
    }
    events.push_back(timed);
  }
  return events;
}

HeadlessShell::HeadlessShell(Options options) : options_(std::move(options)) {
  // Reads options_, since the parameter has been moved from.
  if (options_.realTime)
    clock_ = std::make_unique<RealClock>();
  else
    clock_ = std::make_unique<VirtualClock>();
}

bool HeadlessShell::CreateWindow(const std::string&, int32_t, int32_t, int) { return true; }

bool HeadlessShell::PollEvent(ShellEvent& event) {
  // Tested before the event list, so the frame limit wins over events still waiting, and each
  // further poll closes again.
  if (shown_ >= options_.frames) {
    event = ShellEvent{};  // close
    return true;
  }
  if (next_ >= options_.events.size()) {
    if (active_) return false;
    event = ShellEvent{};  // inactive with nothing left to wake it: close
    return true;
  }
  // Events go out in list order: while active, one for a late frame holds back those listed after
  // it, whatever their frames. An event for frame 3 is released once 2 frames are shown, before
  // the third runs.
  const TimedEvent& timed = options_.events[next_];
  // While inactive no frames run, so the next event comes at the next poll.
  if (active_ && timed.frame > shown_ + 1) return false;
  ++next_;
  event = timed.event;
  switch (event.kind) {
    case ShellEvent::kKeyDown:
      // insert reports false for a code already held, so a second key_down without a key_up
      // between them is marked as a repeat.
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
      break;
    default:
      break;
  }
  return true;
}

void HeadlessShell::Present(const Surface& backBuffer) {
  // Raised first, so onPresent gets 1 for the first frame, the numbering the event lines use.
  ++shown_;
  if (!last_ || last_->Width() != backBuffer.Width() || last_->Height() != backBuffer.Height())
    last_ = Surface::Create(backBuffer.Width(), backBuffer.Height());
  if (last_)
    std::copy(backBuffer.Pixels(), backBuffer.Pixels() + static_cast<size_t>(backBuffer.Stride()) * backBuffer.Height(),
              last_->Pixels());
  if (options_.onPresent) options_.onPresent(backBuffer, shown_);
}

void HeadlessShell::FatalError(const std::string& text, const std::string& title) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

}  // namespace zub
