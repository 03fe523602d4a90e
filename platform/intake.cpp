// The desktop-event intake; see intake.h.
//
// Layer: platform, portable core. Each event goes, in this order, to the
// state it changes and then to the window as a message: key state before
// WM_KEYDOWN, the display's held state before WM_ACTIVATE, so that whatever
// the window procedure reads while handling the message is already current.
#include "platform/intake.h"

#include "platform/ddraw/ddraw_state.h"
#include "platform/replay/replay.h"
#include "platform/win32/key_data.h"
#include "platform/win32/mouse.h"
#include "platform/win32/queue.h"
#include "platform/win32/window_state.h"

namespace drelk::platform {

void PostPlatformEvent(const PlatformEvent& event) {
  // Recorded here; dropped here while a replay feeds the core instead.
  if (!ReplayTakesEvent(event)) return;
  HWND window = EventWindow();
  switch (event.kind) {
    case PlatformEvent::Kind::KeyDown:
    case PlatformEvent::Kind::KeyUp: {
      const bool down = event.kind == PlatformEvent::Kind::KeyDown;
      const bool wasDown = KeyIsDown(event.vk);
      SetKeyState(event.vk, down);
      PostToWindow(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(event.vk & 0xFF),
                   KeyMessageParam(event.vk & 0xFF, down, wasDown));
      break;
    }
    case PlatformEvent::Kind::Char:
      // Text typed with a key goes with its key-down, for TranslateMessage;
      // text with no key of its own (an input method's) comes at once.
      if (!AddCharToLastKeyDown(window, event.ch)) PostToWindow(window, WM_CHAR, event.ch, 1);
      break;
    case PlatformEvent::Kind::MouseMove:
    case PlatformEvent::Kind::MouseButton:
      TakeMouseEvent(event);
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
  }
}

}  // namespace drelk::platform
