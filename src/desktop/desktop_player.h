#pragma once
// The desktop player from its start to its end. It plays the game it was
// given; where it was given none and there is none beside it (the installed
// player, started from the menu) it shows the library, plays the game
// chosen there and comes back to the library when the game ends. A game
// folder or zub.dat dropped on the window is played next and added to the
// library. Around every game: the person's controls (F9), the screenshot
// option, the thumbnail kept from the last frame or screenshot. All of
// that lives in the player's own folders, never in a game directory.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "desktop/controls_screen.h"
#include "input/controls_file.h"
#include "library/game_library.h"
#include "programs/message_router.h"
#include "script/memory_budget.h"
#include "shell/desktop_window.h"
#include "shell/frame_profile.h"
#include "shell/overlay.h"
#include "storage/player_settings.h"

namespace zub {

struct DesktopOptions {
  MessageOptions messages;  // the terminal and --log
  std::string dataDir;      // --data-dir
  size_t memoryLimit = MemoryBudget::kDefaultLimit;
  std::string recordFile, playFile, dumpDirectory;
  // Playing a folder, do not reload it when one of its files is saved.
  bool noWatch = false;
  // Rewind armed at the start; fast-forward's cap.
  bool rewind = true;
  uint32_t fastForwardMax = 8;
  // The no-game screen's lines below its reason.
  std::vector<std::string> noGameHelp;
  // The mixer's output for each game; none: silent.
  std::function<std::unique_ptr<AudioOutput>()> audio;
  // The player's own places (the defaults in a real run).
  GameLibrary::Places places = GameLibrary::DefaultPlaces();
  std::string configFolder;  // controls.ini, settings.ini, gamecontrollerdb.txt
  std::function<int64_t()> now;  // the wall clock, in seconds
};

class DesktopPlayer {
 public:
  DesktopPlayer(DesktopWindow& window, DesktopOptions options);

  // Plays `game` (a path as the person gave it), then what is dropped on
  // the window; without one, the library. Returns the exit status.
  int Run(std::optional<std::string> game);

 private:
  // One game's run; the exit status.
  int Play(const std::string& path);
  // The library until a game is chosen (its directory) or the person quits.
  std::optional<std::string> Library();
  // The player's own entries in the menu and its handlers on the window.
  void SetUpWindow();
  void ScreenshotSaved(const Surface& frame);
  void KeepThumbnail(const Surface& frame);
  std::string ControlsPath() const { return options_.configFolder + "controls.ini"; }
  std::string SettingsPath() const { return options_.configFolder + "settings.ini"; }
  void Say(const std::string& text) const;

  DesktopWindow& window_;
  DesktopOptions options_;
  Overlay overlay_;
  FrameProfile profile_;  // F3 shows it
  MessageRouter router_;
  GameLibrary library_;
  PlayerSettings settings_;
  std::unique_ptr<ControlsScreen> controls_;
  bool libraryMode_ = false;
  // The game being played: its identity and name among the player's files.
  std::string gameId_, gameName_;
  bool screenshotThisPlay_ = false;
  std::optional<std::string> dropped_;
  bool toLibrary_ = false;
};

}  // namespace zub
