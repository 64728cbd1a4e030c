#pragma once
// The sound and music tables of the script host: numbered slots holding
// loaded effects and modules, and per slot the mixer channel it last started
// on (a handle into the mixer, not owned).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/pack_audio.h"
#include "audio/sound_system.h"
#include "base/slot_load.h"
#include "base/slot_table.h"

namespace zub {

// What one operation of a table reports when its slot is not loaded.
enum class AudioOp { kPlay, kPause, kResume, kStop, kVolume };

// The differences between the two tables: object, size, member suffix, how a
// start is made, and the messages.
struct SoundKind {
  using Object = PackSound;
  static constexpr int kCapacity = 500;
  static constexpr const char* kSuffix = ".wav";
  static constexpr SlotNames kLoadNames{"LOADSOUND", "SOUND", "SOUNDS"};
  static std::unique_ptr<PackSound> Create(const SoundSystem* mixer);
  static int Start(SoundSystem& mixer, PackSound& sound, bool loop);
  static void Loaded(int slot, const std::string& member);
  static void CannotLoad(int slot);
  static void Played(int slot);
  static void NotLoaded(AudioOp op, int slot);
  static void DestroyOutOfRange(int slot);
};

struct MusicKind {
  using Object = PackMusic;
  static constexpr int kCapacity = 50;
  static constexpr const char* kSuffix = ".mod";
  static constexpr SlotNames kLoadNames{"LOADMUSIC", "MUSIC", "MUSICS"};
  static std::unique_ptr<PackMusic> Create(const SoundSystem* mixer);
  static int Start(SoundSystem& mixer, PackMusic& music, bool loop);
  static void Loaded(int slot, const std::string& member);
  static void CannotLoad(int slot);
  static void Played(int slot);
  static void NotLoaded(AudioOp op, int slot);
  static void DestroyOutOfRange(int slot);
};

// The member name of a load: `name` itself when it ends in `suffix` (any
// letter case) and is longer than 3 characters, else `name` + `suffix`.
std::string AudioMemberName(const std::string& name, const char* suffix);

template <class Kind>
class AudioTable {
 public:
  using Object = typename Kind::Object;
  static constexpr int kCapacity = Kind::kCapacity;

  // The slot of a load without an index: the lowest free one, or kCapacity.
  int FreeSlot() const;
  // The slot, or nothing when the slot is out of range or the load failed.
  // A loaded slot is emptied first. Without a name nothing is loaded and the
  // slot is left as it was.
  std::optional<int> Load(int slot, const std::optional<std::string>& name, SoundSystem* mixer,
                            const GameArchive& archive);
  // False when the slot is not loaded; true also when no channel was free.
  bool Play(int slot, bool loop, SoundSystem* mixer);
  bool Pause(int slot) { return OnChannel(AudioOp::kPause, slot, &MixerChannel::Pause); }
  bool Resume(int slot) { return OnChannel(AudioOp::kResume, slot, &MixerChannel::Resume); }
  bool Stop(int slot) { return OnChannel(AudioOp::kStop, slot, &MixerChannel::Stop); }
  // Nothing when the slot is not loaded; 0 when it has no channel.
  std::optional<uint32_t> Volume(int slot) const;
  bool SetVolume(int slot, uint32_t volume);
  // False only for an index out of range.
  bool Destroy(int slot);
  // Deletes every object and frees both arrays; channels must be stopped.
  void Clear();

  bool Loaded(int slot) const { return objects_.InUse(slot); }
  int Length() const { return objects_.Length(); }
  Object* Get(int slot) const { return objects_.Get(slot); }
  MixerChannel* Channel(int slot) const { return Loaded(slot) ? channels_[slot] : nullptr; }

 private:
  bool OnChannel(AudioOp op, int slot, void (MixerChannel::*operation)());
  void Empty(int slot);

  SlotTable<Object, kCapacity> objects_;
  std::vector<MixerChannel*> channels_;  // always as long as the object array
};

using SoundTable = AudioTable<SoundKind>;
using MusicTable = AudioTable<MusicKind>;

struct AudioState {
  SoundTable sounds;
  MusicTable musics;

  // Teardown: every channel stopped, then sounds and musics deleted.
  void Clear(SoundSystem* mixer);
};

}  // namespace zub
