// The mouse's messages, made from the backends' mouse events as a desktop
// makes them (internal to the layer).
//
// Layer: platform, portable core. The intake hands every MouseMove and
// MouseButton event here. A press at a position that no WM_MOUSEMOVE has
// announced (the first click after start, one after the focus comes back, a
// scripted click) gets the move first, so the position a window keeps from
// its moves is the press's. The second press of a button within the
// double-click time (500 ms) and box (4 x 4 pixels around the first)
// becomes WM_LBUTTONDBLCLK or WM_RBUTTONDBLCLK for a window whose class has
// CS_DBLCLKS; the press after a double click starts afresh. An event that
// says it is a double click (a scripted one) is taken as one, for such a
// class. Positions start at (0, 0) for each new window, as its state does.
#pragma once

#include "platform/intake.h"
#include "platform/win32/win32.h"

namespace drelk::platform {

constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickBox = 4;

void TakeMouseEvent(const PlatformEvent& event);
// DestroyWindow: the positions and the last press were the window's; a
// window made later, even at the same address, starts afresh.
void ForgetMouseWindow(HWND window);
void ResetMouse();

}  // namespace drelk::platform
