#pragma once
// The date texts of getdate: the letters y m d w h n s u stand for year,
// month, day, weekday (0 = Sunday), hour, minute, second and millisecond,
// written without leading zeros; every other character is copied.
#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace zub {

std::string FormatDate(std::string_view format, const LocalDateTime& time);

}  // namespace zub
