// Save states from anyone: the reader refuses what is not a state of this
// game and build with a reason, and one that passes every check is put in
// place without harm. The checksum is not checked (a fuzzer cannot make
// one). An input that begins as a state file is read as one; any other is a
// list of changes (4 bytes of position, 1 of xor) to a real state, made at
// start, so that the checks deep inside a state are reached in every build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/offline_audio.h"
#include "lib/registry.h"
#include "script/script_host.h"
#include "states/game_state.h"
#include "states/interpreter_state.h"
#include "states/state_file.h"

namespace {

constexpr const char* kGame =
    "t = {} for i = 1, 50 do t[{}] = tostring(i) end\n"
    "co = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end) co()\n"
    "words = string.gmatch('a b c', '%a') words()\n"
    "p = newproxy(true) getmetatable(p).__gc = function() end\n"
    "createimage(3, 16, 8) rendertarget(3) fillrect(0, 0, 8, 8, 255, 0, 0) rendertarget()\n"
    "print(1, 1, 'HI', 0, 255, 0)\n";

struct World {
  // A game of no files: the state's tables need a game for their random
  // numbers.
  zub::GameContext game{std::string("/nonexistent/zub-fuzz-game")};
  std::unique_ptr<zub::Display> display;
  zub::SoundSystem mixer;
  std::unique_ptr<zub::ScriptHost> host;
  zub::NativeCatalogue catalogue;
  std::vector<uint8_t> file;    // the real state, encoded
  zub::StateFile state;         // and decoded
};

World& TheWorld() {
  static World world;
  static const bool made = [] {
    World& w = world;
    w.display = zub::Display::Create(240, 320, 0);
    w.mixer.SetOutput(std::make_unique<zub::OfflineAudioOutput>());
    if (w.mixer.Init(22050, 16, true, 2, 8) != 0) std::abort();
    zub::HostInputs inputs;
    inputs.display = w.display.get();
    inputs.sound = &w.mixer;
    inputs.bindings = zub::Bindings();
    inputs.game = &w.game;
    w.host = std::make_unique<zub::ScriptHost>(inputs);
    if (!w.host->Ready()) std::abort();
    {
      zub::ScriptHost::FrameScope frame(*w.host, w.display.get());
      if (luaL_dostring(w.host->Lua(), kGame) != 0) std::abort();
    }
    w.catalogue = zub::CatalogueHost(*w.host);
    zub::GameCapture capture = zub::CaptureGame({*w.host, *w.display, &w.mixer}, w.catalogue);
    if (!capture.problem.empty()) {
      std::fprintf(stderr, "no state: %s\n", capture.problem.c_str());
      std::abort();
    }
    w.state.build = "fuzz";
    w.state.sections = std::move(capture.sections);
    w.file = zub::EncodeStateFile(w.state);
    return true;
  }();
  (void)made;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = TheWorld();
  std::vector<uint8_t> file;
  if (size >= 8 && std::memcmp(data, "ZUBSTATE", 8) == 0) {
    file.assign(data, data + size);
  } else {
    file = world.file;
    for (size_t i = 0; i + 5 <= size; i += 5) {
      uint32_t at;
      std::memcpy(&at, data + i, 4);
      file[at % file.size()] ^= data[i + 4];
    }
  }
  std::string error;
  const auto state = zub::DecodeStateFile(file, &error, false);
  if (!state) {
    if (error.empty()) std::abort();
    return 0;
  }
  const zub::GameParts parts{*world.host, *world.display, &world.mixer};
  auto loaded = zub::ReadGame(*state, parts, world.catalogue, &error);
  if (!loaded) {
    if (error.empty()) std::abort();
    return 0;
  }
  // Accepted: put in place, then the real state back.
  zub::PutBackGame(parts, std::move(loaded), world.catalogue);
  auto real = zub::ReadGame(world.state, parts, world.catalogue, &error);
  if (!real) std::abort();
  zub::PutBackGame(parts, std::move(real), world.catalogue);
  if (!world.host->Memory().Heap().Check().empty()) std::abort();
  return 0;
}
