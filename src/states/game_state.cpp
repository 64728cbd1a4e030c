/*
 * Captures a running game into tagged sections and loads one back in two steps. CaptureGame takes
 * the interpreter first, then has the tables, the display and the mixer written while their
 * surfaces and sounds collect in two common writers, whose lists become sections of their own.
 * ReadGame goes the other way: it decodes and checks the sections into a LoadedGame, stopping at
 * the first that does not fit. PutBackGame then hands that result to the game's parts, and needs
 * one that ReadGame made for the same parts.
 */
#include "states/game_state.h"

#include "audio/sound_state.h"
#include "base/byte_stream.h"
#include "graphics/surface_state.h"
#include "lib/script_tables.h"
#include "lib/tables_state.h"
#include "states/interpreter_state.h"

namespace zub {
namespace {

constexpr uint32_t kHeapTag = StateTag("HEAP");
constexpr uint32_t kHostTag = StateTag("HOST");
constexpr uint32_t kSurfacesTag = StateTag("SURF");
constexpr uint32_t kSoundsTag = StateTag("PCM ");
constexpr uint32_t kTablesTag = StateTag("TABL");
constexpr uint32_t kDisplayTag = StateTag("SCRN");
constexpr uint32_t kMixerTag = StateTag("MIXR");

// The bytes carry no field names or counts, so ReadProgress must read the same fields in the same
// order and widths; a change here needs the same change there.
void WriteProgress(ByteWriter& out, const ScriptHost::Progress& p) {
  out.Bool(p.mainLoaded);
  out.Bool(p.mainRan);
  out.Bool(p.mainFailed);
  for (bool has : p.hasCallback) out.Bool(has);
  out.Bool(p.memoryError);
  out.Bool(p.collectAfterStep);
  out.I32(p.penX);
  out.I32(p.penY);
  out.U32(p.penFrames);
  for (uint16_t frames : p.keyFrames) out.U16(frames);
  out.Bool(p.focused);
  out.Bool(p.quitRequested);
  out.U32(p.iterations);
}

std::optional<ScriptHost::Progress> ReadProgress(ByteReader& in) {
  ScriptHost::Progress p;
  p.mainLoaded = in.Bool();
  p.mainRan = in.Bool();
  p.mainFailed = in.Bool();
  for (bool& has : p.hasCallback) has = in.Bool();
  p.memoryError = in.Bool();
  p.collectAfterStep = in.Bool();
  p.penX = in.I32();
  p.penY = in.I32();
  p.penFrames = in.U32();
  for (uint16_t& frames : p.keyFrames) frames = in.U16();
  p.focused = in.Bool();
  p.quitRequested = in.Bool();
  p.iterations = in.U32();
  if (!in.Done()) return std::nullopt;
  return p;
}

}  // namespace

GameCapture CaptureGame(const GameParts& parts, const NativeCatalogue& catalogue) {
  GameCapture capture;
  ScriptHost& host = parts.host;
  InterpreterCapture interpreter = CaptureInterpreter(host.Lua(), host.Memory(), catalogue);
  capture.native = interpreter.native;
  capture.network = interpreter.network;
  // Leaves with no sections, though `native` and `network` are already set for the caller. The
  // general text serves only when the interpreter gave no reason of its own.
  if (!interpreter.image || capture.native) {
    capture.problem = interpreter.problem.empty() ? "it holds native memory (a socket, a C module's object)"
                                                  : interpreter.problem;
    return capture;
  }
  SurfaceWriter surfaces;
  PcmWriter pcm;
  ByteWriter tables;
  if (!WriteTables(tables, TablesOf(host), surfaces, pcm)) {
    capture.native = true;
    capture.problem = "a plug-in is loaded";
    return capture;
  }
  ByteWriter display;
  WriteDisplay(display, parts.display, surfaces);
  ByteWriter mixer;
  // Without a mixer an empty channel list is still written, since ReadGame turns down a state that
  // lacks one of the sections.
  WriteChannels(mixer, parts.mixer ? parts.mixer->ChannelImages() : std::vector<ChannelImage>{}, pcm);
  ByteWriter progress;
  WriteProgress(progress, host.SavedProgress());
  // Encoded only now: WriteTables and WriteDisplay are both handed `surfaces`, and WriteTables and
  // WriteChannels `pcm`, so a list made earlier could miss what a later writer adds.
  ByteWriter surfaceList;
  WriteSurfaces(surfaceList, surfaces);
  ByteWriter pcmList;
  WritePcm(pcmList, pcm);

  capture.sections.push_back({kHeapTag, EncodeInterpreter(*interpreter.image)});
  capture.sections.push_back({kHostTag, progress.Take()});
  capture.sections.push_back({kSurfacesTag, surfaceList.Take()});
  capture.sections.push_back({kSoundsTag, pcmList.Take()});
  capture.sections.push_back({kTablesTag, tables.Take()});
  capture.sections.push_back({kDisplayTag, display.Take()});
  capture.sections.push_back({kMixerTag, mixer.Take()});
  return capture;
}

std::unique_ptr<LoadedGame> ReadGame(const StateFile& state, const GameParts& parts,
                                     const NativeCatalogue& catalogue, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<LoadedGame> {
    if (error) *error = why;
    return nullptr;
  };
  auto section = [&](uint32_t tag) -> ByteReader {
    const std::vector<uint8_t>* bytes = state.Section(tag);
    return ByteReader(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
  };
  // Runs before anything is decoded, so `*state.Section(kHeapTag)` below never dereferences null.
  for (uint32_t tag : {kHeapTag, kHostTag, kSurfacesTag, kSoundsTag, kTablesTag, kDisplayTag, kMixerTag})
    if (!state.Section(tag)) return fail("a part of it is missing");

  auto loaded = std::make_unique<LoadedGame>();
  ScriptHost& host = parts.host;
  std::string why;
  auto heap = DecodeInterpreter(*state.Section(kHeapTag), &why);
  if (!heap) return fail(why);
  why = CheckInterpreter(*heap, host.Lua(), host.Memory(), catalogue);
  if (!why.empty()) return fail(why);
  loaded->heap = std::move(*heap);

  ByteReader progressIn = section(kHostTag);
  auto progress = ReadProgress(progressIn);
  if (!progress) return fail("its progress is damaged");
  loaded->progress = *progress;

  // Surfaces and sounds are read before the tables, display and mixer, whose readers are given
  // these lists.
  ByteReader surfacesIn = section(kSurfacesTag);
  auto surfaces = ReadSurfaces(surfacesIn);
  if (!surfaces || !surfacesIn.Done()) return fail("its images are damaged");
  ByteReader pcmIn = section(kSoundsTag);
  auto pcm = ReadPcm(pcmIn);
  if (!pcm || !pcmIn.Done()) return fail("its sounds are damaged");

  ByteReader tablesIn = section(kTablesTag);
  if (!host.Inputs().game) return fail("it has no game");
  auto tables = ReadTables(tablesIn, *surfaces, *pcm, *host.Inputs().game, &why);
  if (!tables) return fail(why);
  if (!tablesIn.Done()) return fail("its tables are damaged");
  loaded->tables = std::move(*tables);

  ByteReader displayIn = section(kDisplayTag);
  auto display = ReadDisplay(displayIn, parts.display, *surfaces);
  if (!display || !displayIn.Done()) return fail("its picture does not fit this display");
  // The display draws on the screen or on the image the tables hold as the
  // render target.
  if (display->target && display->target != loaded->tables.targetHold) return fail("its render target is damaged");
  loaded->display = std::move(*display);

  ByteReader mixerIn = section(kMixerTag);
  auto channels = ReadChannels(mixerIn, *pcm);
  if (!channels || !mixerIn.Done()) return fail("its mixer is damaged");
  // Without an initialised mixer the count is 0: a state with no channels then passes and
  // PrepareChannels is skipped, while one with 8 channels is refused, as 8 != 0. Otherwise the
  // counts must be equal and PrepareChannels must accept the images.
  const size_t count = parts.mixer && parts.mixer->Initialised() ? parts.mixer->ChannelCount() : 0;
  if (channels->size() != count || (count > 0 && !parts.mixer->PrepareChannels(*channels)))
    return fail("it was made with other sound settings");
  loaded->channels = std::move(*channels);
  return loaded;
}

// `loaded` must not be null. No step here reports a failure, so whatever can be refused has to be
// refused in ReadGame. The tables, display and channels are moved out, so a LoadedGame serves
// once.
void PutBackGame(const GameParts& parts, std::unique_ptr<LoadedGame> loaded, const NativeCatalogue& catalogue) {
  ScriptHost& host = parts.host;
  RestoreInterpreter(loaded->heap, host.Memory(), catalogue);
  host.PutBackProgress(loaded->progress);
  PutBackTables(TablesOf(host), std::move(loaded->tables));
  PutBackDisplay(parts.display, std::move(loaded->display));
  // The same test as in ReadGame, so channels are left out only where the list was checked to be
  // empty.
  if (parts.mixer && parts.mixer->Initialised()) parts.mixer->PutBackChannels(std::move(loaded->channels));
}

}  // namespace zub
