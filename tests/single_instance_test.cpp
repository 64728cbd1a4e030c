/*
 * Checks that one player per name can run, and that a refused second start leaves a request the
 * first can take once.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/game_runner.h"

namespace zub {
namespace {

TEST(SingleInstance, SecondStartAsksTheFirstToRaiseItsWindow) {
  testing::TempDir runtime;
  const char* old = getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer; later it is just tested for null.
  const std::string saved = old ? old : "";
  // A private directory keeps the locks apart from those of a player already running.
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);

  auto first = SingleInstance::Acquire("ZUB 0.2462");
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->TakeRaiseRequest());
  EXPECT_FALSE(SingleInstance::Acquire("ZUB 0.2462")) << "a second player does not start";
  EXPECT_TRUE(first->TakeRaiseRequest());
  EXPECT_FALSE(first->TakeRaiseRequest()) << "one request, one raise";
  EXPECT_TRUE(SingleInstance::Acquire("another name")) << "the lock is per name";
  first.reset();
  EXPECT_TRUE(SingleInstance::Acquire("ZUB 0.2462")) << "free again once the first has ended";

  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace zub
