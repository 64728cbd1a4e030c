// The stand-in for the C library's rand() that the web build links: the
// native build runs on glibc, so its rand() is the reference.
#include "base/glibc_random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zub {
namespace {

TEST(GlibcRandom, SameSequenceAsTheCLibrary) {
  // 0 is taken as 1; seeds of 2^31 and above are negative words inside.
  for (const uint32_t seed : {0u, 1u, 2u, 42u, 127773u, 2147483647u, 2147483648u, 4294967295u}) {
    std::srand(seed);
    GlibcRandom random;
    random.Seed(seed);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(random.Next(), std::rand()) << "seed " << seed << " draw " << i;
  }
}

TEST(GlibcRandom, UnseededStartsAsSeededWithOne) {
  GlibcRandom unseeded, seeded;
  seeded.Seed(1);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(unseeded.Next(), seeded.Next());
}

}  // namespace
}  // namespace zub
