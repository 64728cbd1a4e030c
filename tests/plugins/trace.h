/* Test plug-ins note what the player does to them in the file named by
 * ZUB_TEST_PLUGIN_TRACE, one line per event: the event and the plug-in's own
 * file name, so that copies of one plug-in tell themselves apart. */
#ifndef ZUB_TEST_PLUGIN_TRACE_H
#define ZUB_TEST_PLUGIN_TRACE_H

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* own_file_name(void) {
  Dl_info info;
  if (!dladdr((void*)&own_file_name, &info) || !info.dli_fname) return "?";
  const char* slash = strrchr(info.dli_fname, '/');
  return slash ? slash + 1 : info.dli_fname;
}

static void trace(const char* event) {
  const char* path = getenv("ZUB_TEST_PLUGIN_TRACE");
  if (!path) return;
  FILE* file = fopen(path, "a");
  if (!file) return;
  fprintf(file, "%s %s\n", event, own_file_name());
  fclose(file);
}

#endif
