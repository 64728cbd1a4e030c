/*
 * Mixes all playing channels into the one stream that the output asks for. The channels lie in a
 * single array, music first and effects behind, so an index tells the type of a channel and is
 * also its handle. A start claims an idle channel; Render then works block by block, MixBlock
 * adding up the channels in 32-bit sums and WriteBlock scaling and clamping them into the output's
 * format. The mutex covers the channel array and the mix buffers, which starts, saves and the
 * output's thread share. The order is SetOutput, Init, starts, Shutdown.
 */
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

// The output's callback holds `this`, so the output has to be closed before the members go.
SoundSystem::~SoundSystem() { Shutdown(); }

void SoundSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
  // Once initialised, the current output holds the callback and stays; the one passed in is then
  // destroyed with the argument.
  if (!initialised_) output_ = std::move(output);
}

// Returns 0, or -1 when already initialised, -2 for a frequency out of range or no memory for the
// channels, -3 when there is no output or it does not open.
int SoundSystem::Init(uint32_t frequency, uint32_t bits, bool stereo, uint32_t musicChannels,
                      uint32_t effectChannels) {
  if (initialised_) return -1;
  // Counts out of range are adjusted, not refused: 0 music channels become 1, and 200 effect
  // channels become 128.
  musicChannels = std::clamp<uint32_t>(musicChannels, 1, 64);
  effectChannels = std::clamp<uint32_t>(effectChannels, 8, 128);
  AudioFormat format{frequency, bits == 8 ? 8u : 16u, stereo ? 2u : 1u};
  // Stored before the checks, so a refused Init leaves the requested format behind.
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
    // Both buffers hold exactly one block, which is why the mixing functions must never be asked
    // for more than kBlockFrames.
    mix_.assign(kBlockFrames * format.channels, 0);
    scratch_.assign(kBlockFrames * format.channels, 0);
    outputPaused_ = false;
    initialised_ = true;
  }
  // Everything Render needs is in place before this call, as the output may ask for samples from
  // here on. The lock has been let go because Render takes it too.
  if (!output_->Open(format, [this](uint8_t* bytes, size_t frames) { Render(bytes, frames); })) {
    // Takes the setup back, so that a later Init can try again.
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
  // Called without the lock: a callback waiting for the mutex could otherwise never finish, and
  // Close would wait for it.
  output_->Close();  // the output's thread is done once this returns
  std::unique_ptr<MixerChannel[]> channels;
  {
    std::lock_guard lock(mutex_);
    initialised_ = false;
    // The array is only moved out under the lock. It is freed at the end of the function, after
    // the mutex is released, and pointers given out by GetChannel are invalid from then on.
    channels = std::move(channels_);
    channelCount_ = 0;
    musicCount_ = 0;
  }
}

