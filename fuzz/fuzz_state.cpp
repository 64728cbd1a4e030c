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

#include "lib/registry.h"
#include "script/script_host.h"
#include "states/interpreter_state.h"
#include "states/state_file.h"

namespace {

constexpr const char* kGame =
    "t = {} for i = 1, 50 do t[{}] = tostring(i) end\n"
    "co = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end) co()\n"
    "words = string.gmatch('a b c', '%a') words()\n"
    "p = newproxy(true) getmetatable(p).__gc = function() end\n";

struct World {
  std::unique_ptr<zub::ScriptHost> host;
  zub::NativeCatalogue catalogue;
  zub::InterpreterImage image;
  std::vector<uint8_t> file;
};

World& TheWorld() {
  static World world = [] {
    World w;
    zub::HostInputs inputs;
    inputs.bindings = zub::Bindings();
    w.host = std::make_unique<zub::ScriptHost>(inputs);
    if (!w.host->Ready() || luaL_dostring(w.host->Lua(), kGame) != 0) std::abort();
    zub::ScriptHost* host = w.host.get();
    w.catalogue = zub::CatalogueHost(*host);
    auto capture = zub::CaptureInterpreter(host->Lua(), host->Memory(), w.catalogue);
    if (!capture.image) {
      std::fprintf(stderr, "no state: %s\n", capture.problem.c_str());
      std::abort();
    }
    w.image = std::move(*capture.image);
    zub::StateFile state;
    state.build = "fuzz";
    state.sections.push_back({zub::StateTag("HEAP"), zub::EncodeInterpreter(w.image)});
    w.file = zub::EncodeStateFile(state);
    return w;
  }();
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
  const std::vector<uint8_t>* heap = state->Section(zub::StateTag("HEAP"));
  if (!heap) return 0;
  const auto image = zub::DecodeInterpreter(*heap, &error);
  if (!image) {
    if (error.empty()) std::abort();
    return 0;
  }
  zub::ScriptHost& host = *world.host;
  if (!zub::CheckInterpreter(*image, host.Lua(), host.Memory(), world.catalogue).empty()) return 0;
  // Accepted: put in place, then the real state back.
  zub::RestoreInterpreter(*image, host.Memory(), world.catalogue);
  zub::RestoreInterpreter(world.image, host.Memory(), world.catalogue);
  if (!host.Memory().Heap().Check().empty()) std::abort();
  return 0;
}
