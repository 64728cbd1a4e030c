#pragma once
// The pseudo-random sequence of the GNU C library's rand() and srand(): its
// additive feedback generator of degree 31 (random(3)'s default "TYPE_3").
// Scripts' math.random draws from one of these per game
// (script/script_random.h), so games draw apart and every build, on any C
// library, gives them glibc's numbers.
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/byte_stream.h"

namespace zub {

class GlibcRandom {
 public:
  GlibcRandom() { Seed(1); }  // as if seeded with 1, as glibc starts

  void Seed(uint32_t seed) {
    if (seed == 0) seed = 1;
    int32_t word = static_cast<int32_t>(seed);
    state_[0] = word;
    for (size_t i = 1; i < kDegree; ++i) {
      // state[i] = 16807 * state[i - 1] % (2^31 - 1), without overflow.
      const int64_t hi = word / 127773, lo = word % 127773;
      word = static_cast<int32_t>(16807 * lo - 2836 * hi);
      if (word < 0) word += 2147483647;
      state_[i] = word;
    }
    front_ = kSeparation;
    rear_ = 0;
    for (size_t i = 0; i < 10 * kDegree; ++i) Next();
  }

  // 0 to 2^31 - 1.
  int32_t Next() {
    const uint32_t value = static_cast<uint32_t>(state_[front_]) + static_cast<uint32_t>(state_[rear_]);
    state_[front_] = static_cast<int32_t>(value);
    front_ = front_ + 1 == kDegree ? 0 : front_ + 1;
    rear_ = rear_ + 1 == kDegree ? 0 : rear_ + 1;
    return static_cast<int32_t>(value >> 1);
  }

  // In a save state: the whole generator, and back (false, unchanged, for a
  // damaged record).
  void Write(ByteWriter& out) const {
    for (int32_t word : state_) out.I32(word);
    out.U8(static_cast<uint8_t>(front_));
    out.U8(static_cast<uint8_t>(rear_));
  }
  bool Read(ByteReader& in) {
    std::array<int32_t, kDegree> state{};
    for (int32_t& word : state) word = in.I32();
    const size_t front = in.U8();
    const size_t rear = in.U8();
    // The two positions keep their separation, as Next keeps it.
    if (in.Failed() || front >= kDegree || rear >= kDegree || (front + kDegree - rear) % kDegree != kSeparation)
      return false;
    state_ = state;
    front_ = front;
    rear_ = rear;
    return true;
  }

 private:
  static constexpr size_t kDegree = 31;
  static constexpr size_t kSeparation = 3;

  std::array<int32_t, kDegree> state_{};
  size_t front_ = kSeparation;
  size_t rear_ = 0;
};

}  // namespace zub
