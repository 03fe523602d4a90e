// The display for a benchmark: the headless backend at 800 x 600 in the
// given depth, with the named colours made and frame capture off, so that a
// measurement holds only the work of the code under test.
//
// Layer: benchmark support (header only; not a benchmark of its own).
#pragma once

#include "app/winmain.h"
#include "display/colors.h"
#include "display/display.h"
#include "platform/test_support.h"

inline bool StartHeadlessDisplay(int depth) {
  drelk::testing::UseHeadlessBackend();
  drelk::testing::SetFrameCapture(false);
  ScreenWidth = 800;
  ScreenHeight = 600;
  AppActive = 1;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "bench";
  if (!RegisterClassA(&wc)) return false;
  HWND window =
      CreateWindowExA(0, "bench", "bench", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  if (!window || !InitDirectDraw(window, depth) || !Canvas) return false;
  InitColors();
  return true;
}
