#pragma once
// A shell without a window: events come from a script of timed events, the
// clock is virtual unless real time is asked for, and the last shown frame
// is kept for a screenshot when asked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/session_file.h"
#include "session/timed_events.h"
#include "shell/shell.h"

namespace zub {

class HeadlessShell : public Shell {
 public:
  struct Options {
    int32_t width = 240;
    int32_t height = 320;
    uint32_t frames = 300;  // the window closes after this frame is shown
    bool realTime = false;
    std::vector<TimedEvent> events;
    // Called with every shown frame and its number (from 1).
    std::function<void(const Surface&, uint32_t)> onPresent;
    // Whether LastFrame holds a copy of each frame shown (a copy a frame).
    bool keepLastFrame = true;
  };

  explicit HeadlessShell(Options options);

  bool CreateWindow(const std::string& title, int32_t width, int32_t height, int orientation) override;
  void DestroyWindow() override {}
  bool PollEvent(ShellEvent& event) override;
  void Present(const Surface& backBuffer) override;
  void FatalError(const std::string& text, const std::string& title) override;
  int32_t NaturalWidth() const override { return options_.width; }
  int32_t NaturalHeight() const override { return options_.height; }
  Clock& GetClock() override { return *clock_; }
  // No frame runs while the game waits (frame by frame): the time goes by,
  // and the next event comes at once, as while the game is inactive.
  void WaitWhileInactive(uint32_t ms) override {
    clock_->SleepMs(ms);
    waited_ = true;
  }

  uint32_t FramesShown() const { return shown_; }
  void ResumeAt(uint32_t framesShown) override {
    shown_ = framesShown;
    queue_.SkipThrough(framesShown);
  }
  // Closes the window at the next poll.
  void RequestClose() { closeRequested_ = true; }
  // The last shown frame, or null before the first or without keepLastFrame.
  const Surface* LastFrame() const { return last_.get(); }

 private:
  Options options_;
  std::unique_ptr<Clock> clock_;
  TimedEventQueue queue_;
  uint32_t shown_ = 0;
  bool closeRequested_ = false;
  bool waited_ = false;
  std::unique_ptr<Surface> last_;
};

}  // namespace zub
