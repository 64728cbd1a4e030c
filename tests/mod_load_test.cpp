/*
 * Checks which byte buffers are accepted as MOD music, from the channel count in the signature up
 * to a full load. The buffers come from fixture builders, and the bad ones are cut short or
 * patched at fixed header offsets. LoadFromMemory returns 0 on success and a negative number on
 * refusal, and a refused module must be left without data.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audio/music_module.h"
#include "support/audio_fixtures.h"

namespace zub::testing {
namespace {

TEST(ModLoad, SignatureGivesTheChannelCount) {
  // Zero means the signature is not accepted. A single digit goes with "CHN" and two digits with
  // "CH", so "1xCH" fails on its second character.
  const struct {
    const char* signature;
    uint32_t channels;
  } cases[] = {{"M.K.", 4}, {"M!K!", 4}, {"M&K!", 4}, {"6CHN", 6}, {"8CHN", 8}, {"12CH", 12}, {"32CH", 32},
               {"0CHN", 0}, {"FLT4", 0}, {"CD81", 0}, {"1xCH", 0}, {"M.X.", 0}, {"\0\0\0\0", 0}};
  std::vector<uint8_t> mod = ToneModule();
  for (const auto& c : cases) {
    // The signature fills bytes 1080 to 1083. Only these four change, so one buffer serves all the
    // cases.
    std::memcpy(&mod[1080], c.signature, 4);
    EXPECT_EQ(ModChannelsFromSignature(mod.data(), mod.size()), c.channels) << c.signature;
  }
  // 1083 bytes end one short of the signature's last byte, so it must not be read.
  EXPECT_EQ(ModChannelsFromSignature(mod.data(), 1083), 0u);
}

TEST(ModLoad, AcceptsCompleteModulesOnly) {
  for (const char* signature : {"M.K.", "6CHN", "12CH"}) {
    const std::vector<uint8_t> mod = ToneModule({.signature = signature});
    MusicModule module;
    EXPECT_EQ(module.LoadFromMemory(mod.data(), mod.size(), true), 0) << signature;
    EXPECT_EQ(module.Channels(), ModChannelsFromSignature(mod.data(), mod.size()));
    EXPECT_NE(module.Data(), mod.data());  // a copy of its own
  }

  const std::vector<uint8_t> good = ToneModule();
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<uint8_t> morePatterns = good;
  // The order table has 128 entries from byte 952, and its highest entry sets the number of
  // patterns: 5 means patterns 0 to 5.
  morePatterns[952 + 127] = 5;  // six patterns announced, one present
  std::vector<uint8_t> longerSample = good;
  // Low byte of the first instrument's length, which is counted in 16-bit words: 17 words are 34
  // bytes, where the data has 32.
  longerSample[20 + 23] = 17;  // instrument 1 one word longer than its data
  std::vector<uint8_t> noSong = good;
  noSong[950] = 0;
  std::vector<uint8_t> zeroChannels = good;
  std::memcpy(&zeroChannels[1080], "0CHN", 4);
  std::vector<uint8_t> unknown = good;
  std::memcpy(&unknown[1080], "ABCD", 4);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } bad[] = {{"empty", {}},
             {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 1000)},
             {"last sample byte missing", truncated},
             {"patterns missing", morePatterns},
             {"sample longer than the file", longerSample},
             {"song length 0", noSong},
             {"zero channels", zeroChannels},
             {"unknown signature", unknown}};
  // A new module for each case, so that null data shows this load left nothing behind.
  for (const auto& c : bad) {
    MusicModule module;
    EXPECT_LT(module.LoadFromMemory(c.bytes.data(), c.bytes.size(), true), 0) << c.name;
    EXPECT_EQ(module.Data(), nullptr) << c.name;
  }
}

TEST(ModLoad, ModulesOfFourToThirtyTwoChannelsLoad) {
  for (int channels : {4, 6, 8, 10, 12, 16, 24, 32}) {
    const std::vector<uint8_t> mod = BusyModule(channels, 1);
    MusicModule module;
    EXPECT_EQ(module.LoadFromMemory(mod.data(), mod.size(), true), 0) << channels;
    EXPECT_EQ(module.Channels(), static_cast<uint32_t>(channels));
  }
}

TEST(ModLoad, RefusesAnotherFormatThatCarriesModMarkers) {
  // The header gate passes it and the decoder reads it (as XM): only the
  // format the decoder found refuses it.
  const std::vector<uint8_t> xm = XmWithModMarkers();
  // The announced size fits exactly, so the refusal below cannot come from the size check.
  ASSERT_EQ(ModAnnouncedSize(xm.data(), xm.size()), xm.size());
  MusicModule module;
  // The exact code matters here: any other negative result would mean an earlier check had refused
  // the buffer.
  EXPECT_EQ(module.LoadFromMemory(xm.data(), xm.size(), true), -4);
  EXPECT_EQ(module.Data(), nullptr);
  EXPECT_EQ(module.Channels(), 0u);
}

}  // namespace
}  // namespace zub::testing
