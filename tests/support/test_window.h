// A window for a test: one class, one borderless window, in two lines fewer
// than RegisterClassA and CreateWindowExA at every use.
//
// Platform only (no system code), no test framework: the caller reports.
#pragma once

#include "platform/win32/win32.h"

namespace drelk_test {

// Registers the class `className` with `proc` (and the class style) and
// makes a borderless window of it at (0, 0), width x height, not yet shown.
// Null when either step fails.
inline HWND MakeWindow(const char* className, WNDPROC proc, int width, int height, UINT classStyle = 0) {
  WNDCLASSA wc{};
  wc.style = classStyle;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  if (!RegisterClassA(&wc)) return nullptr;
  return CreateWindowExA(0, className, className, WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                         nullptr);
}

}  // namespace drelk_test
