// The web build's rand() and srand(): the browser's C library has a
// generator of its own, and scripts' math.random must draw the numbers the
// desktop player (on glibc) draws. These definitions take the place of the
// C library's when the program is linked.
#include <cstdlib>

#include "base/glibc_random.h"

namespace {

zub::GlibcRandom& Generator() {
  static zub::GlibcRandom generator;
  return generator;
}

}  // namespace

extern "C" int rand(void) { return Generator().Next(); }

extern "C" void srand(unsigned seed) { Generator().Seed(seed); }
