/*
 * Loads sounds and music from a game's archive into numbered slots and plays them through the
 * mixer. One template serves both kinds, with specialisations for how an object is made and
 * started. Play remembers the mixer channel it got for a slot, and the volume and channel calls
 * act on that channel. A loaded slot may have no channel, and those calls then succeed without
 * effect.
 */
#include "lib/audio_tables.h"

#include "base/log.h"

namespace zub {

template <>
std::unique_ptr<PackSound> SoundTable::Make() const {
  // A mixer that refused its settings keeps a format nothing can be decoded
  // into (a frequency of 0); nothing plays then, but the sound still loads.
  const bool running = mixer_ && mixer_->Initialised();
  return std::make_unique<PackSound>(running ? mixer_->Format() : AudioFormat{});
}

template <>
std::unique_ptr<PackMusic> MusicTable::Make() const {
  return std::make_unique<PackMusic>();
}

template <>
int SoundTable::Start(PackSound& sound, bool loop) {
  sound.SetLoop(loop);
  // Uses the mixer unchecked, so it must be set; Play calls Start only when it is.
  return mixer_->PlaySample(sound);
}

template <>
int MusicTable::Start(PackMusic& music, bool loop) {
  music.SetLoop(loop);
  return mixer_->PlayModule(music);
}

template <class Object, int Capacity>
void AudioTable<Object, Capacity>::ReportNotLoaded(const char* verb, int slot) const {
  // The volume calls pass no verb and get the table's own volume wording instead.
  const std::string what = verb ? FormatText("%s A %s", verb, texts_.table.object) : texts_.volume;
  Emit(MessageKind::kReported, "TRYING TO %s NOT LOADED! %d", what.c_str(), slot);
}

template <class Object, int Capacity>
void AudioTable<Object, Capacity>::Empty(int slot) {
  // The channel is stopped and forgotten before the slot is released, so later calls on this slot
  // cannot reach the old one.
  if (MixerChannel* channel = channels_[slot]) channel->Stop();
  channels_[slot] = nullptr;
  this->Release(slot);
}

template <class Object, int Capacity>
std::optional<int> AudioTable<Object, Capacity>::Load(int slot, const std::optional<std::string>& name,
                                                      const GameArchive& archive) {
  // Without a name nothing is loaded and the slot is left as it was; the
  // range check still comes first.
  if (!name && this->InRange(slot)) {
    Emit(MessageKind::kReported, Because("its name is no text"), "CANNOT LOAD %s %d", texts_.table.object, slot);
    return std::nullopt;
  }
  const std::string member = name ? AudioMemberName(*name, texts_.suffix) : std::string();
  const auto make = [&] {
    std::unique_ptr<Object> object = Make();
    std::string cause = object->LoadFromPack(archive, member);
    // LoadFromPack answers with the reason it failed, so an empty text means success.
    return cause.empty() ? Loaded<std::unique_ptr<Object>>{std::move(object), {}}
                         : Loaded<std::unique_ptr<Object>>::Failed(std::move(cause));
  };
  const LoadOutcome loaded = Table::Load(slot, make);
  if (loaded == SlotLoad::kNotCreated)
    Emit(MessageKind::kReported, Because(loaded.cause), "CANNOT LOAD %s %d", texts_.table.object, slot);
  // Only kNotCreated is reported above; any other outcome short of kStored returns nothing without
  // a message from here.
  if (loaded != SlotLoad::kStored) return std::nullopt;
  Emit(MessageKind::kAnnounced, "LOADED %s %d - %s", texts_.table.object, slot, member.c_str());
  return slot;
}

template <class Object, int Capacity>
bool AudioTable<Object, Capacity>::Play(int slot, bool loop) {
  Object* object = this->Get(slot);
  if (!object) {
    ReportNotLoaded("PLAY", slot);
    return false;
  }
  // Playing a slot again overwrites its channel, so later calls reach the latest play only.
  // Without a mixer the play is still announced and counts as done.
  channels_[slot] = mixer_ ? mixer_->GetChannel(Start(*object, loop)) : nullptr;
  Emit(MessageKind::kAnnounced, "PLAY %s: %d", texts_.table.object, slot);
  return true;
}

template <class Object, int Capacity>
bool AudioTable<Object, Capacity>::OnChannel(const char* verb, int slot, void (MixerChannel::*operation)()) {
  if (!this->InUse(slot)) {
    ReportNotLoaded(verb, slot);
    return false;
  }
  if (MixerChannel* channel = channels_[slot]) (channel->*operation)();
  return true;
}

template <class Object, int Capacity>
std::optional<uint32_t> AudioTable<Object, Capacity>::Volume(int slot) const {
  if (!this->InUse(slot)) {
    ReportNotLoaded(nullptr, slot);
    return std::nullopt;
  }
  const MixerChannel* channel = channels_[slot];
  // A loaded slot without a channel reads as 0, while a slot not in use gives no value at all.
  return channel ? channel->GetVolume() : 0;
}

template <class Object, int Capacity>
bool AudioTable<Object, Capacity>::SetVolume(int slot, uint32_t volume) {
  if (!this->InUse(slot)) {
    ReportNotLoaded(nullptr, slot);
    return false;
  }
  // The volume goes to the channel and is not kept here, so without a channel the value is
  // dropped.
  if (MixerChannel* channel = channels_[slot]) channel->SetVolume(volume);
  return true;
}

// The member templates are defined in this source file, so a table of another type or capacity
// needs its own line here to link.
template class AudioTable<PackSound, 500>;
template class AudioTable<PackMusic, 50>;

}  // namespace zub
