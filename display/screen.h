// The screen every subsystem draws on and reads: its size, its depth,
// whether the window has it (not minimised), and the window itself.
//
// Layer: system (display). Declared here, below the application shell, so
// that display/, draw/ and input/ read them without including the shell;
// defined and set by the shell (app/winmain.cpp), which owns them: the size
// and depth are set once at start-up before the display starts (ColorDepth
// then settled by InitDirectDraw), AppActive follows WM_ACTIVATE, MainWindow
// is set when the window is made.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/win32/win32.h"

extern DRELK_API std::int32_t ScreenWidth;   // 1024 at start, 800 once the display runs
extern DRELK_API std::int32_t ScreenHeight;  // 768 at start, 600 once the display runs
extern DRELK_API std::uint16_t ColorDepth;   // 16 at start; 8, 16 or 32 once settled
// 1 while the window is not minimised; every routine that draws through the
// platform returns at once while it is 0.
extern DRELK_API std::uint8_t AppActive;
// The main window: every service start-up and every fatal report is given it.
extern DRELK_API HWND MainWindow;
