#include "session/scripted_shell.h"

#include "session/frame_dump.h"

namespace zub {

ScriptedShell::ScriptedShell(Shell& inner, std::vector<TimedEvent> events, std::string dumpDirectory)
    : inner_(inner), script_(std::move(events)) {
  if (!dumpDirectory.empty()) dumper_ = std::make_unique<FrameDumper>(std::move(dumpDirectory));
}

bool ScriptedShell::PollEvent(ShellEvent& event) {
  ShellEvent own;
  while (inner_.PollEvent(own)) {
    if (script_.Done() || own.kind == ShellEvent::kClose) {
      event = own;
      return true;
    }
    // While the script plays, the user's input (and the window's focus) does not count.
  }
  return script_.Next(shown_, event);
}

void ScriptedShell::Present(const Surface& backBuffer) {
  ++shown_;
  if (dumper_) dumper_->Add(shown_, backBuffer);
  inner_.Present(backBuffer);
}

}  // namespace zub
