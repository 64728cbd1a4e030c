// The rewind ring: every frame given back exactly, newest first, and the
// oldest let go past the ring's frames and bytes.
#include <gtest/gtest.h>

#include <random>

#include "states/rewind_ring.h"

namespace zub::testing {
namespace {

// A game's state that changes a little each frame and now and then grows,
// shrinks, or gains a section.
std::vector<StateSection> StateOf(int frame) {
  std::mt19937 random(static_cast<uint32_t>(frame / 7));
  std::vector<uint8_t> big(200000 + (frame % 5) * 1000);
  for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<uint8_t>(random());
  big[static_cast<size_t>(frame) * 13 % big.size()] = static_cast<uint8_t>(frame);
  std::vector<StateSection> state{{StateTag("HEAP"), big}, {StateTag("HOST"), std::vector<uint8_t>(8, uint8_t(frame))}};
  if (frame % 10 < 5) state.push_back({StateTag("MORE"), std::vector<uint8_t>(static_cast<size_t>(frame % 3), 1)});
  return state;
}

bool Same(const std::vector<StateSection>& a, const std::vector<StateSection>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].tag != b[i].tag || a[i].bytes != b[i].bytes) return false;
  return true;
}

TEST(RewindRing, StepsBackThroughEveryFrameExactly) {
  RewindRing ring(1000, size_t{1} << 30);
  for (int frame = 0; frame < 60; ++frame) ring.Push(frame, StateOf(frame));
  EXPECT_EQ(ring.Frames(), 59u);
  EXPECT_LT(ring.Bytes(), 59u * 20000) << "a frame costs its changes, not its size";
  EXPECT_EQ(ring.OldestFrame(), 0u);
  EXPECT_EQ(ring.NewestFrame(), 59u);
  for (int frame = 58; frame >= 0; --frame) {
    const auto state = ring.StepBack();
    ASSERT_TRUE(state) << frame;
    ASSERT_TRUE(Same(*state, StateOf(frame))) << frame;
    ASSERT_EQ(ring.NewestFrame(), static_cast<uint32_t>(frame));
    ASSERT_TRUE(Same(*ring.Newest(), StateOf(frame))) << frame;
  }
  EXPECT_FALSE(ring.StepBack());
  // Going on from a frame stepped back to: the ring keeps the new frames.
  ring.Clear();
  for (int frame = 0; frame < 3; ++frame) ring.Push(frame, StateOf(frame));
  ASSERT_TRUE(ring.StepBack());
  ring.Push(50, StateOf(50));
  const auto back = ring.StepBack();
  ASSERT_TRUE(back);
  EXPECT_TRUE(Same(*back, StateOf(1)));
}

TEST(RewindRing, KeepsNoMoreThanItsFramesAndBytes) {
  RewindRing byFrames(10, size_t{1} << 30);
  for (int frame = 0; frame < 40; ++frame) byFrames.Push(frame, StateOf(frame));
  EXPECT_EQ(byFrames.Frames(), 10u);
  EXPECT_EQ(byFrames.OldestFrame(), 29u);
  for (int frame = 38; frame >= 29; --frame) ASSERT_TRUE(Same(*byFrames.StepBack(), StateOf(frame))) << frame;
  EXPECT_FALSE(byFrames.StepBack());

  RewindRing byBytes(1000, 40000);
  for (int frame = 0; frame < 40; ++frame) byBytes.Push(frame, StateOf(frame));
  EXPECT_LE(byBytes.Bytes(), 40000u);
  EXPECT_GT(byBytes.Frames(), 0u);
  EXPECT_LT(byBytes.Frames(), 39u);
}

}  // namespace
}  // namespace zub::testing
