/* A plug-in that needs a function nothing provides: it cannot be loaded. */
#include "zub_plugin.h"

extern const char* zub_test_function_nobody_defines(void);

ZUB_EXPORT void ZUB_initlibrary(void) {}
ZUB_EXPORT const char* call(void) { return zub_test_function_nobody_defines(); }
