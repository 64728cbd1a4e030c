#pragma once
// SIGINT and SIGTERM as a request to end the program the way closing its
// window does; a second one within two seconds ends it at once, as the
// signal's default would.
#include <cstdint>

namespace zub {

void InstallStopSignals();
// How many stop signals have arrived so far.
uint32_t StopSignalCount();

}  // namespace zub
