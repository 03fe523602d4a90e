// The display for a benchmark: the headless backend at 800 x 600 in the
// given depth, with the named colours made and frame capture off, so that a
// measurement holds only the work of the code under test.
//
// Layer: benchmark support (header only; not a benchmark of its own).
#pragma once

#include "display/colors.h"
#include "display/display.h"
#include "platform/test_support.h"
#include "tests/support/game_display.h"

inline bool StartHeadlessDisplay(int depth) {
  drelk::testing::UseHeadlessBackend();
  drelk::testing::SetFrameCapture(false);
  if (!drelk_test::StartGameDisplay(depth) || !Canvas) return false;
  InitColors();
  return true;
}
