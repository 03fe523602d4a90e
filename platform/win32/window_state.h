// The state behind windows (internal to the layer).
#pragma once

#include <string>

#include "platform/backend/video.h"
#include "platform/win32/win32.h"

struct HWND__ {
  WNDPROC proc = nullptr;
  std::string className;
  UINT classStyle = 0;  // CS_DBLCLKS: presses can be double clicks
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  HICON icon = nullptr;
  HINSTANCE instance = nullptr;
  LONG userData = 0;
  bool visible = false;
  bool minimised = false;
  // Counts the times the window left the foreground (hidden, minimised), so
  // that a device acquired for the foreground can tell it was lost even
  // when the window is back by the time the device is read.
  DWORD foregroundLosses = 0;
};

namespace drelk::platform {

// The title and icon the backend gives the real window.
WindowLook LookOfWindow(HWND window);
// The window that desktop events go to: the newest live window, or null.
HWND EventWindow();
// The window is in the foreground while it is shown and not minimised.
bool WindowInForeground(HWND window);
DWORD WindowForegroundLosses(HWND window);
// The desktop minimised the window (it lost the display) or restored it.
void SetWindowMinimised(HWND window, bool minimised);
void ResetWindows();

}  // namespace drelk::platform
