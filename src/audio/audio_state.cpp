/*
 * Runs the numbered slots of sounds and musics for the script host, with one template for the slot
 * logic and two kind structs that supply the object, the start and the messages. A load builds an
 * object and stores it by way of LoadIntoSlot; Play starts it on the mixer and keeps the channel
 * it got. Later pause, resume, stop and volume calls go through that stored pointer, so they reach
 * only the latest start of a slot. At teardown the channels have to be stopped before the tables
 * are cleared, which is the order AudioState::Clear keeps.
 */
#include "audio/audio_state.h"

#include "base/case_folding.h"
#include "base/log.h"

namespace zub {

// With ".wav", "Boom.WAV" comes back as it is, "boom" becomes "boom.wav" and "boom.mod" becomes
// "boom.mod.wav", since no other suffix is recognised.
std::string AudioMemberName(const std::string& name, const char* suffix) {
  if (name.size() > 3 && EndsWithNoCase(name, suffix)) return name;
  return name + suffix;
}

// Sounds.

std::unique_ptr<PackSound> SoundKind::Create(const SoundSystem* mixer) {
  // A mixer that refused its settings keeps a format nothing can be decoded
  // into (a frequency of 0); nothing plays then, but the sound still loads.
  const bool running = mixer && mixer->Initialised();
  // The fallback is 44100 Hz, 16 bits, stereo. The format is fixed at construction, and PlaySample
  // later refuses frames whose channel count differs from the mixer's.
  return std::make_unique<PackSound>(running ? mixer->Format() : AudioFormat{});
}
// The loop flag has to be set before the start, because PlaySample copies it into the channel.
// Changing it afterwards does not affect a channel that already plays.
int SoundKind::Start(SoundSystem& mixer, PackSound& sound, bool loop) {
  sound.SetLoop(loop);
  return mixer.PlaySample(sound);
}
void SoundKind::Loaded(int slot, const std::string& member) { Announced("LOADED SOUND %d - %s", slot, member.c_str()); }
void SoundKind::CannotLoad(int slot) { Reported("CANNOT LOAD SOUND %d", slot); }
void SoundKind::Played(int slot) { Announced("PLAY SOUND: %d", slot); }
void SoundKind::NotLoaded(AudioOp op, int slot) {
  switch (op) {
    case AudioOp::kPlay: return Reported("TRYING TO PLAY A SOUND NOT LOADED! %d", slot);
    case AudioOp::kPause: return Reported("TRYING TO PAUSE A SOUND NOT LOADED! %d", slot);
    case AudioOp::kResume: return Reported("TRYING TO RESUME A SOUND NOT LOADED! %d", slot);
    case AudioOp::kStop: return Reported("TRYING TO STOP A SOUND NOT LOADED! %d", slot);
    case AudioOp::kVolume: return Reported("TRYING TO SOUNDVOLUME A SOUND NOT LOADED! %d", slot);
  }
}
void SoundKind::DestroyOutOfRange(int slot) {
  Reported("DESTROYSOUND: OUTBOUND SOUNDS INDEX %d - MAX: %d", slot, kCapacity);
}

// Musics.

std::unique_ptr<PackMusic> MusicKind::Create(const SoundSystem*) { return std::make_unique<PackMusic>(); }
// As for sounds, the flag comes first: PlayModule turns it into the repeat count of the instance
// it makes.
int MusicKind::Start(SoundSystem& mixer, PackMusic& music, bool loop) {
  music.SetLoop(loop);
  return mixer.PlayModule(music);
}
void MusicKind::Loaded(int slot, const std::string& member) { Announced("LOADED MUSIC %d - %s", slot, member.c_str()); }
void MusicKind::CannotLoad(int slot) { Reported("CANNOT LOAD MUSIC %d", slot); }
void MusicKind::Played(int slot) { Announced("PLAY MUSIC: %d", slot); }
void MusicKind::NotLoaded(AudioOp op, int slot) {
  switch (op) {
    case AudioOp::kPlay: return Reported("TRYING TO PLAY A MUSIC NOT LOADED! %d", slot);
    case AudioOp::kPause: return Reported("TRYING TO PAUSE A MUSIC NOT LOADED! %d", slot);
    case AudioOp::kResume: return Reported("TRYING TO RESUME A MUSIC NOT LOADED! %d", slot);
    case AudioOp::kStop: return Reported("TRYING TO STOP A MUSIC NOT LOADED! %d", slot);
    case AudioOp::kVolume: return Reported("TRYING TO MUSICVOLUME A SOUND NOT LOADED! %d", slot);
  }
}
void MusicKind::DestroyOutOfRange(int slot) {
  Reported("DESTROYMUSIC: OUTBOUND MUSIC INDEX %d - MAX: %d", slot, kCapacity);
}

// The tables.

template <class Kind>
int AudioTable<Kind>::FreeSlot() const {
  return objects_.AutomaticSlot();
}

template <class Kind>
void AudioTable<Kind>::Empty(int slot) {
  // This return comes before channels_ is indexed, as the vector is only as long as the object
  // array.
  if (!objects_.InUse(slot)) return;
  if (MixerChannel* channel = channels_[slot]) channel->Stop();
  channels_[slot] = nullptr;
  // Earlier overlapping starts share the decoded frames (or own their module
  // instance), so they may go on after the object is gone.
  objects_.Release(slot);
}

template <class Kind>
std::optional<int> AudioTable<Kind>::Load(int slot, const std::optional<std::string>& name,
                                          SoundSystem* mixer, const GameArchive& archive) {
  // Without a name nothing is loaded and the slot is left as it was; the
  // range check still comes first.
  if (!name && objects_.InRange(slot)) {
    Kind::CannotLoad(slot);
    return std::nullopt;
  }
  // Without a name this point is reached only for a slot out of range, so the empty member name is
  // never that of a slot in range.
  const std::string member = name ? AudioMemberName(*name, Kind::kSuffix) : std::string();
  // Brings channels_ to the length of the object array before the slot is emptied. Entries added
  // by the growth start as nullptr, existing ones keep their channel.
  const auto release = [this](int s) {
    channels_.resize(static_cast<size_t>(objects_.Length()), nullptr);
    Empty(s);
  };
  const auto make = [&] {
    auto object = Kind::Create(mixer);
    if (object && !object->LoadFromPack(archive, member)) object.reset();
    return object;
  };
  const SlotLoad loaded = LoadIntoSlot(objects_, slot, Kind::kLoadNames, release, make);
  // Only kNotCreated gets the kind's own message here; any other result short of kStored just
  // returns nothing.
  if (loaded == SlotLoad::kNotCreated) Kind::CannotLoad(slot);
  if (loaded != SlotLoad::kStored) return std::nullopt;
  Kind::Loaded(slot, member);
  return slot;
}

// A start that finds no idle channel gives the handle -1, which GetChannel turns into nullptr. The
// slot's old pointer is overwritten even then, so an earlier start that still sounds can no longer
// be controlled through this slot.
template <class Kind>
bool AudioTable<Kind>::Play(int slot, bool loop, SoundSystem* mixer) {
  Object* object = objects_.Get(slot);
  if (!object) {
    Kind::NotLoaded(AudioOp::kPlay, slot);
    return false;
  }
  // Without a mixer every start fails, and the slot has no channel.
  channels_[slot] = mixer ? mixer->GetChannel(Kind::Start(*mixer, *object, loop)) : nullptr;
  Kind::Played(slot);
  return true;
}

// Pause, Resume and Stop share this path and differ only in the member function passed in. A
// loaded slot without a channel counts as success and nothing is called.
template <class Kind>
bool AudioTable<Kind>::OnChannel(AudioOp op, int slot, void (MixerChannel::*operation)()) {
  if (!objects_.InUse(slot)) {
    Kind::NotLoaded(op, slot);
    return false;
  }
  if (MixerChannel* channel = channels_[slot]) (channel->*operation)();
  return true;
}

template <class Kind>
std::optional<uint32_t> AudioTable<Kind>::Volume(int slot) const {
  if (!objects_.InUse(slot)) {
    Kind::NotLoaded(AudioOp::kVolume, slot);
    return std::nullopt;
  }
  const MixerChannel* channel = channels_[slot];
  return channel ? channel->GetVolume() : 0;
}

template <class Kind>
bool AudioTable<Kind>::SetVolume(int slot, uint32_t volume) {
  if (!objects_.InUse(slot)) {
    Kind::NotLoaded(AudioOp::kVolume, slot);
    return false;
  }
  if (MixerChannel* channel = channels_[slot]) channel->SetVolume(volume);
  return true;
}

template <class Kind>
bool AudioTable<Kind>::Destroy(int slot) {
  if (!objects_.InRange(slot)) {
    Kind::DestroyOutOfRange(slot);
    return false;
  }
  Empty(slot);
  return true;
}

// Unlike Empty, this drops the channel pointers without stopping anything.
template <class Kind>
void AudioTable<Kind>::Clear() {
  for (int slot = 0; slot < kCapacity; ++slot)
    if (objects_.InUse(slot)) objects_.Release(slot);
  objects_.Clear();
  channels_.clear();
  channels_.shrink_to_fit();
}

// The member templates are defined in this source file, so other files can link only against the
// kinds instantiated here. A new kind needs its own line.
template class AudioTable<SoundKind>;
template class AudioTable<MusicKind>;

// The mixer stops whole channel ranges, which also reaches earlier overlapping starts that no slot
// points to any more. Without a mixer only the objects are deleted.
void AudioState::Clear(SoundSystem* mixer) {
  if (mixer) {
    mixer->StopAllEffects();
    mixer->StopAllMusic();
  }
  sounds.Clear();
  musics.Clear();
}

}  // namespace zub
