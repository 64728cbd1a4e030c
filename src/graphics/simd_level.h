#pragma once
// The instruction-set levels the pixel kernels exist for, and which one a
// process uses. The level is chosen once, from the CPU and the environment
// variable ZUB_SIMD (scalar, sse2, avx2 or avx512); a level the CPU lacks
// falls back to the best it has. Without an x86-64 compiler target only the
// scalar level exists.
#include <optional>
#include <string>
#include <string_view>

namespace zub {

enum class SimdLevel { kScalar, kSse2, kAvx2, kAvx512 };

inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2,
                                            SimdLevel::kAvx512};

const char* SimdLevelName(SimdLevel level);
std::optional<SimdLevel> ParseSimdLevel(std::string_view name);

// The best level this CPU runs.
SimdLevel CpuSimdLevel();
// The level asked for, or the CPU's best when that is lower.
SimdLevel UsableSimdLevel(SimdLevel wanted);
// The level for a ZUB_SIMD value (null or empty: none) on a CPU whose best
// is `best`; `note` gets the line to report when the value is not taken.
SimdLevel ResolveSimdLevel(const char* asked, SimdLevel best, std::string& note);
// The process's level: ZUB_SIMD's if the CPU has it, else the CPU's best.
// Decided on the first call, which reports on stderr a value it cannot take.
SimdLevel StartupSimdLevel();

}  // namespace zub
