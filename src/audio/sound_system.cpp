#include "audio/sound_system.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace zub {
namespace {

constexpr uint32_t kMinFrequency = 1000;
constexpr uint32_t kMaxFrequency = 192000;
// Linear interpolation: a handheld's tracker sound, at a fraction of the
// cost of the renderer's default 8-tap filter.
constexpr int32_t kModuleInterpolation = 2;

}  // namespace

void ModuleDeleter::operator()(openmpt_module* module) const { openmpt_module_destroy(module); }

SoundSystem::~SoundSystem() { Shutdown(); }

void SoundSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
  if (!initialised_) output_ = std::move(output);
}

int SoundSystem::Init(uint32_t frequency, uint32_t bits, bool stereo, uint32_t musicChannels,
                      uint32_t effectChannels) {
  if (initialised_) return -1;
  musicChannels = std::clamp<uint32_t>(musicChannels, 1, 64);
  effectChannels = std::clamp<uint32_t>(effectChannels, 8, 128);
  AudioFormat format{frequency, bits == 8 ? 8u : 16u, stereo ? 2u : 1u};
  format_ = format;
  if (frequency < kMinFrequency || frequency > kMaxFrequency) return -2;
  if (!output_) return -3;

  const size_t count = musicChannels + effectChannels;
  {
    std::lock_guard lock(mutex_);
    channels_.reset(new (std::nothrow) MixerChannel[count]);
    if (!channels_) return -2;
    channelCount_ = count;
    musicCount_ = musicChannels;
    mix_.assign(kBlockFrames * format.channels, 0);
    scratch_.assign(kBlockFrames * format.channels, 0);
    outputPaused_ = false;
    initialised_ = true;
  }
  if (!output_->Open(format, [this](uint8_t* bytes, size_t frames) { Render(bytes, frames); })) {
    std::lock_guard lock(mutex_);
    initialised_ = false;
    channels_.reset();
    channelCount_ = 0;
    musicCount_ = 0;
    return -3;
  }
  output_->SetPaused(false);
  return 0;
}

void SoundSystem::Shutdown() {
  if (!initialised_) return;
  output_->Close();  // the output's thread is done once this returns
  std::unique_ptr<MixerChannel[]> channels;
  {
    std::lock_guard lock(mutex_);
    initialised_ = false;
    channels = std::move(channels_);
    channelCount_ = 0;
    musicCount_ = 0;
  }
}

