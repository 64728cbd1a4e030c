/* A plug-in without ZUB_initlibrary: the player refuses it. */
#include "trace.h"
#include "zub_plugin.h"

ZUB_EXPORT void ZUB_freelibrary(void) { trace("free"); }
ZUB_EXPORT const char* hello(void) { return "hello"; }
