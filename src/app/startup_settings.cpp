#include "app/startup_settings.h"

namespace zub {

StartupSettings ReadStartupSettings() { return StartupSettings{}; }

}  // namespace zub
