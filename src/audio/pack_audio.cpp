/*
 * Extracts a member's bytes and hands them to the base class loader, asking for a copy because the
 * extracted bytes end with the call.
 */
#include "audio/pack_audio.h"

#include "storage/resource_pack.h"

namespace zub {

bool PackSound::LoadFromPack(const std::string& member) {
  const auto bytes = ExtractMember(member);
  return bytes && LoadFromMemory(bytes->data(), bytes->size(), true) == 0;
}

bool PackMusic::LoadFromPack(const std::string& member) {
  const auto bytes = ExtractMember(member);
  return bytes && LoadFromMemory(bytes->data(), bytes->size(), true) == 0;
}

}  // namespace zub
