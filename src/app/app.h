#pragma once
// The application object: reads the startup settings, owns the mixer and the
// script host, and runs one script step per frame.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/frame_governor.h"
#include "app/game_clock.h"
#include "app/game_loader.h"
#include "app/startup_settings.h"
#include "app/state_slots.h"
#include "audio/audio_output.h"
#include "audio/sound_system.h"
#include "base/version.h"
#include "script/script_host.h"
#include "session/session.h"
#include "states/heap_walk.h"
#include "states/rewind_ring.h"
#include "states/state_file.h"
#include "shell/frame_loop.h"
#include "shell/pause_menu.h"
#include "storage/game_context.h"

namespace zub {

class FrameProfile;
class Overlay;

// What the programs add around the game. Left at its defaults, the App plays
// whatever the game directory holds, as the player always did.
struct AppOptions {
  // The game, as the loader made it (without one: the game beside the
  // executable). A game that cannot be played gets the no-game screen
  // (`noGameHelp` below the reason) and nothing is read or written.
  std::unique_ptr<GameContext> game;
  std::vector<std::string> noGameHelp;
  // Appended to the title as " - NAME".
  std::string gameName;
  Overlay* overlay = nullptr;
  // The watchdog: a step older than `stepLimitMs` is stopped at once, or,
  // when `askShell`, shown as not responding and stopped when the person
  // asks for it through the shell.
  uint32_t stepLimitMs = 0;
  bool askShell = false;
  // The game that a reload reads again (and whose load then replaces
  // `game`); without one, a reload reads zub.dat and zub.ini again.
  GameLoader* loader = nullptr;
  // Records or replays the session.
  Session* session = nullptr;
  // Called at a reload before the new run starts (the terminal's repeat
  // counts of the old run are told then).
  std::function<void()> newRun;
  // The game's last frame, when the game ends (not at a reload): what the
  // desktop player's library keeps as its thumbnail.
  std::function<void(const Surface& lastFrame)> ended;
  // False: where there is no game the program shows a screen of its own
  // (the desktop player's library) instead of the no-game screen.
  bool showNoGame = true;
  // A script the watchdog stops leaves the window open (a folder being
  // worked on: fix it and press F5); closing it then ends with status 4.
  bool keepWindowWhenStopped = false;
  // The scripts' memory budget in bytes.
  size_t memoryLimit = MemoryBudget::kDefaultLimit;
  // The mixer run offline, in the game's time: after every shown frame it
  // mixes exactly the samples of that frame's period (the running total of
  // milliseconds decides, so no fraction is lost) and hands them here.
  std::function<void(const uint8_t* bytes, size_t size)> offlineSound;
  // A save state written after frame `saveStateAt` is shown (0: none), and
  // one loaded before the first frame, from whose frame the game goes on.
  uint32_t saveStateAt = 0;
  std::string saveStateFile;
  std::string loadStateFile;
  // The player's time controls (app_time.cpp): rewind armed from the start
  // (it turns itself off where its snapshots cost too much), and how many
  // frames fast-forward runs in the time of one at most.
  // Asked for, it stays on whatever its states cost.
  bool rewind = false;
  bool rewindAsked = false;
  uint32_t fastForwardMax = 8;
  // Where each shown frame's figures go (the F3 overlay, --profile).
  FrameProfile* profile = nullptr;
};

class App : private FrameLoop::Client {
 public:
  // `audio` is the mixer's output; without one the game runs silent.
  explicit App(Shell& shell, std::unique_ptr<AudioOutput> audio = nullptr, AppOptions options = {});
  ~App() override;

  // The frame loop's (frame_loop.h).
  int Main() { return loop_.Main(); }
  bool Start(int& code) { return loop_.Start(code); }
  bool Tick() { return loop_.Tick(); }

  // The run's exit status so far (exit_status.h), not counting --strict.
  int Status() const { return status_; }
  // Where the watchdog stopped the script, when it did.
  std::string StoppedAt() const;

  ScriptHost* Host() { return host_.get(); }
  Display* GetDisplay() { return loop_.GetDisplay(); }

