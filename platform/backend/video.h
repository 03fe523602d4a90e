// The video device contract: the window and its display mode, finished
// frames, the desktop's events, the cursor, the message box and the clock.
//
// Layer: platform backend. A driver table per device, as the audio
// (audio.h) and joystick (joystick.h) ones: each video backend exports one
// VideoDriver, backends.cpp lists them, the first being the program's
// default; tests pick "headless" through test_support.h. The core calls a
// video backend only through VideoBackend; the backend calls the core only
// through PostPlatformEvent (platform/intake.h). Backends never do pixel work
// beyond moving a finished frame to the screen.
//
// The contract names no SDK type: the core converts at its edge (the clock
// is the 32-bit count timeGetTime hands out).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace drelk::platform {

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

class VideoBackend {
 public:
  virtual ~VideoBackend() = default;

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
  // window changed size, or SetDisplayMode made a new window) reports the
  // display lost (Minimised, then Restored) before the memory goes, and the
  // primary surface maps again when it is restored.
  virtual bool MapScreen(int width, int height, int bitsPerPixel, std::uint8_t** pixels, int* pitch) {
    (void)width, (void)height, (void)bitsPerPixel, (void)pixels, (void)pitch;
    return false;
  }
  virtual void UnmapScreen() {}
  // Turn pending native events into PostPlatformEvent calls, in order.
  virtual void PumpEvents() = 0;
  // Optional: sleep until native events are pending or timeoutMs have
  // passed (-1: no limit), without taking the events (the next PumpEvents
  // does). True when events may be pending. The default waits for nothing
  // and says there may be: a loop waiting on such a backend polls.
  virtual bool WaitForEvents(int timeoutMs) {
    (void)timeoutMs;
    return true;
  }
  virtual void ShowCursor(bool visible) = 0;
  // Show a modal box and wait until it is dismissed. False when no box can be
  // shown (the core then writes the text to stderr). Texts are UTF-8.
  virtual bool ShowMessageBox(const char* text, const char* caption) = 0;
  // Milliseconds since the machine started, wrapping at 2^32.
  virtual std::uint32_t Milliseconds() = 0;
  // Let `ms` milliseconds pass (a replay keeping the recording's pace). A
  // backend whose desktop must go on with its own work meanwhile (the
  // browser's page) waits its own way; elsewhere the thread sleeps.
  virtual void Wait(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

struct VideoDriver {
  const char* name;
  const char* description;
  VideoBackend* (*create)();
};

// Every video driver; the first is the default. Ends with null.
extern const VideoDriver* const kVideoDrivers[];

// The video backend in use, created on first use from the selected driver.
VideoBackend& CurrentVideo();
// Select a driver by name for the next CurrentVideo(); destroys the current
// one. False when no driver has that name.
bool SelectVideo(const char* name);

}  // namespace drelk::platform
