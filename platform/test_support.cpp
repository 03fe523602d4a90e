// Test support on the headless backend; see test_support.h.
//
// Layer: platform. Events go through the headless backend's pending list, so
// they reach the core on the next PeekMessageA exactly as a real backend's.
#include "platform/test_support.h"

#include "platform/backend/backend.h"
#include "platform/ddraw/ddraw_state.h"
#include "platform/diagnostics.h"
#include "platform/win32/window_state.h"

namespace drelk::platform {
void HeadlessQueueEvent(const PlatformEvent& event);
void SetKeyState(int virtualKey, bool down);
}  // namespace drelk::platform

namespace drelk::testing {

using platform::PlatformEvent;

void UseHeadlessBackend() {
  platform::ResetDirectDraw();
  platform::ResetWindows();
  platform::ResetQueue();
  platform::ResetResources();
  platform::ResetDiagnostics();
  platform::SelectBackend("headless");
  platform::CurrentBackend();
}

void SetKey(int virtualKey, bool down) {
  platform::SetKeyState(virtualKey, down);
  HWND window = platform::EventWindow();
  if (window)
    PostMessageA(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey & 0xFF),
                 down ? 1 : static_cast<LPARAM>(0xC0000001u));
}

void ReleaseAllKeys() {
  for (int vk = 0; vk < 256; ++vk) platform::SetKeyState(vk, false);
}

static void Queue(PlatformEvent::Kind kind, PlatformEvent event = {}) {
  event.kind = kind;
  platform::HeadlessQueueEvent(event);
}

void PostKeyEvent(int virtualKey, bool down) {
  PlatformEvent e;
  e.vk = virtualKey;
  Queue(down ? PlatformEvent::Kind::KeyDown : PlatformEvent::Kind::KeyUp, e);
}

void PostCharEvent(std::uint8_t cp1251) {
  PlatformEvent e;
  e.ch = cp1251;
  Queue(PlatformEvent::Kind::Char, e);
}

void PostMouseMove(int x, int y) {
  PlatformEvent e;
  e.x = x;
  e.y = y;
  Queue(PlatformEvent::Kind::MouseMove, e);
}

void PostMouseButton(int button, bool down, bool doubleClick) {
  PlatformEvent e;
  e.button = button;
  e.down = down;
  e.doubleClick = doubleClick;
  Queue(PlatformEvent::Kind::MouseButton, e);
}

void PostMinimise() { Queue(PlatformEvent::Kind::Minimised); }
void PostRestore() { Queue(PlatformEvent::Kind::Restored); }
void PostClose() { Queue(PlatformEvent::Kind::Close); }

}  // namespace drelk::testing
