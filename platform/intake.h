// The desktop-event intake: the one door from the backends into the core.
//
// Layer: platform, portable core. A backend turns each native event (a key,
// the mouse, the window losing or getting back the display, a controller
// coming or going) into one PlatformEvent and posts it here, in order, from
// its PumpEvents; the test API posts its key changes here too, so a test's
// key is the same path as a real one. PostPlatformEvent (intake.cpp) fans
// each event out to the parts of the core that keep state from it: the
// message queue and key state (win32/queue.h), the display's held or lost
// state (ddraw/ddraw_state.h), and the mouse and controller cores.
//
// Known limits: one thread; a backend posts from PumpEvents, which
// PeekMessageA calls, and from SetDisplayMode only the loss and return of
// screen memory that a new window replaces (video.h, MapScreen).
#pragma once

#include <cstdint>

namespace drelk::platform {

// What the desktop and the devices tell the core.
struct PlatformEvent {
  enum class Kind {
    KeyDown,          // vk
    KeyUp,            // vk
    Char,             // ch: a typed character as a Windows-1251 code
    MouseMove,        // x, y in display pixels
    MouseButton,      // button 0 left, 1 right; down; x, y; doubleClick (see win32/mouse.h)
    Close,            // the desktop asks the window to close (Alt+F4, the close button)
    Minimised,        // the window lost the display (focus loss in full screen)
    Restored,         // the window has the display again
  };
  Kind kind = Kind::KeyDown;
  int vk = 0;
  int x = 0;
  int y = 0;
  int button = 0;
  bool down = false;
  bool doubleClick = false;  // scripted; the core finds the desktop's double clicks itself
  std::uint8_t ch = 0;
};

// Called by a backend from PumpEvents, once per native event, in order.
void PostPlatformEvent(const PlatformEvent& event);

}  // namespace drelk::platform
