/*
 * Loads sounds and musics from archive members: the bytes are extracted, handed to the base
 * class's LoadFromMemory, and its result code is turned into text. An empty string means success,
 * anything else is the reason for the failure.
 */
#include "audio/pack_audio.h"

#include "base/case_folding.h"

namespace zub {

std::string AudioMemberName(const std::string& name, const char* suffix) {
  if (name.size() > 3 && EndsWithNoCase(name, suffix)) return name;
  return name + suffix;
}

std::string PackSound::LoadFromPack(const GameArchive& archive, const std::string& member) {
  const MemberBytes bytes = archive.Extract(member);
  // A failed extraction passes on its own cause, before any decoding is tried.
  if (!bytes) return bytes.cause;
  const std::string name = AsciiLowered(member);
  switch (LoadFromMemory(bytes->data(), bytes->size(), true)) {
    case 0: return {};
    case -2: return name + ": its samples came to nothing at the mixer's rate";
    default: return name + " is no WAVE file the player plays (RIFF WAVE, PCM or MS ADPCM, complete)";
  }
}

std::string PackMusic::LoadFromPack(const GameArchive& archive, const std::string& member) {
  const MemberBytes bytes = archive.Extract(member);
  if (!bytes) return bytes.cause;
  const std::string name = AsciiLowered(member);
  // The copy is required here: without it MusicModule would keep a pointer into `bytes`, which is
  // gone when this function returns.
  switch (LoadFromMemory(bytes->data(), bytes->size(), true)) {
    case 0: return {};
    case -2: return name + " is cut short: its header announces more patterns and samples than it holds";
    case -3: return name + " does not decode as a module";
    case -4: return name + " decodes as another kind of module than MOD";
    default: return name + " is no MOD module (no known signature, or an empty or too long song)";
  }
}

}  // namespace zub
