#pragma once
// A ScriptHost on a 240 x 320 display without the App and its frame loop, for
// testing script functions directly. Run() executes Lua as if inside
// onmainloop (the display is current); RunOutsideFrame() as an event callback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/sound_system.h"
#include "graphics/display.h"
#include "input/key_assignment.h"
#include "input/shell_event.h"
#include "platform/clock.h"
#include "lib/script_tables.h"
#include "script/script_host.h"
#include "storage/game_context.h"
#include "support/game_runner.h"

namespace zub::testing {

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a chunk with the display current; fails the test on a Lua error.
  void Run(const std::string& lua);
  void RunOutsideFrame(const std::string& lua);
  // Evaluates an expression (inside a frame) and returns it as text via tostring.
  std::string Eval(const std::string& expression);
  double Number(const std::string& expression);

  ScriptTables& Tables() { return TablesOf(*host); }

  // Events as the App hands them to the host.
  void Key(ShellEvent::Kind kind, int32_t code) { host->Deliver({.kind = kind, .code = code}); }
  void Pen(ShellEvent::Kind kind, int32_t x, int32_t y) { host->Deliver({.kind = kind, .x = x, .y = y}); }
  void Focus(ShellEvent::Kind kind) { host->Deliver({.kind = kind}); }

  // Log lines as the headless runner writes them ("SYS ...", "HOST n ...").
  std::vector<std::string> log;
  bool Logged(const std::string& line) const;
  void ClearLog() { log.clear(); }

  TempDir dir;
  // The game's directory (set before SetUp; empty: `dir`) and the game in
  // it, made by SetUp.
  std::string gameDirectory;
  std::unique_ptr<GameContext> game;
  VirtualClock clock;
  KeyAssignment keys;
  SoundSystem sound;
  std::string ignoredIncludes;
  std::unique_ptr<Display> display;
  std::unique_ptr<ScriptHost> host;
  Color565 transparentColor = 0xF81F;
  size_t memoryLimit = MemoryBudget::kDefaultLimit;  // set before SetUp

 private:
  void Execute(const std::string& lua, bool inFrame);
};

}  // namespace zub::testing
