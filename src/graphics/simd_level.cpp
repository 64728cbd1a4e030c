/*
 * Translates between level names and values and settles which level the process runs.
 * StartupSimdLevel hands the environment's request and the detected CPU level to ResolveSimdLevel,
 * which neither detects nor prints. The comparisons need the enumerators to rise from scalar to
 * avx512.
 */
#include "graphics/simd_level.h"

#include <cstdio>
#include <cstdlib>

namespace zub {

const char* SimdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::kScalar:
      return "scalar";
    case SimdLevel::kSse2:
      return "sse2";
    case SimdLevel::kAvx2:
      return "avx2";
    case SimdLevel::kAvx512:
      return "avx512";
  }
  return "scalar";
}

// Matches SimdLevelName's strings exactly, so "AVX2" gives nullopt.
std::optional<SimdLevel> ParseSimdLevel(std::string_view name) {
  for (SimdLevel level : kSimdLevels)
    if (name == SimdLevelName(level)) return level;
  return std::nullopt;
}

// A CPU with avx512f but without the bw or vl extension drops to the avx2 test.
SimdLevel CpuSimdLevel() {
#if defined(__x86_64__)
  // These also check that the operating system saves the wider registers.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl"))
    return SimdLevel::kAvx512;
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
  return SimdLevel::kSse2;  // part of every x86-64 processor
#else
  return SimdLevel::kScalar;
#endif
}

SimdLevel UsableSimdLevel(SimdLevel wanted) {
  const SimdLevel best = CpuSimdLevel();
  // With best kAvx2, kAvx512 becomes kAvx2 while kSse2 stays.
  return wanted <= best ? wanted : best;
}

SimdLevel ResolveSimdLevel(const char* asked, SimdLevel best, std::string& note) {
  note.clear();
  if (!asked || !*asked) return best;
  const std::optional<SimdLevel> level = ParseSimdLevel(asked);
  if (!level) {
    note = std::string("zub: ZUB_SIMD=") + asked + " names no level (scalar, sse2, avx2, avx512); using " +
           SimdLevelName(best);
    return best;
  }
  if (*level > best) {
    note = std::string("zub: ZUB_SIMD=") + asked + " is beyond this CPU; using " + SimdLevelName(best);
    return best;
  }
  return *level;
}

SimdLevel StartupSimdLevel() {
  // A static local is initialised once even under concurrent first calls, so later changes to
  // ZUB_SIMD have no effect.
  static const SimdLevel level = [] {
    std::string note;
    const SimdLevel chosen = ResolveSimdLevel(std::getenv("ZUB_SIMD"), CpuSimdLevel(), note);
    if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
    return chosen;
  }();
  return level;
}

}  // namespace zub
