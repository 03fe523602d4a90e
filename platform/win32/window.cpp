// Window classes and windows: registration, creation, showing (which sends
// WM_ACTIVATE), destruction (which sends WM_DESTROY), the default procedure.
//
// Layer: platform, portable core. A window here is an object in memory that
// exists from CreateWindowExA on; the backend's real window appears only
// when the display is taken (SetCooperativeLevel).
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/gdi/font_engine.h"
#include "platform/win32/mouse.h"
#include "platform/win32/queue.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_state.h"

namespace drelk::platform {

namespace {

// A registered class. `name` owns the text that both the duplicate check and the class lookup
// compare, so the caller's string need not outlive registration.
struct ClassEntry {
  std::string name;
  WNDCLASSA wc;
};

std::vector<ClassEntry>& Classes() {
  static std::vector<ClassEntry> classes;
  return classes;
}

// Owns every live window. A handle is the address of the heap object, so it stays the same when
// the vector grows or closes a gap.
std::vector<std::unique_ptr<HWND__>>& Windows() {
  static std::vector<std::unique_ptr<HWND__>> windows;
  return windows;
}

}  // namespace

WindowLook LookOfWindow(HWND window) {
  WindowLook look;
  if (!IsWindow(window)) return look;
  look.title = window->title;
  look.iconArgb = IconPixels(window->icon, &look.iconSize);
  return look;
}

bool WindowInForeground(HWND window) { return IsWindow(window) && window->visible && !window->minimised; }

// Meant to be compared with an earlier reading: a difference means the foreground was lost in
// between. A dead handle reads 0.
DWORD WindowForegroundLosses(HWND window) { return IsWindow(window) ? window->foregroundLosses : 0; }

void SetWindowMinimised(HWND window, bool minimised) {
  if (!IsWindow(window)) return;
  // Tested before the flag changes, so minimising a window that is already minimised or hidden
  // counts no second loss.
  if (minimised && WindowInForeground(window)) ++window->foregroundLosses;
  window->minimised = minimised;
}

HWND EventWindow() { return Windows().empty() ? nullptr : Windows().back().get(); }

// Drops the windows without sending WM_DESTROY; old handles then fail IsWindow.
void ResetWindows() {
  Classes().clear();
  Windows().clear();
}

}  // namespace drelk::platform

using namespace drelk::platform;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
  if (ShouldFail("RegisterClassA")) return 0;
  auto& classes = Classes();
  for (const ClassEntry& c : classes)
    if (c.name == wc->lpszClassName) return 0;
  classes.push_back(ClassEntry{wc->lpszClassName, *wc});
  classes.back().wc.lpszClassName = classes.back().name.c_str();
  classes.back().wc.lpszMenuName = nullptr;  // no menu resources exist
  // The size already includes the new class, so the first one gets 0xC001 and 0 stays free to mean
  // failure.
  return static_cast<ATOM>(0xC000 + classes.size());
}

// Position, size, parent, menu and the creation parameter are ignored. All that is needed from the
// class is copied before the window procedure first runs.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int, int, int,
                     int, HWND, HMENU, HINSTANCE instance, LPVOID) {
  if (!className) return nullptr;
  const ClassEntry* entry = nullptr;
  for (const ClassEntry& c : Classes())
    if (c.name == className) entry = &c;
  if (!entry) return nullptr;
  if (ShouldFail("CreateWindowExA")) return nullptr;
  auto window = std::unique_ptr<HWND__>(new (std::nothrow) HWND__);
  if (!window) return nullptr;
  window->proc = entry->wc.lpfnWndProc;
  window->className = entry->name;
  window->classStyle = entry->wc.style;
  window->title = windowName ? windowName : "";
  window->style = style;
  window->exStyle = exStyle;
  window->icon = entry->wc.hIcon;
  window->instance = instance;
  HWND handle = window.get();
  // Listed before WM_CREATE, so the procedure can already use its own handle in calls that check
  // IsWindow.
  Windows().push_back(std::move(window));
  handle->proc(handle, WM_CREATE, 0, 0);
  // The procedure may have destroyed the window during WM_CREATE.
  return IsWindow(handle) ? handle : nullptr;
}

// Compares addresses without reading through the handle, so a destroyed window's handle can be
// asked about.
BOOL IsWindow(HWND window) {
  if (!window) return FALSE;
  for (const auto& w : Windows())
    if (w.get() == window) return TRUE;
  return FALSE;
}

BOOL ShowWindow(HWND window, int showCommand) {
  if (!IsWindow(window)) return FALSE;
  const BOOL wasVisible = window->visible ? TRUE : FALSE;
  if (showCommand == SW_HIDE) {
    if (WindowInForeground(window)) ++window->foregroundLosses;
    window->visible = false;
    return wasVisible;
  }
  const bool minimised = showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED;
  // Runs while `visible` still has its old value: a hidden window shown minimised loses no
  // foreground, a visible one does.
  SetWindowMinimised(window, minimised);
  window->visible = true;
  // Minimising sends wParam 0x00010000, any other showing 0x00000001. The window is not touched
  // afterwards, as the procedure may destroy it.
  window->proc(window, WM_ACTIVATE, MAKEWPARAM(minimised ? WA_INACTIVE : WA_ACTIVE, minimised ? 1 : 0), 0);
  return wasVisible;
}

BOOL UpdateWindow(HWND window) { return IsWindow(window); }

BOOL DestroyWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  Journalf("DestroyWindow");
  FinishFontsAhead();
  window->visible = false;
  // The window is still listed here, so the handler can use its handle.
  window->proc(window, WM_DESTROY, 0, 0);
  // After the handler, so messages it posted to this window go too.
  ForgetWindowMessages(window);
  ForgetMouseWindow(window);
  auto& windows = Windows();
  // Frees the object, hence last. The others keep their order, so EventWindow still finds the
  // newest at the back.
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [window](const auto& w) { return w.get() == window; }),
                windows.end());
  return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  Journalf("DefWindowProcA 0x%04x", message);
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

LONG_PTR GetWindowLongA(HWND window, int index) {
  if (!IsWindow(window)) return 0;
  switch (index) {
    // The visible bit follows the current state: a shown WS_POPUP window gives 0x90000000, which
    // the LONG cast makes negative.
    case GWL_STYLE: return static_cast<LONG>(window->style | (window->visible ? 0x10000000u : 0u));
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWL_USERDATA: return window->userData;
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    default: return 0;
  }
}
