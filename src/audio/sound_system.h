#pragma once
// The software mixer: music channels first, then effect channels. Rendering
// runs on the output's thread (or, offline, on the caller's thread through
// Render); rendering, starts and stop-alls take the mixer's one lock, while
// the MixerChannel operations are single atomic operations without it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/audio_output.h"
#include "audio/music_module.h"
#include "audio/sound_sample.h"

struct openmpt_module;

namespace zub {

struct ModuleDeleter {
  void operator()(openmpt_module* module) const;
};
using ModuleInstance = std::unique_ptr<openmpt_module, ModuleDeleter>;

// A run of equal reads from a module's renderer: `count` reads of `frames`.
struct ModuleReads {
  uint16_t frames = 0;
  uint32_t count = 0;
};

class MixerChannel {
 public:
  static constexpr uint32_t kMaxVolume = 64;

  // Idle and unpaused.
  void Stop() { mode_.store(kIdle, std::memory_order_release); }
  // Pause and Resume act only on a channel that is not idle.
  void Pause() {
    uint8_t playing = kPlaying;
    mode_.compare_exchange_strong(playing, kPaused, std::memory_order_acq_rel);
  }
  void Resume() {
    uint8_t paused = kPaused;
    mode_.compare_exchange_strong(paused, kPlaying, std::memory_order_acq_rel);
  }
  void SetVolume(uint32_t volume) {
    volume_.store(static_cast<uint8_t>(volume > kMaxVolume ? kMaxVolume : volume), std::memory_order_relaxed);
  }
  uint32_t GetVolume() const { return volume_.load(std::memory_order_relaxed); }
  bool Idle() const { return mode_.load(std::memory_order_acquire) == kIdle; }
  bool Paused() const { return mode_.load(std::memory_order_acquire) == kPaused; }

 private:
  friend class SoundSystem;
  enum : uint8_t { kIdle, kPlaying, kPaused };

  std::atomic<uint8_t> mode_{kIdle};
  std::atomic<uint8_t> volume_{kMaxVolume};
  // Touched only under the mixer's lock.
  std::shared_ptr<const PcmFrames> frames_;
  size_t position_ = 0;
  bool loop_ = false;
  ModuleInstance module_;
  // What the module was made from and every read of it since, so that a
  // save state can make it again and bring it to exactly where it is (its
  // renderer cannot be asked for its state, nor set to a sample).
  std::shared_ptr<const std::vector<uint8_t>> moduleBytes_;
  bool moduleLoop_ = false;
  std::vector<ModuleReads> reads_;
};

// A channel as a save state holds it.
struct ChannelImage {
  uint8_t mode = 0;  // idle, playing, paused
  uint8_t volume = MixerChannel::kMaxVolume;
  // An effect: its sound and where it is.
  std::shared_ptr<const PcmFrames> frames;
  size_t position = 0;
  bool loop = false;
  // A music: its module's bytes, and its reads.
  std::shared_ptr<const std::vector<uint8_t>> module;
  bool moduleLoop = false;
  std::vector<ModuleReads> reads;
  // Made again by PrepareChannels, read to where it was.
  ModuleInstance instance;
};

class SoundSystem {
 public:
  static constexpr uint32_t kMaxModuleChannels = 32;

  SoundSystem() = default;
  virtual ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // The output that Init opens; without one Init fails and the game is silent.
  void SetOutput(std::unique_ptr<AudioOutput> output);

  // 0, or negative: -1 already initialised, -2 unusable format or no memory,
  // -3 no output device. Channel counts are bounded: music 1 to 64, effects
  // 8 to 128.
  int Init(uint32_t frequency, uint32_t bits, bool stereo, uint32_t musicChannels,
           uint32_t effectChannels);
  // Stops the output and frees the channels; a second call does nothing.
  void Shutdown();
  bool Initialised() const { return initialised_; }
  // The output format: the one Init was given, else the defaults.
  const AudioFormat& Format() const { return format_; }

  // Handles, or negative when nothing could be started.
  int PlaySample(const SoundSample& sample);
  int PlayModule(const MusicModule& module);
  // The channel of a handle; null for a negative or too large one.
  MixerChannel* GetChannel(int handle);
  // The handle of a channel of this mixer; -1 for null or another's.
  int HandleOf(const MixerChannel* channel) const;
  uint32_t MusicChannelCount() const { return musicCount_; }
  uint32_t ChannelCount() const { return static_cast<uint32_t>(channelCount_); }

  void StopAllEffects();
  void StopAllMusic();

  // No effect before Init or when already paused (resp. running).
  void PauseOutput();
  void ResumeOutput();
  bool OutputPaused() const { return outputPaused_; }

  // While held, the output is silent and mixes nothing: the game's sound is
  // mixed by Advance instead, in the game's time (running fast or slowly,
  // the game's frames and the device's clock part).
  void SetHeld(bool held) { held_.store(held, std::memory_order_relaxed); }
  bool Held() const { return held_.load(std::memory_order_relaxed); }
  // Mixes `frames` frames and lets them go unheard.
  void Advance(size_t frames);

  // The player's mute: the output is silent, the game's volumes unchanged.
  void SetMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  bool Muted() const { return muted_.load(std::memory_order_relaxed); }

  // The channels as they are now, music channels first.
  std::vector<ChannelImage> ChannelImages();
  // Checks channels for this mixer and makes each music channel's module
  // again from its bytes, read again as it was read, so that it goes on
  // exactly where it was (the renderer can be asked neither for its state
  // nor to go to a sample). False when the count is not this mixer's or a
  // module or sound does not fit it. Nothing of the mixer changes.
  bool PrepareChannels(std::vector<ChannelImage>& images) const;
  // Puts prepared channels in place of the mixer's.
  void PutBackChannels(std::vector<ChannelImage> images);

  // Mixes `frames` frames in the output format into `bytes`; silence before
  // Init and while the output is paused. The output's thread calls it, and
  // an offline owner calls it on its own thread.
  void Render(uint8_t* bytes, size_t frames);

  // The mixer's work since the last call: the time Render took and the
  // frames of sound it made, for the share of real time the mixing takes.
  struct Load {
    uint64_t nanoseconds = 0, frames = 0;
  };
  Load TakeLoad() {
    return {renderNs_.exchange(0, std::memory_order_relaxed), renderedFrames_.exchange(0, std::memory_order_relaxed)};
  }

 private:
  static constexpr size_t kBlockFrames = 512;

  void MixBlock(size_t frames);
  void MixSample(MixerChannel& channel, size_t frames);
  void MixModule(MixerChannel& channel, size_t frames);
  void WriteBlock(uint8_t* bytes, size_t frames) const;
  void StopRange(size_t first, size_t end);
  ModuleInstance MakeInstance(const uint8_t* data, size_t size, bool loop) const;

  std::unique_ptr<AudioOutput> output_;
  AudioFormat format_;
  bool initialised_ = false;
  std::atomic<bool> outputPaused_{false};
  std::atomic<bool> muted_{false};
  std::atomic<bool> held_{false};
  std::atomic<uint64_t> renderNs_{0}, renderedFrames_{0};
  uint32_t musicCount_ = 0;

  std::mutex mutex_;
  std::unique_ptr<MixerChannel[]> channels_;
  size_t channelCount_ = 0;
  std::vector<int32_t> mix_;      // one block, interleaved
  std::vector<int16_t> scratch_;  // one block of one module
};

}  // namespace zub
