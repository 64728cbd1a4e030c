/*
 * Runs the game without a display, with the count of shown frames as its timeline. Present
 * advances the count, and PollEvent uses it to decide which scripted event is due and when to
 * report a close.
 */
#include "backends/headless/headless_shell.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace zub {

HeadlessShell::HeadlessShell(Options options)
    : options_(std::move(options)), queue_(std::move(options_.events)) {
  if (options_.realTime)
    clock_ = std::make_unique<RealClock>();
  else
    clock_ = std::make_unique<VirtualClock>();
}

bool HeadlessShell::CreateWindow(const std::string&, int32_t, int32_t, int) { return true; }

bool HeadlessShell::PollEvent(ShellEvent& event) {
  // The frame limit and a requested close come before scripted events, so events still queued are
  // dropped.
  if (shown_ >= options_.frames || closeRequested_) {
    event = ShellEvent{};  // close
    return true;
  }
  if (queue_.Done()) {
    if (queue_.Active()) return false;
    event = ShellEvent{};  // inactive with nothing left to wake it: close
    return true;
  }
  // Taking the flag clears it, so one wait brings forward the next event only. The huge frame
  // number makes that event due whatever its frame.
  const bool waited = std::exchange(waited_, false);
  return queue_.Next(waited ? UINT32_MAX - 1 : shown_, event);
}

void HeadlessShell::Present(const Surface& backBuffer) {
  ++shown_;
  if (options_.keepLastFrame) {
    if (!last_ || last_->Width() != backBuffer.Width() || last_->Height() != backBuffer.Height())
      last_ = Surface::Create(backBuffer.Width(), backBuffer.Height());
    if (last_)
      std::copy(backBuffer.Pixels(),
                backBuffer.Pixels() + static_cast<size_t>(backBuffer.Stride()) * backBuffer.Height(), last_->Pixels());
  }
  if (options_.onPresent) options_.onPresent(backBuffer, shown_);
}

void HeadlessShell::FatalError(const std::string& text, const std::string& title) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

}  // namespace zub
