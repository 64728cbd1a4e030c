#pragma once
// The machine's local date and time and its memory accounting.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zub {

struct LocalDateTime {
  int year = 0;
  int month = 0;        // 1..12
  int day = 0;          // 1..31
  int weekday = 0;      // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;  // 0..999
};

LocalDateTime ReadLocalDateTime();

// Memory status in bytes (the load in percent), each value saturated to 32
// bits: physical memory, swap as the paging file, and physical memory plus
// swap as the virtual memory.
struct MemoryStatus {
  uint32_t totalPhysical = 0;
  uint32_t availablePhysical = 0;
  uint32_t totalPageFile = 0;
  uint32_t availablePageFile = 0;
  uint32_t totalVirtual = 0;
  uint32_t availableVirtual = 0;
  uint32_t load = 0;  // percent of physical memory in use
};

// From the text of /proc/meminfo; values that are missing count as 0.
MemoryStatus ParseMemoryInfo(std::string_view meminfo);
MemoryStatus ReadMemoryStatus();

// The bytes this process may still allocate under its limits on address
// space and data size (ulimit -v, ulimit -d); nothing when neither is set.
std::optional<size_t> AllocatableUnderLimits();

}  // namespace zub
