// The thread's message queue, timers and key state.
//
// Layer: platform, portable core. PeekMessageA first lets the video backend
// turn its pending native events into PostPlatformEvent calls (the intake,
// platform/intake.cpp, which posts here and sets key state), so the key state
// that GetAsyncKeyState reads is the state after those events; then it hands
// out posted messages in order, then WM_QUIT, then due WM_TIMER messages
// (timers are generated, never queued, as on the desktop this mirrors).
// Typed characters travel with the WM_KEYDOWN that made them until
// TranslateMessage turns them into WM_CHAR, right after that key-down; mouse
// moves at the end of the queue merge, as the desktop's do.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/win32/queue.h"

#include "platform/backend/video.h"
#include "platform/diagnostics.h"
#include "platform/replay/replay.h"
#include "platform/win32/window_state.h"

namespace drelk::platform {

namespace {

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT period;
  DWORD due;
};

struct Posted {
  MSG msg;
  std::string chars;  // a key-down's typed characters, Windows-1251
};

struct Queue {
  std::deque<Posted> posted;
  Posted lastKeyDown;  // the last key-down taken, for TranslateMessage
  bool quitPending = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  bool keys[256] = {};
};

Queue& Q() {
  static Queue queue;
  return queue;
}

}  // namespace

void PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return;
  MSG msg{window, message, wParam, lParam, timeGetTime(), POINT{0, 0}};
  Q().posted.push_back(Posted{msg, {}});
}

void PostMouseMoveToWindow(HWND window, WPARAM keyFlags, LPARAM position) {
  if (!window) return;
  Queue& q = Q();
  if (!q.posted.empty()) {
    MSG& last = q.posted.back().msg;
    if (last.hwnd == window && last.message == WM_MOUSEMOVE && last.wParam == keyFlags) {
      last.lParam = position;
      last.time = timeGetTime();
      return;
    }
  }
  PostToWindow(window, WM_MOUSEMOVE, keyFlags, position);
}

bool AddCharToLastKeyDown(HWND window, std::uint8_t ch) {
  Queue& q = Q();
  if (!window || q.posted.empty()) return false;
  Posted& last = q.posted.back();
  if (last.msg.hwnd != window || last.msg.message != WM_KEYDOWN) return false;
  last.chars.push_back(static_cast<char>(ch));
  return true;
}

void ForgetWindowMessages(HWND window) {
  Queue& q = Q();
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(),
                                [window](const Posted& p) { return p.msg.hwnd == window; }),
                 q.posted.end());
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [window](const Timer& t) { return t.window == window; }),
                 q.timers.end());
}

bool QuitPending() { return Q().quitPending; }

void SetKeyState(int virtualKey, bool down) { Q().keys[virtualKey & 0xFF] = down; }
bool KeyIsDown(int virtualKey) { return Q().keys[virtualKey & 0xFF]; }

void ResetQueue() { Q() = Queue{}; }

}  // namespace drelk::platform

using namespace drelk::platform;

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  ReplayPumpEvents();  // the backend's PumpEvents, recorded or replayed
  Queue& q = Q();
  const bool remove = removeFlags & PM_REMOVE;
  const auto matches = [&](const MSG& m) {
    if (window && m.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
  };
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!matches(it->msg)) continue;
    *msg = it->msg;
    if (remove) {
      if (it->msg.message == WM_KEYDOWN) q.lastKeyDown = std::move(*it);
      q.posted.erase(it);
    }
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

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  if (count != 0) return WAIT_FAILED;
  Queue& q = Q();
  if (!q.posted.empty() || q.quitPending) return WAIT_OBJECT_0;
  if (g_replayMode == ReplayMode::Replaying) return WAIT_TIMEOUT;
  // The journal has the waits that may sleep, not those a waiting message
  // answers at once.
  if (milliseconds == INFINITE)
    Journalf("MsgWaitForMultipleObjects INFINITE");
  else
    Journalf("MsgWaitForMultipleObjects %u", static_cast<unsigned>(milliseconds));
  // The backend's own clock, not timeGetTime: a wait's readings are not
  // the game's, and stay out of a recording. Timers are due by timeGetTime,
  // which is this clock whenever no replay runs.
  VideoBackend& video = CurrentVideo();
  const std::uint32_t start = video.Milliseconds();
  for (;;) {
    const std::uint32_t now = video.Milliseconds();
    const std::uint32_t elapsed = now - start;
    std::int64_t left = -1;  // no limit
    if (milliseconds != INFINITE) left = elapsed >= milliseconds ? 0 : milliseconds - elapsed;
    for (const Timer& t : q.timers) {
      const std::int32_t until = static_cast<std::int32_t>(t.due - now);
      if (until <= 0) return WAIT_OBJECT_0;
      if (left < 0 || until < left) left = until;
    }
    if (left == 0) return WAIT_TIMEOUT;
    if (video.WaitForEvents(static_cast<int>(std::min<std::int64_t>(left, 0x7FFFFFFF)))) return WAIT_OBJECT_0;
    // Nothing came and there is nothing to wake for: a backend on which no
    // event can come (headless, with none held back) ends the wait here.
    if (left < 0) return WAIT_TIMEOUT;
  }
}

BOOL WaitMessage() {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // The characters of the key-down just taken come next, before anything
  // else waiting, with the key's data; a key-down translated twice, or one
  // that is not the last taken, types nothing.
  Posted& last = Q().lastKeyDown;
  const MSG& k = last.msg;
  if (!last.chars.empty() && k.hwnd == msg->hwnd && k.message == msg->message && k.wParam == msg->wParam &&
      k.lParam == msg->lParam && k.time == msg->time) {
    auto& posted = Q().posted;
    for (auto c = last.chars.rbegin(); c != last.chars.rend(); ++c)
      posted.push_front(Posted{MSG{k.hwnd, WM_CHAR, static_cast<std::uint8_t>(*c), k.lParam, k.time, k.pt}, {}});
    last.chars.clear();
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !IsWindow(msg->hwnd)) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return FALSE;
  PostToWindow(window, message, wParam, lParam);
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
  ReplayKeyStateRead();  // keys set outside a pump come back between the same reads
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  return Q().keys[virtualKey] ? static_cast<SHORT>(0x8000) : static_cast<SHORT>(0);
}

DWORD timeGetTime() { return ReplayClock(CurrentVideo().Milliseconds()); }
