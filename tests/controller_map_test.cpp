/*
 * Feeds pad buttons, stick positions and pad removals to a ControllerMap and compares the key
 * events it returns. The map keeps state between calls, so the expectations within a test depend
 * on their order. Each test starts with a fresh map, and Describe turns the events into short text
 * for comparison.
 */
#include "input/controller_map.h"

#include <gtest/gtest.h>

namespace zub {
namespace {

std::string Describe(const std::vector<ShellEvent>& events) {
  std::string text;
  for (const ShellEvent& e : events)
    text += (e.kind == ShellEvent::kKeyDown ? "+" : "-") + std::to_string(e.code) + " ";
  return text;
}

TEST(ControllerMap, ButtonsAreTheDeviceKeys) {
  ControllerMap map;
  EXPECT_EQ(Describe(map.Button(0, PadButton::kA, true)), "+32 ");
  EXPECT_EQ(Describe(map.Button(0, PadButton::kA, true)), "") << "no repeat while held";
  EXPECT_EQ(Describe(map.Button(0, PadButton::kB, true)), "+17 ");
  EXPECT_EQ(Describe(map.Button(0, PadButton::kX, true)), "+16 ");
  EXPECT_EQ(Describe(map.Button(0, PadButton::kStart, true)), "+13 ");
  EXPECT_EQ(Describe(map.Button(0, PadButton::kA, false)), "-32 ");
  EXPECT_EQ(Describe(map.Button(0, PadButton::kLeft, true)), "+37 ");
}

TEST(ControllerMap, StickPressesPastHalfAndReleasesNearTheMiddle) {
  ControllerMap map;
  EXPECT_EQ(Describe(map.Stick(0, false, 10000)), "");
  EXPECT_EQ(Describe(map.Stick(0, false, 20000)), "+39 ");
  EXPECT_EQ(Describe(map.Stick(0, false, 12000)), "") << "inside the hysteresis";
  // Crossing to the other side in one step must release the old key before pressing the new one.
  EXPECT_EQ(Describe(map.Stick(0, false, -20000)), "-39 +37 ");
  EXPECT_EQ(Describe(map.Stick(0, false, 0)), "-37 ");
  EXPECT_EQ(Describe(map.Stick(0, true, -32768)), "+38 ");
  EXPECT_EQ(Describe(map.Stick(0, true, 32767)), "-38 +40 ");
}

// Key 39 gets three holders here: a button and the stick of pad 0, and a button of pad 1. Only the
// first press and the last release give events.
TEST(ControllerMap, KeyHeldBySeveralSourcesIsReleasedByTheLast) {
  ControllerMap map;
  EXPECT_EQ(Describe(map.Button(0, PadButton::kRight, true)), "+39 ");
  EXPECT_EQ(Describe(map.Stick(0, false, 30000)), "");
  EXPECT_EQ(Describe(map.Button(1, PadButton::kRight, true)), "");
  EXPECT_EQ(Describe(map.Button(0, PadButton::kRight, false)), "");
  EXPECT_EQ(Describe(map.Removed(0)), "") << "pad 1 still holds it";
  EXPECT_EQ(Describe(map.Removed(1)), "-39 ");
  EXPECT_EQ(Describe(map.Stick(0, false, 0)), "") << "the stick of a removed pad holds nothing";
}

}  // namespace
}  // namespace zub