  // Save states (app_states.cpp): the game as it is between two frames, in
  // a file; and a file's state in place of the game, which goes on from the
  // frame after the state's. Each tells what went wrong in a notice, and a
  // state that is refused changes nothing.
  bool SaveState(const std::string& path);
  bool LoadState(const std::string& path);
  GameContext& Game() { return *game_; }
  SoundSystem& Sound() { return sound_; }
  const StartupSettings& Settings() const { return settings_; }
  uint16_t FramePeriodMs() const { return governor_.Period(); }
  // The number of the frame on the screen: the frames the game has run, or
  // while it rewinds the frame gone back to.
  uint32_t FramesShown() const { return rewinding_ ? rewoundTo_ : framesShown_; }
  // What rewind keeps: the frames one can step back, their bytes, and how
  // many frames apart its whole states are.
  size_t RewindFrames();
  size_t RewindBytes() { return rewind_ ? rewind_->Bytes() + rewindPictures_->Bytes() : 0; }
  uint32_t RewindSpacing() const { return rewindSpacing_; }
  // The main thread's time for each frame's state, on average and at most.
  double SnapshotMsAverage() const { return snapshots_ ? snapshotMs_ / snapshots_ : 0; }
  double SnapshotMsMost() const { return snapshotMostMs_; }
  // A step back's time (its picture shown, presenting not counted).
  double StepMsAverage() const { return steps_ ? stepMs_ / steps_ : 0; }
  double StepMsMost() const { return stepMostMs_; }
  // The last letting go's time: the whole state put back, its music made
  // again and brought to its place.
  double LetGoMs() const { return letGoMs_; }

 private:
  bool Started() override;
  void Ended() override;
  // Ends the game as at a normal end: its onquit runs and the host goes.
  void EndGame();
  void Frame() override;
  void Event(const ShellEvent& event) override;
  // While the player's time controls run the game, the frames are paced
  // on the shell's clock (ControlledFrame).
  bool FrameDue() override {
    paced_ = true;
    return TimeControlled() || governor_.FrameDue();
  }
  void Reload();

  // The frame loop's own section of a state (AppSection).
  static constexpr uint32_t kAppStateTag = StateTag("APP ");

  void CreateHost(Display& display);
  // Reads zub.ini's startup settings, (re)starts the mixer with them and
  // writes the file back, as every start does; the first time also the
  // window's preferences.
  void ReadSettings();
  void ShowNoGame(bool afterReload = false);
  bool HasGame() const { return game_->Playable(); }
  // After each script call: ends the run when the watchdog stopped it.
  void AfterScript();
  bool Overdue(const std::string& position);
  using Instant = std::chrono::steady_clock::time_point;
  // Begins a frame on `display`, timing its drawing where a shown frame is
  // profiled; the frame's start.
  Instant StartFrame(Display& display, bool show);
  // Presents the frame; with a profile, records where its time went.
  void PresentAndRecord(Display& display, Instant start, Instant stepped, bool show = true);

  // The player's time controls (app_time.cpp): fast-forward, slow motion,
  // frame by frame and rewind. Each frame the game runs in them takes one
  // frame period of the game's clock, which is held apart from the shell's.
  bool TimeControlled() const { return rewinding_ || fastHeld_ || fastToggled_ || slow_ > 0 || frameByFrame_; }
  void PlayerAction(const ShellEvent& event);
  bool TimeAction(const ShellEvent& event);
  void TimeControlsChanged(bool wasControlled);
  // The held keys' releases may never come once the focus goes: what they
  // hold ends first (a rewind ends before the game hears of the focus).
  void LetGoOfHeldControls();
  void ControlledFrame(Display& display);
  // One frame of the game, shown or not; false when the game ended in it.
  // `showAt` is the shell's time it is shown at, where it is not at once.
  bool GameFrame(Display& display, bool show, std::optional<uint32_t> showAt = std::nullopt);
  // Input that waits for the next frame the game runs (frame by frame,
  // rewinding): true when `event` was kept for it.
  bool HoldInput(const ShellEvent& event);
  void DeliverHeldInput();
  // After every frame the game ran (and counted): the game's time for the
  // mixer, the replay, a state asked for, rewind's snapshot.
  void FrameDone(Display& display);
  void MixGameTime();
  void ArmRewind(bool armed, bool chosen);
  void AdaptRewindSpacing();
  void Snapshot(Display& display);
  void StartRewind();
  void RewindStep(Display& display);
  void RewindEnd();
  void AddTimeMenuEntries();
  void Toast(const std::string& text);
  // The slots (app_slots.cpp): the slot actions of the player's keys and of
  // the menu's slot pages (false for another action), a slot saved or
  // loaded, the menu's entries and pages.
  bool SlotAction(const ShellEvent& event);
  StateSlots& Slots();
  void SaveSlot(int slot);
  void LoadSlot(int slot);
  // After a slot's state is put back: the keys and the stylus it held are
  // let go, and the game's focus is the window's now.
  void MatchInputToNow();
  void AddSlotEntries();
  // The shell's menu as it was before this object added its entries, and
  // back to that.
  void NoteMenuEntries();
  void RemoveMenuEntries();
  void OpenSlotPage(PauseMenu& menu, bool saving);
  PauseMenu::Page SlotPage(bool saving);
  // A recording in progress ends, saying why (a replay could not follow).
  void EndRecording(const char* because);

