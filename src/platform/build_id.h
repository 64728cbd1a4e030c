#pragma once
// Which build of the program is running: what ties data that only this very
// build can read (save states, which hold its code's addresses) to it.
#include <string>

namespace zub {

// The GNU build ID the linker wrote into the running program, in hex; where
// it has none, a hash and the size of the program's file; "" when neither
// can be had.
const std::string& ProgramBuildId();

}  // namespace zub
