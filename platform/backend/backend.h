// The one place that touches a real device: a backend moves finished frames,
// events and (later) sample blocks between the portable core and a device.
//
// Layer: platform. The core calls a backend only through this interface; a
// backend calls the core only through PostPlatformEvent. Backends never do
// pixel work beyond moving a finished frame to the screen.
//
// Each backend exports one BackendDriver; backends.cpp lists them, the first
// being the program's default. Tests pick headless through test_support.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ddraw/ddraw.h"
#include "platform/win32/win32.h"

namespace drelk::platform {

// What the desktop and the devices tell the core. The core turns these into
// key state and window messages, in order (see PostPlatformEvent).
struct PlatformEvent {
  enum class Kind {
    KeyDown,      // vk
    KeyUp,        // vk
    Char,         // ch: a typed character as a Windows-1251 code
    MouseMove,    // x, y in display pixels
    MouseButton,  // button 0 left, 1 right; down; doubleClick
    Close,        // the desktop asks the window to close (Alt+F4, the close button)
    Minimised,    // the window lost the display (focus loss in full screen)
    Restored,     // the window has the display again
    JoystickAdded,    // device: the new controller's instance id
    JoystickRemoved,  // device: the instance id of the controller that went
  };
  Kind kind = Kind::KeyDown;
  int vk = 0;
  int x = 0;
  int y = 0;
  int button = 0;
  bool down = false;
  bool doubleClick = false;
  std::uint8_t ch = 0;
  int device = -1;
};

// Called by a backend from PumpEvents, once per native event, in order.
void PostPlatformEvent(const PlatformEvent& event);

// A finished frame: the primary surface's memory in the display's format.
// At 8 bits the core has already turned the indices into 32-bit x8r8g8b8.
struct FrameView {
  const void* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;  // 16 (5:6:5) or 32 (x8r8g8b8)
};

// The window's title and icon, from CreateWindowExA and the class icon.
struct WindowLook {
  std::string title;
  const std::uint32_t* iconArgb = nullptr;  // iconSize x iconSize, 0xAARRGGBB
  int iconSize = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // DirectDrawCreateEx: start the video device. False when there is no
  // display; why gets one line of the backend's own reason.
  virtual bool StartVideo(std::string* why) = 0;
  // SetCooperativeLevel(exclusive full screen): the window appears.
  virtual bool TakeDisplay(const WindowLook& look, std::string* why) = 0;
  // SetDisplayMode: the display shows width x height at the given depth.
  virtual bool SetDisplayMode(int width, int height, int bitsPerPixel, std::string* why) = 0;
  // The last release of the DirectDraw object: the desktop gets its mode
  // back and the window goes away. Safe to call when nothing was taken.
  virtual void ReleaseDisplay() = 0;
  // Show a finished frame. Called after every copy onto the primary surface.
  virtual void Present(const FrameView& frame) = 0;
  // Optional: memory that the screen shows as it stands (the window's own
  // pixels, at the mode's size and in the frame's format). Where a backend
  // has it, the primary surface keeps its pixels there and Present only
  // shows them, a copy a frame fewer. The memory stays valid until
  // UnmapScreen or ReleaseDisplay; a backend whose screen memory moves (the
  // window changed size) reports the display lost (Minimised, then
  // Restored), and the primary surface maps again when it is restored.
  virtual bool MapScreen(int width, int height, int bitsPerPixel, std::uint8_t** pixels, int* pitch) {
    (void)width, (void)height, (void)bitsPerPixel, (void)pixels, (void)pitch;
    return false;
  }
  virtual void UnmapScreen() {}
  // Turn pending native events into PostPlatformEvent calls.
  virtual void PumpEvents() = 0;
  virtual void ShowCursor(bool visible) = 0;
  // Show a modal box and wait until it is dismissed. False when no box can be
  // shown (the core then writes the text to stderr). Texts are UTF-8.
  virtual bool ShowMessageBox(const char* text, const char* caption) = 0;
  // Milliseconds since the machine started, wrapping at 2^32.
  virtual DWORD Milliseconds() = 0;
};

struct BackendDriver {
  const char* name;
  const char* description;
  Backend* (*create)();
};

// The list of every backend; the first is the default. Ends with null.
extern const BackendDriver* const kBackendDrivers[];

// The backend in use, created on first use from the selected driver.
Backend& CurrentBackend();
// Select a driver by name for the next CurrentBackend(); destroys the current
// backend. False when no driver has that name.
bool SelectBackend(const char* name);

}  // namespace drelk::platform