int SoundSystem::PlaySample(const SoundSample& sample) {
  const auto& frames = sample.Frames();
  // Frames must have the output's channel count, since MixSample adds them sample by sample. Empty
  // frames are refused because a looping channel without frames would keep MixSample going round
  // forever.
  if (!initialised_ || !frames || frames->frames == 0 || frames->channels != format_.channels) return -1;
  std::lock_guard lock(mutex_);
  // Effects begin behind the music: with 8 music and 16 effect channels the handles given here are
  // 8 to 23. When none is idle the start fails with -1, and no playing sound is cut off.
  for (size_t i = musicCount_; i < channelCount_; ++i) {
    MixerChannel& channel = channels_[i];
    if (!channel.Idle()) continue;
    channel.frames_ = frames;
    channel.position_ = 0;
    channel.loop_ = sample.Loop();
    channel.volume_.store(MixerChannel::kMaxVolume, std::memory_order_relaxed);
    // The mode is stored last and with release order, so a reader that sees kPlaying also sees the
    // frames, position and loop flag set above.
    channel.mode_.store(MixerChannel::kPlaying, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

// Both a new start and a restored channel get their instance here, so the two render with the same
// settings. The result is null when the library refuses the data.
ModuleInstance SoundSystem::MakeInstance(const uint8_t* data, size_t size, bool loop) const {
  int error = 0;
  ModuleInstance instance(openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr,
                                                             openmpt_error_func_ignore, nullptr, &error, nullptr,
                                                             nullptr));
  if (!instance) return instance;
  // For the library, -1 repeats without end and 0 plays the song once.
  openmpt_module_set_repeat_count(instance.get(), loop ? -1 : 0);
  openmpt_module_set_render_param(instance.get(), OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                  kModuleInterpolation);
  // The decoder's default dither adds noise of its own random generator to
  // the 16-bit samples, so no two runs would sound alike.
  openmpt_module_ctl_set_integer(instance.get(), "dither", 0);
  return instance;
}

int SoundSystem::PlayModule(const MusicModule& module) {
  if (!initialised_ || !module.Data() || module.Channels() == 0 || module.Channels() > kMaxModuleChannels)
    return -1;
  // The instance is made outside the lock: parsing a module takes a while.
  ModuleInstance instance = MakeInstance(module.Data(), module.Size(), module.Loop());
  if (!instance) return -1;
  // The channel gets its own copy of the file, so a save state can still include the module after
  // the MusicModule is deleted.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(module.Data(), module.Data() + module.Size());
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < musicCount_; ++i) {
    MixerChannel& channel = channels_[i];
    if (!channel.Idle()) continue;
    // `instance` was declared before the lock, so the old module is destroyed only after the mutex
    // is released.
    std::swap(channel.module_, instance);  // the previous instance goes when this returns
    channel.moduleBytes_ = std::move(bytes);
    channel.moduleLoop_ = module.Loop();
    // The record of reads belongs to one instance and has to start empty with it, or a replay
    // would run too far.
    channel.reads_.clear();
    channel.volume_.store(MixerChannel::kMaxVolume, std::memory_order_relaxed);
    channel.mode_.store(MixerChannel::kPlaying, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

// Holding the lock throughout puts all images at the same moment, between two blocks. The frames
// and module bytes are shared with the channel, while the list of reads is copied.
std::vector<ChannelImage> SoundSystem::ChannelImages() {
  std::lock_guard lock(mutex_);
  std::vector<ChannelImage> images(channelCount_);
  for (size_t i = 0; i < channelCount_; ++i) {
    const MixerChannel& channel = channels_[i];
    ChannelImage& image = images[i];
    image.mode = channel.mode_.load(std::memory_order_acquire);
    image.volume = channel.volume_.load(std::memory_order_relaxed);
    // An idle channel is saved with its mode and volume only, even if it still holds the frames or
    // module of its last start.
    if (image.mode == MixerChannel::kIdle) continue;
    if (i < musicCount_) {
      image.module = channel.moduleBytes_;
      image.moduleLoop = channel.moduleLoop_;
      image.reads = channel.reads_;
    } else {
      image.frames = channel.frames_;
      image.position = channel.position_;
      image.loop = channel.loop_;
    }
  }
  return images;
}

// Checks images and gives each music channel that is not idle a decoder at the saved point,
// reached by repeating all its recorded reads and discarding the sound. The live channels are not
// touched, so after a refusal the mixer plays on as before. PutBackChannels takes the images once
// this has returned true.
bool SoundSystem::PrepareChannels(std::vector<ChannelImage>& images) const {
  if (images.size() != channelCount_) return false;
  // A buffer of its own, because the output's thread may be using scratch_ meanwhile.
  std::vector<int16_t> scratch(kBlockFrames * format_.channels);
  const int32_t rate = static_cast<int32_t>(format_.frequency);
  // At most a day of each music, so that no state keeps the loading busy
  // for longer than reading that takes.
  const uint64_t mostFrames = uint64_t{format_.frequency} * 86400;
  for (size_t i = 0; i < channelCount_; ++i) {
    ChannelImage& image = images[i];
    if (image.mode > MixerChannel::kPaused || image.volume > MixerChannel::kMaxVolume) return false;
    if (image.mode == MixerChannel::kIdle) continue;
    if (i >= musicCount_) {
      // A position equal to the length is refused too: MixSample wraps to 0 at the end, and a
      // position beyond it would make its count of remaining frames wrap around.
      if (!image.frames || image.frames->channels != format_.channels || image.position >= image.frames->frames)
        return false;
      continue;
    }
    if (!image.module) return false;
    image.instance = MakeInstance(image.module->data(), image.module->size(), image.moduleLoop);
    if (!image.instance) return false;
    uint64_t frames = 0;
    for (const ModuleReads& run : image.reads) {
      // A longer run would write past the end of the scratch buffer, which holds one block.
      if (run.frames == 0 || run.frames > kBlockFrames) return false;
      frames += uint64_t{run.frames} * run.count;
    }
    // Checked before the first read is repeated. At 44100 Hz the limit is 44100 * 86400 =
    // 3810240000 frames.
    if (frames > mostFrames) return false;
    for (const ModuleReads& run : image.reads) {
      for (uint32_t k = 0; k < run.count; ++k)
        if (format_.channels == 2)
          openmpt_module_read_interleaved_stereo(image.instance.get(), rate, run.frames, scratch.data());
        else
          openmpt_module_read_mono(image.instance.get(), rate, run.frames, scratch.data());
    }
  }
  return true;
}

// Needs images that PrepareChannels accepted, since the module instances come from there. A wrong
// number of images changes nothing.
void SoundSystem::PutBackChannels(std::vector<ChannelImage> images) {
  if (images.size() != channelCount_) return;
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < channelCount_; ++i) {
    MixerChannel& channel = channels_[i];
    ChannelImage& image = images[i];
    channel.volume_.store(image.volume, std::memory_order_relaxed);
    channel.frames_ = std::move(image.frames);
    channel.position_ = image.position;
    channel.loop_ = image.loop;
    // Empty for effects and idle channels, which also drops whatever module the channel held
    // before.
    channel.module_ = std::move(image.instance);
    channel.moduleBytes_ = std::move(image.module);
    channel.moduleLoop_ = image.moduleLoop;
    channel.reads_ = std::move(image.reads);
    channel.mode_.store(image.mode, std::memory_order_release);
  }
}

// A handle is the index in the array, so the -1 of a failed start gives nullptr.
MixerChannel* SoundSystem::GetChannel(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= channelCount_) return nullptr;
  return &channels_[handle];
}

int SoundSystem::HandleOf(const MixerChannel* channel) const {
  if (!channel || !channels_ || channel < channels_.get() || channel >= channels_.get() + channelCount_) return -1;
  return static_cast<int>(channel - channels_.get());
}

// The count is compared again under the lock because the callers read their bounds without it.
// After a Shutdown in between it is 0 and the loop does nothing.
void SoundSystem::StopRange(size_t first, size_t end) {
  std::lock_guard lock(mutex_);
  for (size_t i = first; i < end && i < channelCount_; ++i) channels_[i].Stop();
}

void SoundSystem::StopAllEffects() { StopRange(musicCount_, channelCount_); }
void SoundSystem::StopAllMusic() { StopRange(0, musicCount_); }

void SoundSystem::PauseOutput() {
  if (!initialised_ || outputPaused_) return;
  // The flag is set before the output is told, so a callback that still comes in between gets
  // silence and the channels stand still.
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
  // Here the channels do not advance, unlike when muted. Silence is 0x80 for unsigned 8-bit
  // samples, the middle of their range, and 0 for signed 16-bit ones.
  if (!initialised_ || outputPaused_ || held_.load(std::memory_order_relaxed)) {
    std::memset(bytes, format_.bits == 8 ? 0x80 : 0, frames * frameBytes);
    return;
  }
  const bool muted = muted_.load(std::memory_order_relaxed);
  const auto start = std::chrono::steady_clock::now();
  // Counted together with the time added below, and calls that only gave silence above are in
  // neither, so the two give the mixing cost per frame.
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

// Moves the channels on as Render would, but throws the mix away. It takes no notice of the
// paused, held or muted flags and adds nothing to the render statistics.
void SoundSystem::Advance(size_t frames) {
  std::lock_guard lock(mutex_);
  if (!initialised_) return;
  while (frames > 0) {
    const size_t block = std::min(frames, kBlockFrames);
    MixBlock(block);
    frames -= block;
  }
}

void SoundSystem::MixBlock(size_t frames) {
  // The channels add to these sums, so the last block has to be cleared first.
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
  // Goes round more than once when a looping sound is shorter than the block: 100 frames in a
  // block of 256 are taken as 100, 100 and 56, leaving the position at 56.
  while (done < frames) {
    const size_t take = std::min(frames - done, pcm.frames - channel.position_);
    // At volume 0 the adding is skipped, but the position still moves, so the sound is at the
    // right place when turned up again.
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
  // Records the reads as runs of equal size, for PrepareChannels to repeat: three blocks of 512
  // and one of 100 become {512, 3} and {100, 1}. A full counter begins a new run.
  if (!channel.reads_.empty() && channel.reads_.back().frames == frames && channel.reads_.back().count < UINT32_MAX)
    ++channel.reads_.back().count;
  else
    channel.reads_.push_back({static_cast<uint16_t>(frames), 1});
  const size_t rendered = format_.channels == 2
                              ? openmpt_module_read_interleaved_stereo(module, rate, frames, scratch_.data())
                              : openmpt_module_read_mono(module, rate, frames, scratch_.data());
  const int32_t volume = static_cast<int32_t>(channel.GetVolume());
  // Only what was really rendered is added, as the rest of scratch_ may hold samples of an earlier
  // read.
  const size_t count = rendered * format_.channels;
  int32_t* out = mix_.data();
  const int16_t* in = scratch_.data();
  for (size_t k = 0; k < count; ++k) out[k] += in[k] * volume;
  // Fewer frames than asked: the song has ended (a looping one never does).
  if (rendered < frames) channel.mode_.store(MixerChannel::kIdle, std::memory_order_release);
}

// The sums still carry the volume as a factor, and the shift by 6 divides by 64: a sample of 10000
// at volume 64 stays 10000, at 32 it becomes 5000. Clamping comes after the adding, so two
// channels at 30000 give 32767 and do not wrap. For 8 bits, -32768, 0 and 32767 become 0, 128 and
// 255.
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
