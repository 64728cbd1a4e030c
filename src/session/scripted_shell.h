#pragma once
// The desktop shell with a session laid over it: input from an events file
// (the user's own input is ignored until the file's last event, except that
// closing the window still closes it) and every shown frame written out as
// the headless runner's --dump-frames does.
#include <memory>
#include <string>
#include <vector>

#include "session/frame_dump.h"
#include "session/timed_events.h"
#include "shell/shell.h"

namespace zub {

class ScriptedShell : public Shell {
 public:
  // `inner` stays owned by the caller. An empty `dumpDirectory` writes no frames.
  ScriptedShell(Shell& inner, std::vector<TimedEvent> events, std::string dumpDirectory);

  bool CreateWindow(const std::string& title, int32_t width, int32_t height, int orientation) override {
    return inner_.CreateWindow(title, width, height, orientation);
  }
  void DestroyWindow() override { inner_.DestroyWindow(); }
  bool PollEvent(ShellEvent& event) override;
  void Present(const Surface& backBuffer) override;
  void FatalError(const std::string& text, const std::string& title) override { inner_.FatalError(text, title); }
  int32_t NaturalWidth() const override { return inner_.NaturalWidth(); }
  int32_t NaturalHeight() const override { return inner_.NaturalHeight(); }
  Clock& GetClock() override { return inner_.GetClock(); }
  void SetWindowPreferences(const WindowPreferences& preferences) override {
    inner_.SetWindowPreferences(preferences);
  }
  WindowPreferences GetWindowPreferences() const override { return inner_.GetWindowPreferences(); }
  void SetOverlay(Overlay* overlay) override { inner_.SetOverlay(overlay); }
  void SetGameFiles(GameFiles* files) override { inner_.SetGameFiles(files); }
  bool StopRequestedWhileBusy() override { return inner_.StopRequestedWhileBusy(); }
  void WaitWhileInactive(uint32_t ms) override { inner_.WaitWhileInactive(ms); }
  PauseMenu* Menu() override { return inner_.Menu(); }
  void ShowAgain() override { inner_.ShowAgain(); }

  // Waits until every frame is written; false when one could not be.
  bool FinishDump() { return !dumper_ || dumper_->Finish(); }

 private:
  Shell& inner_;
  TimedEventQueue script_;
  std::unique_ptr<FrameDumper> dumper_;
  uint32_t shown_ = 0;
};

}  // namespace zub
