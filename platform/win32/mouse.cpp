// The mouse's messages; see mouse.h.
//
// Layer: platform, portable core. Needs the queue (key state, posting) and
// the window state (the event window, its class style).
#include "platform/win32/mouse.h"

#include <cstdlib>

#include "platform/win32/queue.h"
#include "platform/win32/window_state.h"

namespace drelk::platform {

namespace {

struct MouseTrack {
  HWND window = nullptr;  // the window the positions below belong to
  int x = 0;              // the last position announced by a move
  int y = 0;
  int pressButton = -1;   // the last press, for double clicks
  DWORD pressTime = 0;
  int pressX = 0;
  int pressY = 0;
  bool pressWasDouble = false;
};

MouseTrack& M() {
  static MouseTrack track;
  return track;
}

WPARAM MouseKeyFlags() {
  return (KeyIsDown(VK_LBUTTON) ? MK_LBUTTON : 0) | (KeyIsDown(VK_RBUTTON) ? MK_RBUTTON : 0);
}

LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

bool IsSecondClick(const MouseTrack& m, const PlatformEvent& e, DWORD now) {
  if (m.pressButton != e.button || m.pressWasDouble) return false;
  if (now - m.pressTime > kDoubleClickMs) return false;
  // In 64 bits: a scripted or replayed position is any int, and the
  // distance between two of them need not fit one.
  const auto near = [](int a, int b) { return std::llabs(static_cast<long long>(a) - b) <= kDoubleClickBox / 2; };
  return near(e.x, m.pressX) && near(e.y, m.pressY);
}

}  // namespace

void TakeMouseEvent(const PlatformEvent& e) {
  HWND window = EventWindow();
  if (!window) return;
  MouseTrack& m = M();
  if (m.window != window) {
    m = MouseTrack{};
    m.window = window;
  }
  const bool moved = e.x != m.x || e.y != m.y;
  if (e.kind == PlatformEvent::Kind::MouseMove || moved) {
    m.x = e.x;
    m.y = e.y;
    PostMouseMoveToWindow(window, MouseKeyFlags(), PointParam(e.x, e.y));
  }
  if (e.kind != PlatformEvent::Kind::MouseButton) return;

  const bool left = e.button == 0;
  UINT message = left ? WM_LBUTTONUP : WM_RBUTTONUP;
  if (e.down) {
    const DWORD now = timeGetTime();
    const bool second = (e.doubleClick || IsSecondClick(m, e, now)) && (window->classStyle & CS_DBLCLKS);
    m.pressButton = e.button;
    m.pressTime = now;
    m.pressX = e.x;
    m.pressY = e.y;
    m.pressWasDouble = second;
    if (second)
      message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    else
      message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  }
  SetKeyState(left ? VK_LBUTTON : VK_RBUTTON, e.down);
  PostToWindow(window, message, MouseKeyFlags(), PointParam(e.x, e.y));
}

void ForgetMouseWindow(HWND window) {
  if (M().window == window) ResetMouse();
}

void ResetMouse() { M() = MouseTrack{}; }

}  // namespace drelk::platform
