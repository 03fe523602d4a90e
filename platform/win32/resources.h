// The built-in resources and desktop services as the rest of the layer sees
// them: the icon's pixels for the real window, and what the message boxes
// and the cursor count recorded, for the test API.
//
// Layer: platform, portable core (internal).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace drelk::platform {

// The icon as size x size pixels of 0xAARRGGBB; null (size 0) for an icon
// that is not one of ours.
const std::uint32_t* IconPixels(HICON icon, int* size);

// A message box as the system passed it (Windows-1251).
struct ShownMessageBox {
  std::string text;
  std::string caption;
};
const std::vector<ShownMessageBox>& MessageBoxesRecorded();
// ShowCursor's count: 0 at start, below 0 while the cursor is hidden.
int CursorCount();

void ResetResources();

}  // namespace drelk::platform
