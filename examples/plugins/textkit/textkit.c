/* textkit: a small example plug-in for zub.
 *
 * Build it as arm_textkit.so beside the game's zub.dat and call it from a
 * script:
 *
 *     local lib = loadlibrary("textkit")
 *     execlibrary(lib, "upper", "score")          --> "SCORE"
 *     execlibrary(lib, "repeat", "ab", 3)         --> "ababab"
 *     execlibrary(lib, "words", "one two  three") --> "3"
 *     execlibrary(lib, "version")                 --> "textkit 1"
 *     freelibrary(lib)
 *
 * Results live in one buffer that the plug-in owns and reuses on every call;
 * the player copies each result before the next call can overwrite it.
 */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zub_plugin.h"

static char* buffer;
static size_t capacity;

/* Room for `size` bytes in the result buffer, or NULL. */
static char* result_space(size_t size) {
  if (size > capacity) {
    char* grown = realloc(buffer, size);
    if (!grown) return NULL;
    buffer = grown;
    capacity = size;
  }
  return buffer;
}

static const char* number_text(long value) {
  char* out = result_space(24);
  if (!out) return NULL;
  snprintf(out, 24, "%ld", value);
  return out;
}

ZUB_EXPORT void ZUB_initlibrary(void) {}

ZUB_EXPORT void ZUB_freelibrary(void) {
  free(buffer);
  buffer = NULL;
  capacity = 0;
}

/* upper(text): the text in capitals (ASCII letters); nil for no text. */
ZUB_EXPORT const char* upper(const char* text) {
  if (!text) return NULL;
  const size_t length = strlen(text);
  char* out = result_space(length + 1);
  if (!out) return NULL;
  for (size_t i = 0; i < length; ++i) out[i] = (char)toupper((unsigned char)text[i]);
  out[length] = '\0';
  return out;
}

/* repeat(text, times): the text `times` times over (0 to 1000 times). */
ZUB_EXPORT const char* repeat(const char* text, const char* times) {
  if (!text || !times) return NULL;
  const long count = strtol(times, NULL, 10);
  if (count < 0 || count > 1000) return NULL;
  const size_t length = strlen(text);
  char* out = result_space(length * (size_t)count + 1);
  if (!out) return NULL;
  for (long i = 0; i < count; ++i) memcpy(out + length * (size_t)i, text, length);
  out[length * (size_t)count] = '\0';
  return out;
}

/* words(text): how many words separated by white space the text holds. */
ZUB_EXPORT const char* words(const char* text) {
  if (!text) return NULL;
  long count = 0;
  int inside = 0;
  for (const unsigned char* c = (const unsigned char*)text; *c; ++c) {
    if (isspace(*c)) {
      inside = 0;
    } else if (!inside) {
      inside = 1;
      ++count;
    }
  }
  return number_text(count);
}

/* version(): the plug-in's name and version. */
ZUB_EXPORT const char* version(void) { return "textkit 1"; }
