#include "audio/pack_audio.h"


namespace zub {

bool PackSound::LoadFromPack(const GameArchive& archive, const std::string& member) {
  const auto bytes = archive.Extract(member);
  return bytes && LoadFromMemory(bytes->data(), bytes->size(), true) == 0;
}

bool PackMusic::LoadFromPack(const GameArchive& archive, const std::string& member) {
  const auto bytes = archive.Extract(member);
  return bytes && LoadFromMemory(bytes->data(), bytes->size(), true) == 0;
}

}  // namespace zub
