/*
 * Writes and reads the sound part of a save state: a list of decoded frames, and the mixer's
 * channels, which refer to those frames by id. Reading has to take the frames first, since
 * ReadChannels looks its ids up in the reader that ReadPcm returns. WritePcm writes the pool as it
 * stands at that moment, so frames the pool gains later are not in the list. Each reader takes the
 * fields in exactly the order its writer put them.
 */
#include "audio/sound_state.h"

#include <cstring>
#include <new>

namespace zub {
namespace {

// 64 * 1048576 = 67108864 bytes, the longest module a channel may bring along.
constexpr uint32_t kMaxModuleBytes = 64u << 20;

}  // namespace

void WritePcm(ByteWriter& out, const PcmWriter& frames) {
  out.U32(static_cast<uint32_t>(frames.Order().size()));
  for (const PcmFrames* pcm : frames.Order()) {
    out.U32(pcm->channels);
    out.U64(pcm->frames);
    out.U64(pcm->samples.size());
    // The samples go out as they lie in memory, so in the machine's own byte order.
    out.Bytes({reinterpret_cast<const uint8_t*>(pcm->samples.data()), pcm->samples.size() * sizeof(int16_t)});
  }
}

std::optional<PcmReader> ReadPcm(ByteReader& in) {
  PcmReader reader;
  // 20 bytes is the smallest entry: 4 for the channels and 8 each for the frame and sample counts,
  // with no samples.
  const uint32_t count = in.Count(20);
  for (uint32_t i = 0; i < count; ++i) {
    auto pcm = std::make_shared<PcmFrames>();
    pcm->channels = in.U32();
    pcm->frames = in.U64();
    const uint64_t samples = in.U64();
    // The length is checked before anything is allocated for it. Dividing what is left, instead of
    // doubling `samples`, keeps this comparison from overflowing: with 100 bytes left, at most 50
    // samples pass.
    if (in.Failed() || (pcm->channels != 1 && pcm->channels != 2) || samples != pcm->frames * pcm->channels ||
        samples > in.Left() / sizeof(int16_t))
      return std::nullopt;
    const auto bytes = in.Bytes(static_cast<size_t>(samples) * sizeof(int16_t));
    try {
      pcm->samples.resize(static_cast<size_t>(samples));
    } catch (const std::bad_alloc&) {
      // Running out of memory is reported like damaged data, so the caller has one failure to
      // handle.
      return std::nullopt;
    }
    std::memcpy(pcm->samples.data(), bytes.data(), bytes.size());
    reader.Add(std::move(pcm));
  }
  if (in.Failed()) return std::nullopt;
  return reader;
}

void WriteChannels(ByteWriter& out, const std::vector<ChannelImage>& channels, PcmWriter& frames) {
  out.U32(static_cast<uint32_t>(channels.size()));
  for (const ChannelImage& channel : channels) {
    out.U8(channel.mode);
    out.U8(channel.volume);
    out.U32(frames.Id(channel.frames.get()));
    out.U64(channel.position);
    out.Bool(channel.loop);
    // A channel without a module writes an empty blob, which ReadChannels turns back into a null
    // module.
    out.Blob(channel.module ? std::span<const uint8_t>(*channel.module) : std::span<const uint8_t>());
    out.Bool(channel.moduleLoop);
    out.U32(static_cast<uint32_t>(channel.reads.size()));
    for (const ModuleReads& run : channel.reads) {
      out.U16(run.frames);
      out.U32(run.count);
    }
  }
}

std::optional<std::vector<ChannelImage>> ReadChannels(ByteReader& in, const PcmReader& frames) {
  std::vector<ChannelImage> channels(in.Count(19));
  bool valid = true;
  for (ChannelImage& channel : channels) {
    channel.mode = in.U8();
    channel.volume = in.U8();
    channel.frames = frames.Get(in.U32(), valid);
    channel.position = static_cast<size_t>(in.U64());
    channel.loop = in.Bool();
    const auto module = in.Blob();
    if (module.size() > kMaxModuleBytes) return std::nullopt;
    if (!module.empty()) channel.module = std::make_shared<const std::vector<uint8_t>>(module.begin(), module.end());
    channel.moduleLoop = in.Bool();
    // A run takes 6 bytes: 2 for its frames and 4 for its count.
    channel.reads.resize(in.Count(6));
    for (ModuleReads& run : channel.reads) {
      run.frames = in.U16();
      run.count = in.U32();
    }
    if (in.Failed() || !valid) return std::nullopt;
  }
  if (in.Failed()) return std::nullopt;
  return channels;
}

}  // namespace zub
