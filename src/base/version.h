#pragma once
// The player's name and version: the window title, the single-instance name
// and what every program's --version prints.
namespace zub {

constexpr const char* kTitle = "ZUB 0.2462";

}  // namespace zub
