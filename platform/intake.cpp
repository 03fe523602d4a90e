// The desktop-event intake; see intake.h.
//
// Layer: platform, portable core. Each event goes, in this order, to the
// state it changes and then to the window as a message: key state before
// WM_KEYDOWN, the display's held state before WM_ACTIVATE, so that whatever
// the window procedure reads while handling the message is already current.
#include "platform/intake.h"

#include "platform/ddraw/ddraw_state.h"
#include "platform/win32/queue.h"
#include "platform/win32/window_state.h"

namespace drelk::platform {

namespace {

LPARAM PointParam(const PlatformEvent& event) {
  return MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y));
}

// The MK_ flags that mouse messages carry: the buttons down now.
WPARAM MouseKeyFlags() {
  return (KeyIsDown(VK_LBUTTON) ? MK_LBUTTON : 0) | (KeyIsDown(VK_RBUTTON) ? MK_RBUTTON : 0);
}

UINT MouseButtonMessage(const PlatformEvent& event) {
  const bool left = event.button == 0;
  if (!event.down) return left ? WM_LBUTTONUP : WM_RBUTTONUP;
  if (event.doubleClick) return left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
  return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
}

}  // namespace

void PostPlatformEvent(const PlatformEvent& event) {
  HWND window = EventWindow();
  switch (event.kind) {
    case PlatformEvent::Kind::KeyDown:
    case PlatformEvent::Kind::KeyUp: {
      const bool down = event.kind == PlatformEvent::Kind::KeyDown;
      SetKeyState(event.vk, down);
      PostToWindow(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(event.vk & 0xFF),
                   down ? 1 : static_cast<LPARAM>(0xC0000001u));
      break;
    }
    case PlatformEvent::Kind::Char:
      PostToWindow(window, WM_CHAR, event.ch, 1);
      break;
    case PlatformEvent::Kind::MouseMove:
      // The mouse core takes the position here, before the message.
      PostToWindow(window, WM_MOUSEMOVE, MouseKeyFlags(), PointParam(event));
      break;
    case PlatformEvent::Kind::MouseButton:
      // The mouse core takes the button here, before the message.
      SetKeyState(event.button == 0 ? VK_LBUTTON : VK_RBUTTON, event.down);
      PostToWindow(window, MouseButtonMessage(event), MouseKeyFlags(), PointParam(event));
      break;
    case PlatformEvent::Kind::Close:
      PostToWindow(window, WM_CLOSE, 0, 0);
      break;
    case PlatformEvent::Kind::Minimised:
      SetDisplayHeld(false);
      SetWindowMinimised(window, true);
      PostToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
      break;
    case PlatformEvent::Kind::Restored:
      SetDisplayHeld(true);
      SetWindowMinimised(window, false);
      PostToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
      break;
    case PlatformEvent::Kind::JoystickAdded:
    case PlatformEvent::Kind::JoystickRemoved:
      // The controller core (platform/dinput) takes arrival and removal
      // here; no window message comes of them.
      break;
  }
}

}  // namespace drelk::platform
