/* A plug-in with both hooks whose entries echo their parameters: echoN takes
 * exactly N parameters and returns "N:" followed by them joined with '|',
 * a null parameter shown as <nil>. */
#include "trace.h"
#include "zub_plugin.h"

/* One buffer for all the echo entries: each call overwrites the result of the one before, so a
   caller that wants to keep a text must copy it first. */
static char result[4096];

/* Each hook adds a line with this copy's file name to the trace, which is how tests see when it
   was called. */
ZUB_EXPORT void ZUB_initlibrary(void) { trace("init"); }
ZUB_EXPORT void ZUB_freelibrary(void) { trace("free"); }

/* Appends piece by piece, with `used` as the length so far: for "a" and a null pointer the buffer
   grows from "2:" to "2:a" and "2:a|<nil>". snprintf returns the length it would have needed, so
   `used` can pass the buffer's size; the loop then stops before the remaining space could wrap
   around, and the text stays cut but terminated. */
static const char* echo(int count, const char* const* params) {
  int used = snprintf(result, sizeof result, "%d:", count);
  for (int i = 0; i < count && used >= 0 && (size_t)used < sizeof result; ++i)
    used += snprintf(result + used, sizeof result - (size_t)used, "%s%s", i ? "|" : "",
                     params[i] ? params[i] : "<nil>");
  return result;
}

#define T const char*
ZUB_EXPORT T echo0(void) { return echo(0, NULL); }
/* A C function has a fixed number of parameters, so every count needs an entry of its own. Each
   packs its parameters into an array in order and leaves the formatting to echo(). */
ZUB_EXPORT T echo1(T a) { T p[] = {a}; return echo(1, p); }
ZUB_EXPORT T echo2(T a, T b) { T p[] = {a, b}; return echo(2, p); }
ZUB_EXPORT T echo3(T a, T b, T c) { T p[] = {a, b, c}; return echo(3, p); }
ZUB_EXPORT T echo4(T a, T b, T c, T d) { T p[] = {a, b, c, d}; return echo(4, p); }
ZUB_EXPORT T echo5(T a, T b, T c, T d, T e) { T p[] = {a, b, c, d, e}; return echo(5, p); }
ZUB_EXPORT T echo6(T a, T b, T c, T d, T e, T f) { T p[] = {a, b, c, d, e, f}; return echo(6, p); }
ZUB_EXPORT T echo7(T a, T b, T c, T d, T e, T f, T g) {
  T p[] = {a, b, c, d, e, f, g};
  return echo(7, p);
}
ZUB_EXPORT T echo8(T a, T b, T c, T d, T e, T f, T g, T h) {
  T p[] = {a, b, c, d, e, f, g, h};
  return echo(8, p);
}
ZUB_EXPORT T echo9(T a, T b, T c, T d, T e, T f, T g, T h, T i) {
  T p[] = {a, b, c, d, e, f, g, h, i};
  return echo(9, p);
}
ZUB_EXPORT T echo10(T a, T b, T c, T d, T e, T f, T g, T h, T i, T j) {
  T p[] = {a, b, c, d, e, f, g, h, i, j};
  return echo(10, p);
}
ZUB_EXPORT T echo11(T a, T b, T c, T d, T e, T f, T g, T h, T i, T j, T k) {
  T p[] = {a, b, c, d, e, f, g, h, i, j, k};
  return echo(11, p);
}
ZUB_EXPORT T echo12(T a, T b, T c, T d, T e, T f, T g, T h, T i, T j, T k, T l) {
  T p[] = {a, b, c, d, e, f, g, h, i, j, k, l};
  return echo(12, p);
}
ZUB_EXPORT T echo13(T a, T b, T c, T d, T e, T f, T g, T h, T i, T j, T k, T l, T m) {
  T p[] = {a, b, c, d, e, f, g, h, i, j, k, l, m};
  return echo(13, p);
}
ZUB_EXPORT T echo14(T a, T b, T c, T d, T e, T f, T g, T h, T i, T j, T k, T l, T m, T n) {
  T p[] = {a, b, c, d, e, f, g, h, i, j, k, l, m, n};
  return echo(14, p);
}
ZUB_EXPORT T echo15(T a, T b, T c, T d, T e, T f, T g, T h, T i, T j, T k, T l, T m, T n, T o) {
  T p[] = {a, b, c, d, e, f, g, h, i, j, k, l, m, n, o};
  return echo(15, p);
}
/* The letter p is skipped, as it names the array. */
ZUB_EXPORT T echo16(T a, T b, T c, T d, T e, T f, T g, T h, T i, T j, T k, T l, T m, T n, T o,
                    T q) {
  T p[] = {a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q};
  return echo(16, p);
}
/* The largest count the tests can pass to an entry. */
ZUB_EXPORT T echo17(T a, T b, T c, T d, T e, T f, T g, T h, T i, T j, T k, T l, T m, T n, T o,
                    T q, T r) {
  T p[] = {a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r};
  return echo(17, p);
}
#undef T

/* A null pointer and an empty text are different results: a script gets nil for the first and a
   string of length 0 for the second. */
ZUB_EXPORT const char* nothing(void) { return NULL; }
ZUB_EXPORT const char* empty(void) { return ""; }
/* Answers with the file this copy was loaded from, so two copies of the plug-in can be told apart. */
ZUB_EXPORT const char* whoami(void) { return own_file_name(); }
