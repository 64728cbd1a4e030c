/* A plug-in without ZUB_freelibrary. */
#include "trace.h"
#include "zub_plugin.h"

ZUB_EXPORT void ZUB_initlibrary(void) { trace("init"); }
ZUB_EXPORT const char* hello(void) { return "hello"; }
