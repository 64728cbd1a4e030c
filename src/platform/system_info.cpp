/*
 * Reads the local time, the machine's memory figures and the room left under the process limits.
 * Memory figures are parsed from the kernel's text and combined in 64 bits, and are narrowed to 32
 * bits only when stored. Parsing is separate from reading, so it works on any text handed to it.
 */
#include "platform/system_info.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/files.h"

namespace zub {
namespace {

uint32_t Saturated(uint64_t value) { return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value); }

// The value of a "Name:   123 kB" line, in bytes.
uint64_t MemInfoBytes(std::string_view meminfo, std::string_view name) {
  size_t pos = 0;
  while (pos < meminfo.size()) {
    size_t end = meminfo.find('\n', pos);
    if (end == std::string_view::npos) end = meminfo.size();
    const std::string_view line = meminfo.substr(pos, end - pos);
    pos = end + 1;
    // The colon must follow the name directly, so a longer name that merely begins with it does
    // not match.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':') continue;
    uint64_t value = 0;
    size_t i = name.size() + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      // Tested before the multiplication, which would otherwise wrap on a long number; the answer
      // is then the largest multiple of 1024.
      if (value > (UINT64_MAX - 9) / 10 / 1024) return UINT64_MAX / 1024 * 1024;
      value = value * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    return line.find("kB", i) != std::string_view::npos ? value * 1024 : value;
  }
  return 0;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

}  // namespace

LocalDateTime ReadLocalDateTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.weekday = local.tm_wday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return t;
}

MemoryStatus ParseMemoryInfo(std::string_view meminfo) {
  const uint64_t total = MemInfoBytes(meminfo, "MemTotal");
  uint64_t available = MemInfoBytes(meminfo, "MemAvailable");
  // Keeps total - available below from wrapping around.
  if (available > total) available = total;
  const uint64_t swapTotal = MemInfoBytes(meminfo, "SwapTotal");
  const uint64_t swapFree = MemInfoBytes(meminfo, "SwapFree");
  MemoryStatus status;
  status.totalPhysical = Saturated(total);
  status.availablePhysical = Saturated(available);
  status.totalPageFile = Saturated(swapTotal);
  status.availablePageFile = Saturated(swapFree);
  // Added before narrowing: 3 GiB of memory and 2 GiB of swap make 5 GiB, stored as UINT32_MAX.
  status.totalVirtual = Saturated(SaturatingAdd(total, swapTotal));
  status.availableVirtual = Saturated(SaturatingAdd(available, swapFree));
  // Uses the full values, not the narrowed fields: 2 GiB available of 8 GiB gives 75, where a
  // total cut to 4 GiB would give 50.
  if (total != 0) status.load = static_cast<uint32_t>(static_cast<double>(total - available) * 100.0 / static_cast<double>(total));
  return status;
}

MemoryStatus ReadMemoryStatus() {
  const auto text = ReadWholeText("/proc/meminfo");
  if (!text) return {};
  return ParseMemoryInfo(*text);
}

std::optional<size_t> AllocatableUnderLimits() {
  // /proc/self/statm: the address space and the data segment, in pages.
  unsigned long long pages[6] = {};
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    // Unless all six numbers are read, usage counts as 0 and each limit is taken as wholly free.
    if (std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &pages[0], &pages[1], &pages[2], &pages[3], &pages[4],
                    &pages[5]) != 6)
      pages[0] = pages[5] = 0;
    std::fclose(statm);
  }
  const unsigned long long page = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
  std::optional<size_t> left;
  const struct {
    int resource;
    unsigned long long used;
  } limits[] = {{RLIMIT_AS, pages[0] * page}, {RLIMIT_DATA, pages[5] * page}};
  // The tighter limit wins: 700 MB left of address space and 400 MB of data give 400 MB. Unlimited
  // or unreadable limits are passed over, leaving the result empty if both are.
  for (const auto& limit : limits) {
    rlimit value{};
    if (getrlimit(limit.resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) continue;
    // Usage can already exceed a lowered limit; that gives 0 instead of a wrapped difference.
    const unsigned long long room = value.rlim_cur > limit.used ? value.rlim_cur - limit.used : 0;
    left = std::min<size_t>(left.value_or(SIZE_MAX), static_cast<size_t>(std::min<unsigned long long>(room, SIZE_MAX)));
  }
  return left;
}

}  // namespace zub
