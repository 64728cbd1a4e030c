#pragma once
// The mixer and decoded sound in a save state: each sound's frames once in
// the state's list of them (a slot and the channels that play it share
// them), and every channel of the mixer with the bytes of its module.
#include <memory>
#include <optional>
#include <vector>

#include "audio/sound_sample.h"
#include "audio/sound_system.h"
#include "base/byte_stream.h"
#include "base/shared_pool.h"

namespace zub {

using PcmWriter = PoolWriter<PcmFrames>;
using PcmReader = PoolReader<const PcmFrames>;

void WritePcm(ByteWriter& out, const PcmWriter& frames);
// Nothing when any is damaged.
std::optional<PcmReader> ReadPcm(ByteReader& in);

void WriteChannels(ByteWriter& out, const std::vector<ChannelImage>& channels, PcmWriter& frames);
std::optional<std::vector<ChannelImage>> ReadChannels(ByteReader& in, const PcmReader& frames);

}  // namespace zub
