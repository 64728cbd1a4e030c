#pragma once
// Whether the program may start threads: not in the web build, which
// emscripten makes without them (shared memory would need a page served
// with cross-origin isolation). Code with a helper thread does that work on
// the calling thread there.
namespace zub {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif

}  // namespace zub
