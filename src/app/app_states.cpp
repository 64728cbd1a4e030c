// The application object's save states: the game's state with the frame
// loop's own (the frame, the clock, the pacing, the replay), in a file.
#include <cerrno>
#include <cstring>

#include "app/app.h"
#include "base/log.h"
#include "platform/build_id.h"
#include "platform/files.h"
#include "states/game_state.h"
#include "states/interpreter_state.h"

namespace zub {
namespace {

// The notice for a game that holds what no state can.
void SayNotAvailable(const GameCapture& capture) {
  Emit(MessageKind::kNotice, "save states are not available for this game: it uses %s",
       capture.network ? "the network" : "a native plug-in");
}

}  // namespace

const NativeCatalogue& App::Catalogue() {
  // The catalogue belongs to one host, so a different host_ pointer makes it anew. host_ is
  // dereferenced here: each caller checks that it is set before asking.
  if (!catalogue_ || catalogued_ != host_.get()) {
    catalogue_ = CatalogueHost(*host_);
    catalogued_ = host_.get();
  }
  return *catalogue_;
}

const ArchiveIdentity& App::Identity() {
  // A reload reads the game again, which may have changed since.
  if (!identity_ || identified_ != game_.get()) {
    identified_ = game_.get();
    const auto archive = game_->Archive().Bytes();
    // A game whose archive gives no bytes still gets an identity, the default one, so the optional
    // is filled either way and the return below can dereference it.
    identity_ = archive ? IdentifyArchive(*archive) : ArchiveIdentity{};
  }
  return *identity_;
}

// The order and widths of these writes are the section's format, and PutBackSections reads them
// back in the same order; a field added here must be added there at the same place.
std::vector<uint8_t> App::AppSection() {
  ByteWriter out;
  out.U32(framesShown_);
  out.Bool(firstFrame_);
  out.U32(gameClock_.NowMs());
  out.Bool(options_.session != nullptr);
  // Written as 0 without a session, so that the layout is the same with and without one; the flag
  // before it tells whether the offset means anything.
  out.I64(options_.session ? options_.session->ClockOffset() : 0);
  out.U64(offlineMs_);
  out.U64(offlineSamples_);
  // The governor goes in as a blob of its own, which lets the reader try its bytes on a spare
  // governor before touching the real one.
  ByteWriter governor;
  governor_.Write(governor);
  out.Blob(governor.Buffer());
  return out.Take();
}

// Shared by SaveState and SaveSlot. Each way out without a state has already emitted its notice,
// so callers just return.
std::optional<StateFile> App::MakeState() {
  Display* display = loop_.GetDisplay();
  if (!host_ || !display) {
    Emit(MessageKind::kNotice, "the state was not saved: no game is running");
    return std::nullopt;
  }
  GameCapture capture = CaptureGame({*host_, *display, &sound_}, Catalogue());
  if (capture.native) {
    SayNotAvailable(capture);
    return std::nullopt;
  }
  if (!capture.problem.empty()) {
    Emit(MessageKind::kNotice, "the state was not saved: %s", capture.problem.c_str());
    return std::nullopt;
  }
  StateFile state;
  state.build = ProgramBuildId();
  state.game = Identity();
  state.madeAtMs = WallClockMs();
  // The frame is kept twice, here and in the frame loop's section. A state made after frame 600
  // has 600 in both, and PutBackSections refuses one where they differ.
  state.frame = framesShown_;
  state.sections = std::move(capture.sections);
  state.sections.push_back({kAppStateTag, AppSection()});
  return state;
}

bool App::SaveState(const std::string& path) {
  const auto state = MakeState();
  if (!state) return false;
  const std::vector<uint8_t> bytes = EncodeStateFile(*state);
  int error = 0;
  if (!WriteFileReplacing(path, bytes.data(), bytes.size(), &error)) {
    Emit(MessageKind::kNotice, "the state was not saved: %s: %s", path.c_str(), std::strerror(error));
    return false;
  }
  return true;
}

std::optional<StateFile> App::ReadStateFile(const std::string& path) {
  auto refuse = [&](const std::string& why) -> std::optional<StateFile> {
    Emit(MessageKind::kNotice, "the state %s was not loaded: %s", path.c_str(), why.c_str());
    return std::nullopt;
  };
  int error = 0;
  const auto bytes = ReadWholeFile(path, &error);
  if (!bytes) return refuse(std::strerror(error));
  std::string why;
  auto state = DecodeStateFile(*bytes, &why);
  if (!state) return refuse("it is " + why);
  // The build must match exactly, so a rebuilt player whose id has changed refuses the states made
  // before.
  if (state->build != ProgramBuildId()) return refuse("it was made by another build of the player");
  if (!(state->game == Identity())) return refuse("it was made by another game");
  return state;
}

bool App::PutBackState(const std::string& path, const StateFile& state) {
  Display* display = loop_.GetDisplay();
  if (!host_ || !display) {
    Emit(MessageKind::kNotice, "the state %s was not loaded: no game is running", path.c_str());
    return false;
  }
  // The game as it is must not hold what a state cannot: what it holds
  // would be lost.
  if (const GameCapture now = CaptureGame({*host_, *display, &sound_}, Catalogue()); now.native) {
    SayNotAvailable(now);
    return false;
  }
  bool replayed = false;
  int64_t clockOffset = 0;
  if (const std::string why = PutBackSections(state, &replayed, &clockOffset); !why.empty()) {
    Emit(MessageKind::kNotice, "the state %s was not loaded: %s", path.c_str(), why.c_str());
    return false;
  }
  // framesShown_ is the state's frame by now: loading a state of frame 600 while at frame 900
  // resumes the shell at 600.
  loop_.GetShell().ResumeAt(framesShown_);
  if (options_.session && replayed) options_.session->ResumeAt(framesShown_, clockOffset);
  if (!loadedBefore_) Emit(MessageKind::kNotice, "a loaded state does not undo what the game has written to its files since");
  loadedBefore_ = true;
  // Rewind goes back from the loaded frame on, not into the frames before
  // the load, which were another course of the game.
  if (rewind_) ArmRewind(true, rewindChosen_);
  EndRecording("a state was loaded");
  return true;
}

// Works in two phases: everything is read into locals and checked, and only then is the game
// changed. The two out parameters may be written even when a reason is returned, so callers use
// them only after "".
std::string App::PutBackSections(const StateFile& state, bool* replayed, int64_t* clockOffset) {
  Display* display = loop_.GetDisplay();
  if (!host_ || !display) return "no game is running";
  const GameParts parts{*host_, *display, &sound_};
  std::string why;
  auto loaded = ReadGame(state, parts, Catalogue(), &why);
  if (!loaded) return why;
  const std::vector<uint8_t>* app = state.Section(kAppStateTag);
  if (!app) return "a part of it is missing";
  ByteReader in(*app);
  const uint32_t frames = in.U32();
  const bool firstFrame = in.Bool();
  const uint32_t clockMs = in.U32();
  *replayed = in.Bool();
  *clockOffset = in.I64();
  const uint64_t offlineMs = in.U64();
  const uint64_t offlineSamples = in.U64();
  const auto governorBytes = in.Blob();
  ByteReader governorIn(governorBytes);
  // A spare governor takes the bytes first, so damaged ones are found while governor_ is still
  // untouched.
  FrameGovernor governor(gameClock_);
  if (!in.Done() || !governor.Read(governorIn) || frames != state.frame) return "it is damaged (its frame)";

  // From here on nothing is refused; a new check belongs above this line, or a bad state would
  // leave the game half replaced.
  PutBackGame(parts, std::move(loaded), Catalogue());
  // The trial read used up the first reader, so the real governor needs one that starts at the
  // beginning again.
  governorIn = ByteReader(governorBytes);
  governor_.Read(governorIn);
  framesShown_ = frames;
  firstFrame_ = firstFrame;
  offlineMs_ = offlineMs;
  offlineSamples_ = offlineSamples;
  gameClock_.Set(clockMs);
  return "";
}

// Says nothing when it fails, as Snapshot calls it while the game plays and turns rewind off
// instead. No build or game identity is added: these sections go back through PutBackSections,
// which looks only at the frame and the sections.
std::optional<std::vector<StateSection>> App::RunState(Display& display) {
  if (!host_) return std::nullopt;
  GameCapture capture = CaptureGame({*host_, display, &sound_}, Catalogue());
  if (capture.native || !capture.problem.empty()) return std::nullopt;
  capture.sections.push_back({kAppStateTag, AppSection()});
  // The move is needed: a member of a local is not moved from by itself on return, and all the
  // sections would be copied.
  return std::move(capture.sections);
}

// Does nothing without a session or when the session is not recording, so a replay goes on.
void App::EndRecording(const char* because) {
  if (!options_.session || !options_.session->Recording()) return;
  // A replay of the recording could not follow the game past this point.
  options_.session->Finish();
  Emit(MessageKind::kNotice, "the recording ends here: %s", because);
}

bool App::LoadState(const std::string& path) {
  const auto state = ReadStateFile(path);
  // PutBackState starts rewind's memory anew, as for every load.
  return state && PutBackState(path, *state);
}

}  // namespace zub
