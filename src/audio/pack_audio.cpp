#include "audio/pack_audio.h"

#include "base/case_folding.h"

namespace zub {

std::string AudioMemberName(const std::string& name, const char* suffix) {
  if (name.size() > 3 && EndsWithNoCase(name, suffix)) return name;
  return name + suffix;
}

bool PackSound::LoadFromPack(const GameArchive& archive, const std::string& member) {
  const auto bytes = archive.Extract(member);
  return bytes && LoadFromMemory(bytes->data(), bytes->size(), true) == 0;
}

bool PackMusic::LoadFromPack(const GameArchive& archive, const std::string& member) {
  const auto bytes = archive.Extract(member);
  return bytes && LoadFromMemory(bytes->data(), bytes->size(), true) == 0;
}

}  // namespace zub
