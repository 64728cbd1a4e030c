// The player's time controls: fast-forward (held or toggled, up to a cap),
// slow motion, frame by frame, and rewind. They are the player's layer: each
// frame the game runs in them is a frame as any other (its events, its
// frame period of game time, its sound mixed in game time but not heard),
// so logs, recordings and the frames themselves stay as they are.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "base/log.h"
#include "platform/fixed_mapping.h"
#include "shell/overlay.h"
#include "shell/player_key_table.h"

namespace zub {
namespace {

using Action = PlayerAction;

// What rewind may take: 30 seconds of frames back, in at most 64 MB, at a
// main-thread cost of at most 1 ms a frame on average (measured over the
// first frames after it is armed, unless the person chose it).
constexpr uint32_t kRewindSeconds = 30;
constexpr size_t kRewindBytes = size_t{64} << 20;
constexpr size_t kRewindStateBytes = size_t{48} << 20;  // the rest for the pictures
constexpr uint32_t kMostSpacing = 16;
constexpr uint32_t kPictureTag = StateTag("PICT");
constexpr double kRewindFrameMs = 1.0;
constexpr uint32_t kRewindTrialFrames = 120;

constexpr uint32_t kFastForwardCaps[] = {2, 3, 4, 6, 8, 12, 16};

bool IsInput(const ShellEvent& event) {
  switch (event.kind) {
    case ShellEvent::kKeyDown:
    case ShellEvent::kKeyUp:
    case ShellEvent::kPenDown:
    case ShellEvent::kPenMove:
    case ShellEvent::kPenUp: return true;
    default: return false;
  }
}

double MsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

void App::Toast(const std::string& text) {
  if (options_.overlay) options_.overlay->Toast(text);
}

void App::PlayerAction(const ShellEvent& event) {
  if (!TimeAction(event)) SlotAction(event);
}

bool App::TimeAction(const ShellEvent& event) {
  const bool pressed = event.x != 0;
  const bool was = TimeControlled();
  switch (static_cast<Action>(event.code)) {
    case Action::kFastForwardHold:
      fastHeld_ = pressed;
      if (pressed) frameByFrame_ = false;
      break;
    case Action::kFastForwardToggle:
      if (!pressed) return true;
      // Frame by frame, the toggle plays on at the normal rate.
      if (frameByFrame_)
        frameByFrame_ = false;
      else
        fastToggled_ = !fastToggled_;
      Toast(fastToggled_ ? "fast-forward, up to " + std::to_string(fastForwardMax_) + "x" : "normal speed");
      break;
    case Action::kSlowMotion:
      if (!pressed) return true;
      frameByFrame_ = false;
      slow_ = (slow_ + 1) % 3;
      Toast(slow_ == 1 ? "slow motion: half speed" : slow_ == 2 ? "slow motion: quarter speed" : "normal speed");
      break;
    case Action::kFrameAdvance:
      if (!pressed) return true;
      if (frameByFrame_) {
        ++framesAsked_;
      } else {
        frameByFrame_ = true;
        framesAsked_ = 0;
        fastToggled_ = false;
        slow_ = 0;
        Toast("frame by frame: Insert steps, ` plays on");
      }
      break;
    case Action::kRewind:
      if (pressed)
        StartRewind();
      else if (rewinding_)
        RewindEnd();
      break;
    default: return false;
  }
  TimeControlsChanged(was);
  return true;
}

void App::TimeControlsChanged(bool wasControlled) {
  const bool controlled = TimeControlled();
  if (controlled == wasControlled) return;
  // The game's clock and its sound go by the frames it runs, not by the
  // shell's clock; afterwards both go on from where they are.
  gameClock_.Hold(controlled);
  sound_.SetHeld(controlled);
  if (controlled) realNext_ = gameClock_.Shell().NowMs();  // the first frame is due at once
  if (!controlled) DeliverHeldInput();
}

void App::LetGoOfHeldControls() {
  const bool was = TimeControlled();
  fastHeld_ = false;
  if (rewinding_) RewindEnd();
  TimeControlsChanged(was);
}

bool App::HoldInput(const ShellEvent& event) {
  if (!(frameByFrame_ || rewinding_) || !IsInput(event)) return false;
  heldInput_.push_back(event);
  return true;
}

void App::DeliverHeldInput() {
  std::vector<ShellEvent> events;
  events.swap(heldInput_);
  for (const ShellEvent& event : events) {
    if (options_.session) options_.session->EventTaken(event);
    if (!host_) continue;
    host_->Deliver(event);
    AfterScript();
  }
}

void App::ControlledFrame(Display& display) {
  Clock& shell = gameClock_.Shell();
  const uint32_t period = std::max<uint32_t>(1, governor_.Period());
  const uint32_t now = shell.NowMs();
  if (static_cast<int32_t>(now - realNext_) < 0) {
    // Not due: a loop of its own waits, frame by frame for an event at most
    // (no frame runs); one the display's refresh calls comes back.
    if (paced_) return;
    if (frameByFrame_ && !rewinding_)
      loop_.GetShell().WaitWhileInactive(realNext_ - now);
    else
      shell.SleepUntilMs(realNext_);
    return;
  }
  // Behind by more than a frame (a slow step, a pause): on from now.
  const uint32_t from = static_cast<int32_t>(now - realNext_) > static_cast<int32_t>(period) ? now : realNext_;
  realNext_ = from + period;
  if (rewinding_) {
    RewindStep(display);
    return;
  }
  if (frameByFrame_) {
    if (framesAsked_ == 0) {
      loop_.GetShell().ShowAgain();
      return;
    }
    --framesAsked_;
    GameFrame(display, true);
    return;
  }
  if (slow_ > 0) {
    // A frame each 2 or 4 periods, shown at the end of them as a frame at
    // the normal rate is shown at the end of its one.
    realNext_ = from + (period << slow_);
    GameFrame(display, true, paced_ ? std::nullopt : std::optional<uint32_t>(realNext_));
    return;
  }
  // Fast: as many frames as fit in one period of the shell's clock, up to
  // the cap; the last is shown.
  uint32_t frameMs = 0;
  for (uint32_t n = 1;; ++n) {
    const uint32_t spent = shell.NowMs() - now;
    const bool last = n >= fastForwardMax_ || spent + frameMs >= period;
    const uint32_t frameStart = shell.NowMs();
    if (!GameFrame(display, last) || last) return;
    frameMs = shell.NowMs() - frameStart;
  }
}

void App::MixGameTime() {
  const bool offline = static_cast<bool>(options_.offlineSound);
  // Live and not held, the output's own clock mixes.
  if (!offline && !sound_.Held()) return;
  const AudioFormat& format = sound_.Format();
  offlineMs_ += governor_.Period();
  const uint64_t due = offlineMs_ * format.frequency / 1000;
  const size_t samples = static_cast<size_t>(due - offlineSamples_);
  offlineSamples_ = due;
  if (!sound_.Initialised() || samples == 0) return;
  // Held, the mixer goes on in the game's time, unheard (an offline output
  // gets silence: Render while held mixes nothing).
  if (sound_.Held()) sound_.Advance(samples);
  if (!offline) return;
  offlineBlock_.resize(samples * format.BytesPerFrame());
  sound_.Render(offlineBlock_.data(), samples);
  options_.offlineSound(offlineBlock_.data(), offlineBlock_.size());
}

void App::FrameDone(Display& display) {
  MixGameTime();
  if (options_.session) options_.session->FrameShown();
  if (options_.saveStateAt != 0 && framesShown_ == options_.saveStateAt) SaveState(options_.saveStateFile);
  Snapshot(display);
}

void App::ArmRewind(bool armed, bool chosen) {
  rewindChosen_ = chosen;
  // Stepping back in a recording would make frames it cannot replay; and
  // the script heap is a state only where it lies at its own address (not
  // in the browser).
  if ((options_.session && options_.session->Recording()) || !FixedMapping::Available()) armed = false;
  snapshotMs_ = snapshotMostMs_ = 0;
  snapshots_ = 0;
  rewind_.reset();
  rewindPictures_.reset();
  rewindSpacing_ = 1;
  kept_ = false;
  if (!armed) return;
  const uint32_t frames = kRewindSeconds * 1000 / std::max<uint32_t>(1, governor_.Period()) + 1;
  rewind_ = std::make_unique<RewindRing>(frames, kRewindStateBytes);
  rewindPictures_ = std::make_unique<RewindRing>(frames + kMostSpacing, kRewindBytes - kRewindStateBytes);
}

// The game's picture after every frame it runs, and its whole state every
// `rewindSpacing_` frames. Taking it reads the game and changes nothing
// (the collector is not run), so a run with rewind armed runs as one
// without.
void App::Snapshot(Display& display) {
  if (!rewind_ || rewinding_ || !host_) return;
  const auto start = std::chrono::steady_clock::now();
  const Surface& picture = display.BackBuffer();
  const auto* pixels = reinterpret_cast<const uint8_t*>(picture.Pixels());
  const size_t size = static_cast<size_t>(picture.Stride()) * picture.Height() * sizeof(Color565);
  rewindPictures_->Push(framesShown_, {{kPictureTag, std::vector<uint8_t>(pixels, pixels + size)}});
  if (!kept_ || framesShown_ - lastKept_ >= rewindSpacing_) {
    auto state = RunState(display);
    if (!state) {
      // A game that holds what no state can has no rewind.
      ArmRewind(false, false);
      return;
    }
    rewind_->Push(framesShown_, std::move(*state));
    lastKept_ = framesShown_;
    kept_ = true;
  }
  const double ms = MsSince(start);
  snapshotMs_ += ms;
  snapshotMostMs_ = std::max(snapshotMostMs_, ms);
  ++snapshots_;
  if (snapshots_ % kRewindTrialFrames == 0) AdaptRewindSpacing();
  if (snapshots_ != kRewindTrialFrames || rewindChosen_) return;
  const double average = snapshotMs_ / snapshots_;
  if (average <= kRewindFrameMs) return;
  ArmRewind(false, false);
  Emit(MessageKind::kNotice, "rewind is off for this game: its states take %.1f ms a frame (the pause menu turns it on)",
       average);
}

size_t App::RewindFrames() {
  if (!rewind_) return 0;
  // As far back as both a picture and a whole state at or before it go.
  const auto oldest = rewind_->OldestFrame();
  const size_t states = oldest && *oldest <= framesShown_ ? framesShown_ - *oldest : 0;
  return std::min(states, rewindPictures_->Frames());
}

// Whole states as far apart as 30 seconds of them need to fit, with a tenth
// to spare: the states measured so far may be smaller than the later ones.
void App::AdaptRewindSpacing() {
  const RewindRing::Usage kept = rewind_->SoFar();  // the main thread does not wait for the ring's
  if (kept.frames < 30) return;
  const double perState = static_cast<double>(kept.bytes) / static_cast<double>(kept.frames);
  const double frames = 1.1 * kRewindSeconds * 1000.0 / std::max<uint32_t>(1, governor_.Period());
  const double spacing = std::ceil(perState * frames / static_cast<double>(kRewindStateBytes));
  rewindSpacing_ = static_cast<uint32_t>(std::clamp(spacing, 1.0, static_cast<double>(kMostSpacing)));
}

void App::StartRewind() {
  if (!rewind_) {
    Toast(!FixedMapping::Available()                              ? "rewind is not available in the browser"
          : options_.session && options_.session->Recording() ? "no rewind while the session is recorded"
                                                                : "rewind is off (the pause menu turns it on)");
    return;
  }
  rewinding_ = true;
  rewoundTo_ = framesShown_;
}

// One frame back: its picture shown, and the whole states after it let go.
void App::RewindStep(Display& display) {
  const auto start = std::chrono::steady_clock::now();
  const auto oldest = rewind_ ? rewind_->OldestFrame() : std::nullopt;
  auto picture = oldest && rewoundTo_ > *oldest ? rewindPictures_->StepBack() : std::nullopt;
  const auto frame = picture ? rewindPictures_->NewestFrame() : std::nullopt;
  if (!frame) {
    // As far back as it goes: the same picture is shown again each period,
    // a frame like the others for a shell whose time goes by frames shown.
    loop_.Present();
    return;
  }
  rewoundTo_ = *frame;
  for (auto kept = rewind_->NewestFrame(); kept && *kept > rewoundTo_; kept = rewind_->NewestFrame())
    if (!rewind_->StepBack()) break;
  Surface& back = display.BackBuffer();
  const std::vector<uint8_t>& bytes = picture->front().bytes;
  std::memcpy(back.Pixels(), bytes.data(),
              std::min(bytes.size(), static_cast<size_t>(back.Stride()) * back.Height() * sizeof(Color565)));
  const double ms = MsSince(start);
  stepMs_ += ms;
  stepMostMs_ = std::max(stepMostMs_, ms);
  ++steps_;
  loop_.Present();
}

void App::RewindEnd() {
  const auto start = std::chrono::steady_clock::now();
  const bool was = TimeControlled();
  rewinding_ = false;
  // The game plays on from the newest whole state at or before the frame
  // shown, as from a loaded state; the pictures after it go.
  const auto frame = rewoundTo_ < framesShown_ && rewind_ ? rewind_->NewestFrame() : std::nullopt;
  if (frame) {
    for (auto shown = rewindPictures_->NewestFrame(); shown && *shown > *frame;
         shown = rewindPictures_->NewestFrame())
      if (!rewindPictures_->StepBack()) break;
    StateFile state;
    state.frame = *frame;
    state.sections = std::move(*rewind_->Newest());
    bool replayed = false;
    int64_t clockOffset = 0;
    if (const std::string why = PutBackSections(state, &replayed, &clockOffset); !why.empty()) {
      Emit(MessageKind::kNotice, "rewind stopped: %s", why.c_str());
      ArmRewind(false, false);
    } else {
      lastKept_ = *frame;
      if (options_.session && replayed) options_.session->ResumeAt(framesShown_, clockOffset);
    }
    letGoMs_ = MsSince(start);
  }
  TimeControlsChanged(was);
}

void App::AddTimeMenuEntries() {
  PauseMenu* menu = loop_.GetShell().Menu();
  if (!menu) return;
  using Out = std::vector<ShellEvent>;
  PauseMenu::Page& page = menu->Main();
  // Before Quit, the last entry.
  auto at = page.entries.empty() ? page.entries.end() : page.entries.end() - 1;
  PauseMenu::Entry rewind{"Rewind", "", [this](Out&) { ArmRewind(!rewind_, true); }};
  rewind.currentLabel = [this] { return std::string(rewind_ ? "Rewind: on" : "Rewind: off"); };
  PauseMenu::Entry fast{"Fast-forward", "", [this](Out&) {
                          const auto next = std::upper_bound(std::begin(kFastForwardCaps),
                                                             std::end(kFastForwardCaps), fastForwardMax_);
                          fastForwardMax_ = next == std::end(kFastForwardCaps) ? kFastForwardCaps[0] : *next;
                        }};
  fast.currentLabel = [this] { return "Fast-forward: up to " + std::to_string(fastForwardMax_) + "x"; };
  if (FixedMapping::Available()) at = page.entries.insert(at, std::move(rewind)) + 1;
  page.entries.insert(at, std::move(fast));
  menu->Changed();
}

}  // namespace zub
