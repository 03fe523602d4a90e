// The window and the system's display on the headless backend, started the
// way WinMain starts them: one copy for the platform tests, the display and
// shell fixtures and the benchmarks.
//
// Needs no test framework (the benchmarks include it too): each step answers
// null or false and the caller reports. The headless backend must already be
// selected (drelk::testing::UseHeadlessBackend).
#pragma once

#include "app/winmain.h"
#include "display/display.h"
#include "platform/win32/win32.h"
#include "tests/support/bitmap_files.h"
#include "tests/support/test_window.h"

namespace drelk_test {

// The window "game" with WindowProc, at the screen size as it stands (1024 x
// 768 before the display starts), as WinMain makes it.
inline HWND MakeGameWindow() {
  return MakeWindow("game", WindowProc, ScreenWidth, ScreenHeight, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
}

// WinMain's start-up up to the display: MainWindow made and shown (so
// AppActive is 1), the screen set to 800 x 600, InitDirectDraw at the depth
// asked for (which settles ColorDepth). At depth 8 the palette file is
// written first into the working directory: the given entries, else the
// 3-3-2 levels. False at the first step that fails.
inline bool StartGameDisplay(int depth, const PALETTEENTRY* palette = nullptr) {
  MainWindow = MakeGameWindow();
  if (!MainWindow) return false;
  ShowWindow(MainWindow, SW_SHOW);
  ScreenWidth = 800;
  ScreenHeight = 600;
  if (depth == 8 && !WritePaletteFile(palette ? palette : RampPalette())) return false;
  return InitDirectDraw(MainWindow, depth);
}

}  // namespace drelk_test