  // The checks of a state that need no game running: the file, its build
  // and its game. Nothing, after the notice, for a state that is refused.
  std::optional<StateFile> ReadStateFile(const std::string& path);
  // The game as a state, or nothing after the notice saying why not.
  std::optional<StateFile> MakeState();
  bool PutBackState(const std::string& path, const StateFile& state);
  // The game's state with the frame loop's, as rewind keeps it; none when
  // the game holds what no state can.
  std::optional<std::vector<StateSection>> RunState(Display& display);
  // A state's sections put back; what is wrong with them, "" when they fit.
  std::string PutBackSections(const StateFile& state, bool* replayed, int64_t* clockOffset);
  const NativeCatalogue& Catalogue();
  const ArchiveIdentity& Identity();
  std::vector<uint8_t> AppSection();

  FrameLoop loop_;
  // Before what reads and writes it (the host's open files), so it goes last.
  std::unique_ptr<GameContext> game_;
  SoundSystem sound_;
  StartupSettings settings_;
  GameClock gameClock_;
  FrameGovernor governor_;
  std::unique_ptr<ScriptHost> host_;
  WindowPreferences windowPreferences_;
  bool firstFrame_ = true;
  bool hostCreated_ = false;
  bool settingsRead_ = false;
  uint32_t framesShown_ = 0;
  AppOptions options_;
  // The offline mixer's time: milliseconds of frames shown, samples mixed.
  uint64_t offlineMs_ = 0;
  uint64_t offlineSamples_ = 0;
  std::vector<uint8_t> offlineBlock_;
  // Made once a state is first saved or loaded: the catalogue for the host
  // it was made for, the game's identity.
  std::optional<NativeCatalogue> catalogue_;
  const ScriptHost* catalogued_ = nullptr;
  std::optional<ArchiveIdentity> identity_;
  const GameContext* identified_ = nullptr;  // the game `identity_` is of
  bool loadedBefore_ = false;
  // Time controls: fast-forward held or toggled, slow motion (1: half, 2:
  // quarter), frame by frame with the frames asked for, rewinding.
  bool fastHeld_ = false, fastToggled_ = false, frameByFrame_ = false, rewinding_ = false;
  int slow_ = 0;
  int framesAsked_ = 0;
  uint32_t fastForwardMax_ = 8;
  uint32_t realNext_ = 0;  // the shell's time when the next controlled frame is due
  bool paced_ = false;     // the display's refresh calls the frames (FrameDue)
  std::vector<ShellEvent> heldInput_;
  // Rewind: every frame's picture, and the game's whole state every
  // `rewindSpacing_` frames (more than one where its states are too big for
  // 30 s of them to fit); going back shows the pictures, and letting go
  // plays on from the newest whole state at or before the picture shown.
  // Whether the person chose it (else it turns itself off when its
  // snapshots cost more than they may), what they cost.
  std::unique_ptr<RewindRing> rewind_, rewindPictures_;
  uint32_t rewindSpacing_ = 1;
  uint32_t lastKept_ = 0;   // the frame of the newest whole state
  bool kept_ = false;       // whether there is one
  uint32_t rewoundTo_ = 0;  // while rewinding, the frame shown
  bool rewindChosen_ = false;
  double snapshotMs_ = 0, snapshotMostMs_ = 0, stepMs_ = 0, stepMostMs_ = 0, letGoMs_ = 0;
  uint32_t snapshots_ = 0, steps_ = 0;
  StateSlots slots_;
  std::optional<std::vector<std::string>> menuBefore_;  // the main page's labels
  int status_ = kExitFinished;
  std::string stoppedAt_;
};

}  // namespace zub