int SoundSystem::PlaySample(const SoundSample& sample) {
  const auto& frames = sample.Frames();
  if (!initialised_ || !frames || frames->frames == 0 || frames->channels != format_.channels) return -1;
  std::lock_guard lock(mutex_);
  for (size_t i = musicCount_; i < channelCount_; ++i) {
    MixerChannel& channel = channels_[i];
    if (!channel.Idle()) continue;
    channel.frames_ = frames;
    channel.position_ = 0;
    channel.loop_ = sample.Loop();
    channel.volume_.store(MixerChannel::kMaxVolume, std::memory_order_relaxed);
    channel.mode_.store(MixerChannel::kPlaying, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

int SoundSystem::PlayModule(const MusicModule& module) {
  if (!initialised_ || !module.Data() || module.Channels() == 0 || module.Channels() > kMaxModuleChannels)
    return -1;
  // The instance is made outside the lock: parsing a module takes a while.
  int error = 0;
  ModuleInstance instance(openmpt_module_create_from_memory2(module.Data(), module.Size(), openmpt_log_func_silent,
                                                             nullptr, openmpt_error_func_ignore, nullptr, &error,
                                                             nullptr, nullptr));
  if (!instance) return -1;
  openmpt_module_set_repeat_count(instance.get(), module.Loop() ? -1 : 0);
  openmpt_module_set_render_param(instance.get(), OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                  kModuleInterpolation);
  // The decoder's default dither adds noise of its own random generator to
  // the 16-bit samples, so no two runs would sound alike.
  openmpt_module_ctl_set_integer(instance.get(), "dither", 0);
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < musicCount_; ++i) {
    MixerChannel& channel = channels_[i];
    if (!channel.Idle()) continue;
    std::swap(channel.module_, instance);  // the previous instance goes when this returns
    channel.volume_.store(MixerChannel::kMaxVolume, std::memory_order_relaxed);
    channel.mode_.store(MixerChannel::kPlaying, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

MixerChannel* SoundSystem::GetChannel(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= channelCount_) return nullptr;
  return &channels_[handle];
}

void SoundSystem::StopRange(size_t first, size_t end) {
  std::lock_guard lock(mutex_);
  for (size_t i = first; i < end && i < channelCount_; ++i) channels_[i].Stop();
}

void SoundSystem::StopAllEffects() { StopRange(musicCount_, channelCount_); }
void SoundSystem::StopAllMusic() { StopRange(0, musicCount_); }

void SoundSystem::PauseOutput() {
  if (!initialised_ || outputPaused_) return;
  outputPaused_ = true;
  output_->SetPaused(true);
}

void SoundSystem::ResumeOutput() {
  if (!initialised_ || !outputPaused_) return;
  outputPaused_ = false;
  output_->SetPaused(false);
}

void SoundSystem::Render(uint8_t* bytes, size_t frames) {
  std::lock_guard lock(mutex_);
  const size_t frameBytes = format_.BytesPerFrame();
  if (!initialised_ || outputPaused_) {
    std::memset(bytes, format_.bits == 8 ? 0x80 : 0, frames * frameBytes);
    return;
  }
  const bool muted = muted_.load(std::memory_order_relaxed);
  const auto start = std::chrono::steady_clock::now();
  renderedFrames_.fetch_add(frames, std::memory_order_relaxed);
  while (frames > 0) {
    const size_t block = std::min(frames, kBlockFrames);
    MixBlock(block);
    // Muted, the mix goes on (so the game's sounds keep their time) unheard.
    if (muted)
      std::memset(bytes, format_.bits == 8 ? 0x80 : 0, block * frameBytes);
    else
      WriteBlock(bytes, block);
    bytes += block * frameBytes;
    frames -= block;
  }
  renderNs_.fetch_add(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count()),
                      std::memory_order_relaxed);
}

void SoundSystem::MixBlock(size_t frames) {
  std::fill_n(mix_.begin(), frames * format_.channels, 0);
  for (size_t i = 0; i < channelCount_; ++i) {
    MixerChannel& channel = channels_[i];
    if (channel.mode_.load(std::memory_order_acquire) != MixerChannel::kPlaying) continue;
    if (i < musicCount_)
      MixModule(channel, frames);
    else
      MixSample(channel, frames);
  }
}

void SoundSystem::MixSample(MixerChannel& channel, size_t frames) {
  const PcmFrames& pcm = *channel.frames_;
  const int32_t volume = static_cast<int32_t>(channel.GetVolume());
  const size_t ch = format_.channels;
  size_t done = 0;
  while (done < frames) {
    const size_t take = std::min(frames - done, pcm.frames - channel.position_);
    if (volume > 0) {
      const int16_t* in = pcm.samples.data() + channel.position_ * ch;
      int32_t* out = mix_.data() + done * ch;
      for (size_t k = 0; k < take * ch; ++k) out[k] += in[k] * volume;
    }
    done += take;
    channel.position_ += take;
    if (channel.position_ == pcm.frames) {
      channel.position_ = 0;
      if (!channel.loop_) {
        channel.mode_.store(MixerChannel::kIdle, std::memory_order_release);
        return;
      }
    }
  }
}

void SoundSystem::MixModule(MixerChannel& channel, size_t frames) {
  openmpt_module* module = channel.module_.get();
  if (!module) {
    channel.mode_.store(MixerChannel::kIdle, std::memory_order_release);
    return;
  }
  const int32_t rate = static_cast<int32_t>(format_.frequency);
  const size_t rendered = format_.channels == 2
                              ? openmpt_module_read_interleaved_stereo(module, rate, frames, scratch_.data())
                              : openmpt_module_read_mono(module, rate, frames, scratch_.data());
  const int32_t volume = static_cast<int32_t>(channel.GetVolume());
  const size_t count = rendered * format_.channels;
  int32_t* out = mix_.data();
  const int16_t* in = scratch_.data();
  for (size_t k = 0; k < count; ++k) out[k] += in[k] * volume;
  // Fewer frames than asked: the song has ended (a looping one never does).
  if (rendered < frames) channel.mode_.store(MixerChannel::kIdle, std::memory_order_release);
}

void SoundSystem::WriteBlock(uint8_t* bytes, size_t frames) const {
  const size_t count = frames * format_.channels;
  const int32_t* in = mix_.data();
  if (format_.bits == 8) {
    for (size_t k = 0; k < count; ++k)
      bytes[k] = static_cast<uint8_t>((std::clamp(in[k] >> 6, -32768, 32767) >> 8) + 128);
  } else {
    int16_t* out = reinterpret_cast<int16_t*>(bytes);
    for (size_t k = 0; k < count; ++k) out[k] = static_cast<int16_t>(std::clamp(in[k] >> 6, -32768, 32767));
  }
}

}  // namespace zub
