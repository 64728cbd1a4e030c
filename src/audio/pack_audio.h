#pragma once
// Sound effects and music loaded from members of the game's archive.
#include <string>

#include "audio/music_module.h"
#include "audio/sound_sample.h"
#include "storage/game_context.h"

namespace zub {

// The members sounds and musics are loaded from: NAME.wav and NAME.mod.
inline constexpr const char* kSoundSuffix = ".wav";
inline constexpr const char* kMusicSuffix = ".mod";

// The member name of a load: `name` itself when it ends in `suffix` (any
// letter case) and is longer than 3 characters, else `name` + `suffix`.
std::string AudioMemberName(const std::string& name, const char* suffix);

class PackSound : public SoundSample {
 public:
  using SoundSample::SoundSample;
  ~PackSound() override = default;
  // Extracts the member from the archive and decodes it. Empty, or why not:
  // the archive or the member is missing, or the member is no playable WAVE
  // file.
  std::string LoadFromPack(const GameArchive& archive, const std::string& member);
};

class PackMusic : public MusicModule {
 public:
  ~PackMusic() override = default;
  // The same for a four-channel-or-more MOD module.
  std::string LoadFromPack(const GameArchive& archive, const std::string& member);
};

}  // namespace zub
