#include "platform/system_info.h"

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
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':') continue;
    uint64_t value = 0;
    size_t i = name.size() + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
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
  if (available > total) available = total;
  const uint64_t swapTotal = MemInfoBytes(meminfo, "SwapTotal");
  const uint64_t swapFree = MemInfoBytes(meminfo, "SwapFree");
  MemoryStatus status;
  status.totalPhysical = Saturated(total);
  status.availablePhysical = Saturated(available);
  status.totalPageFile = Saturated(swapTotal);
  status.availablePageFile = Saturated(swapFree);
  status.totalVirtual = Saturated(SaturatingAdd(total, swapTotal));
  status.availableVirtual = Saturated(SaturatingAdd(available, swapFree));
  if (total != 0) status.load = static_cast<uint32_t>(static_cast<double>(total - available) * 100.0 / static_cast<double>(total));
  return status;
}

MemoryStatus ReadMemoryStatus() {
  const auto bytes = ReadWholeFile("/proc/meminfo");
  if (!bytes) return {};
  return ParseMemoryInfo(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace zub
