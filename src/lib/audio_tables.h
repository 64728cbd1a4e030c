#pragma once
// The sounds (500 slots) and musics (50) that scripts load from the archive,
// and per slot the mixer channel it last started on (a handle into the
// mixer, not owned).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "audio/pack_audio.h"
#include "audio/sound_system.h"
#include "lib/script_table.h"

namespace zub {

struct AudioTexts {
  TableTexts table;
  const char* suffix;  // of the member: ".wav"
  // What the volume functions say of a slot not loaded: "TRYING TO <volume>
  // NOT LOADED! n".
  const char* volume;
};

template <class Object, int Capacity>
class AudioTable final : public ScriptTable<Object, Capacity, std::unique_ptr<Object>, AudioTable<Object, Capacity>> {
  using Table = ScriptTable<Object, Capacity, std::unique_ptr<Object>, AudioTable>;

 public:
  // Without a mixer every start fails, and no slot has a channel.
  AudioTable(const AudioTexts& texts, SoundSystem* mixer)
      : Table(texts.table), texts_(texts), mixer_(mixer) {}

  // The slot, or nothing when the slot is out of range or the load failed.
  // A loaded slot is emptied first. Without a name nothing is loaded and the
  // slot is left as it was.
  std::optional<int> Load(int slot, const std::optional<std::string>& name, const GameArchive& archive);
  // False when the slot is not loaded; true also when no channel was free.
  bool Play(int slot, bool loop);
  bool Pause(int slot) { return OnChannel("PAUSE", slot, &MixerChannel::Pause); }
  bool Resume(int slot) { return OnChannel("RESUME", slot, &MixerChannel::Resume); }
  bool Stop(int slot) { return OnChannel("STOP", slot, &MixerChannel::Stop); }
  // Nothing when the slot is not loaded; 0 when it has no channel.
  std::optional<uint32_t> Volume(int slot) const;
  bool SetVolume(int slot, uint32_t volume);

  MixerChannel* Channel(int slot) const { return this->InUse(slot) ? channels_[slot] : nullptr; }
  SoundSystem* Mixer() const { return mixer_; }
  // For a save state: the channel a slot last started on.
  void PutBackChannel(int slot, MixerChannel* channel) { channels_[static_cast<size_t>(slot)] = channel; }

 private:
  friend Table;
  // Its channel stopped, then the object deleted. Earlier overlapping starts
  // share the decoded frames (or own their module instance), so they may go
  // on after the object is gone.
  void Empty(int slot);
  bool OnChannel(const char* verb, int slot, void (MixerChannel::*operation)());
  // "TRYING TO PLAY A SOUND NOT LOADED! n" for a verb; for none, the
  // volume functions' own text.
  void ReportNotLoaded(const char* verb, int slot) const;
  std::unique_ptr<Object> Make() const;
  int Start(Object& object, bool loop);

  AudioTexts texts_;
  SoundSystem* mixer_;
  std::array<MixerChannel*, Capacity> channels_{};
};

using SoundTable = AudioTable<PackSound, 500>;
using MusicTable = AudioTable<PackMusic, 50>;

}  // namespace zub
