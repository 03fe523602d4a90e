// The thread's message queue, timers, key state and the intake of desktop
// events from the backend.
//
// Layer: platform, portable core. PeekMessageA first lets the backend turn
// its pending native events into PostPlatformEvent calls, so the key state
// that GetAsyncKeyState reads is the state after those events; then it hands
// out posted messages in order, then WM_QUIT, then due WM_TIMER messages
// (timers are generated, never queued, as on the desktop this mirrors).
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/ddraw/ddraw_state.h"
#include "platform/diagnostics.h"
#include "platform/win32/window_state.h"

namespace drelk::platform {

namespace {

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT period;
  DWORD due;
};

struct Queue {
  std::deque<MSG> posted;
  bool quitPending = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  bool keys[256] = {};
};

Queue& Q() {
  static Queue queue;
  return queue;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return;
  MSG msg{window, message, wParam, lParam, timeGetTime(), POINT{0, 0}};
  Q().posted.push_back(msg);
}

WPARAM MouseKeyFlags() {
  const Queue& q = Q();
  return (q.keys[VK_LBUTTON] ? MK_LBUTTON : 0) | (q.keys[VK_RBUTTON] ? MK_RBUTTON : 0);
}

}  // namespace

void PostPlatformEvent(const PlatformEvent& event) {
  Queue& q = Q();
  HWND window = EventWindow();
  switch (event.kind) {
    case PlatformEvent::Kind::KeyDown:
    case PlatformEvent::Kind::KeyUp: {
      const bool down = event.kind == PlatformEvent::Kind::KeyDown;
      q.keys[event.vk & 0xFF] = down;
      Post(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(event.vk & 0xFF), down ? 1 : 0xC0000001);
      break;
    }
    case PlatformEvent::Kind::Char:
      Post(window, WM_CHAR, event.ch, 1);
      break;
    case PlatformEvent::Kind::MouseMove:
      Post(window, WM_MOUSEMOVE, MouseKeyFlags(),
           MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y)));
      break;
    case PlatformEvent::Kind::MouseButton: {
      const bool left = event.button == 0;
      q.keys[left ? VK_LBUTTON : VK_RBUTTON] = event.down;
      UINT message;
      if (event.down)
        message = event.doubleClick ? (left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK)
                                    : (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN);
      else
        message = left ? WM_LBUTTONUP : WM_RBUTTONUP;
      Post(window, message, MouseKeyFlags(), MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y)));
      break;
    }
    case PlatformEvent::Kind::Close:
      Post(window, WM_CLOSE, 0, 0);
      break;
    case PlatformEvent::Kind::Minimised:
      SetDisplayHeld(false);
      Post(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
      break;
    case PlatformEvent::Kind::Restored:
      SetDisplayHeld(true);
      Post(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
      break;
    case PlatformEvent::Kind::JoystickAdded:
    case PlatformEvent::Kind::JoystickRemoved:
      break;  // the controller core's, not the window's
  }
}

void ForgetWindowMessages(HWND window) {
  Queue& q = Q();
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(),
                                [window](const MSG& m) { return m.hwnd == window; }),
                 q.posted.end());
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [window](const Timer& t) { return t.window == window; }),
                 q.timers.end());
}

bool QuitPending() { return Q().quitPending; }

void SetKeyState(int virtualKey, bool down) { Q().keys[virtualKey & 0xFF] = down; }

void ResetQueue() { Q() = Queue{}; }

}  // namespace drelk::platform

using namespace drelk::platform;

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  CurrentBackend().PumpEvents();
  Queue& q = Q();
  const bool remove = removeFlags & PM_REMOVE;
  const auto matches = [&](const MSG& m) {
    if (window && m.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
  };
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!matches(*it)) continue;
    *msg = *it;
    if (remove) q.posted.erase(it);
    return TRUE;
  }
  // WM_QUIT comes whatever the filter asks for, as on the desktop.
  if (q.quitPending) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, timeGetTime(), POINT{0, 0}};
    if (remove) q.quitPending = false;
    return TRUE;
  }
  const DWORD now = timeGetTime();
  for (Timer& t : q.timers) {
    // The difference as a signed value survives the clock's wrap.
    if (static_cast<std::int32_t>(now - t.due) < 0) continue;
    MSG m{t.window, WM_TIMER, t.id, 0, now, POINT{0, 0}};
    if (!matches(m)) continue;
    *msg = m;
    if (remove) t.due = now + t.period;
    return TRUE;
  }
  return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  // Typed characters arrive from the backend as WM_CHAR already.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !IsWindow(msg->hwnd)) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return FALSE;
  Post(window, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  Journalf("PostQuitMessage %d", exitCode);
  Q().quitPending = true;
  Q().quitCode = exitCode;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, void*) {
  if (!IsWindow(window)) return 0;
  Queue& q = Q();
  const UINT period = std::max<UINT>(periodMs, 10);
  for (Timer& t : q.timers)
    if (t.window == window && t.id == id) {
      t.period = period;
      t.due = timeGetTime() + period;
      return id;
    }
  q.timers.push_back(Timer{window, id, period, timeGetTime() + period});
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  Queue& q = Q();
  const auto before = q.timers.size();
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [&](const Timer& t) { return t.window == window && t.id == id; }),
                 q.timers.end());
  return q.timers.size() != before;
}

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  return Q().keys[virtualKey] ? static_cast<SHORT>(0x8000) : static_cast<SHORT>(0);
}

DWORD timeGetTime() { return CurrentBackend().Milliseconds(); }
