// The state behind windows (internal to the layer).
#pragma once

#include <string>

#include "platform/backend/video.h"
#include "platform/win32/win32.h"

struct HWND__ {
  WNDPROC proc = nullptr;
  std::string className;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  HICON icon = nullptr;
  HINSTANCE instance = nullptr;
  LONG userData = 0;
  bool visible = false;
};

namespace drelk::platform {

// The title and icon the backend gives the real window.
WindowLook LookOfWindow(HWND window);
// The window that desktop events go to: the newest live window, or null.
HWND EventWindow();
void ResetWindows();

}  // namespace drelk::platform
