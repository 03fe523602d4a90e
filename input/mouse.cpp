// The mouse and typed characters; see mouse.h.
//
// Layer: system (input). The rectangle's far edges are worked in 64 bits,
// so x + w and y + h cannot overflow for any 32-bit corner and size.
#include "input/mouse.h"

// Turns window messages into state that a game polls. HandleInputMessage stores the mouse
// position, button states, click points and last typed character in globals, and the Was...
// functions test a stored point against a rectangle and use it up on a hit. Each kind of click has
// one slot, so a newer click replaces one not yet taken.
std::int32_t MouseX = 0;
std::int32_t MouseY = 0;
std::uint8_t LeftButtonDown = 0;
std::uint8_t RightButtonDown = 0;
std::uint8_t LeftDoubleClick = 0;
std::uint8_t RightDoubleClick = 0;
std::int32_t LeftPressX = -1, LeftPressY = -1;
std::int32_t LeftReleaseX = -1, LeftReleaseY = -1;
std::int32_t RightPressX = -1, RightPressY = -1;
std::int32_t RightReleaseX = -1, RightReleaseY = -1;
std::int32_t LastChar = 0;
std::int32_t LastCharKeyData = 0;
std::uint8_t CharAvailable = 0;

namespace {

// Both far edges count as inside: with x = 100 and w = 149, px from 100 to 249 passes and 250
// fails. Callers wanting exactly w pixels pass w - 1.
bool Inside(std::int32_t px, std::int32_t py, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  if (px < x) return false;
  if (py < y) return false;
  if (static_cast<std::int64_t>(px) > static_cast<std::int64_t>(x) + w) return false;
  if (static_cast<std::int64_t>(py) > static_cast<std::int64_t>(y) + h) return false;
  return true;
}

// A hit resets the point to -1, -1, so one click answers one rectangle; a miss leaves it for the
// next test.
bool TakePoint(std::int32_t* px, std::int32_t* py, std::int32_t x, std::int32_t y, std::int32_t w,
               std::int32_t h) {
  if (!Inside(*px, *py, x, y, w, h)) return false;
  *px = -1;
  *py = -1;
  return true;
}

// Uses the position from the latest WM_MOUSEMOVE, not the click message's own coordinates.
void Record(std::int32_t* px, std::int32_t* py) {
  *px = MouseX;
  *py = MouseY;
}

}  // namespace

void HandleInputMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      // The whole parameters, as 32-bit values.
      LastChar = static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam));
      LastCharKeyData = static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam));
      // Stays set until the reader clears it; another character arriving first overwrites the
      // last.
      CharAvailable = 1;
      break;
    case WM_MOUSEMOVE:
      // The low word is x and the high word y: 0x00640145 gives 325, 100.
      MouseX = static_cast<std::int32_t>(static_cast<std::uintptr_t>(lParam) & 0xFFFF);
      MouseY = static_cast<std::int32_t>((static_cast<std::uintptr_t>(lParam) >> 16) & 0xFFFF);
      break;
    case WM_LBUTTONDOWN:
      LeftButtonDown = 1;
      Record(&LeftPressX, &LeftPressY);
      break;
    case WM_LBUTTONUP:
      LeftButtonDown = 0;
      Record(&LeftReleaseX, &LeftReleaseY);
      break;
    case WM_LBUTTONDBLCLK:
      // The second click of a pair also counts as a press, so WasLeftPressed sees it.
      LeftDoubleClick = 1;
      Record(&LeftPressX, &LeftPressY);
      break;
    case WM_RBUTTONDOWN:
      RightButtonDown = 1;
      Record(&RightPressX, &RightPressY);
      break;
    case WM_RBUTTONUP:
      RightButtonDown = 0;
      Record(&RightReleaseX, &RightReleaseY);
      break;
    case WM_RBUTTONDBLCLK:
      RightDoubleClick = 1;
      Record(&RightPressX, &RightPressY);
      break;
    default:
      break;
  }
}

bool WasLeftPressed(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return TakePoint(&LeftPressX, &LeftPressY, x, y, w, h);
}

bool WasLeftReleased(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return TakePoint(&LeftReleaseX, &LeftReleaseY, x, y, w, h);
}

bool WasRightPressed(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return TakePoint(&RightPressX, &RightPressY, x, y, w, h);
}

bool WasRightReleased(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return TakePoint(&RightReleaseX, &RightReleaseY, x, y, w, h);
}

// Tests the live position and consumes nothing, so it can be asked repeatedly.
bool IsMouseOver(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return Inside(MouseX, MouseY, x, y, w, h);
}
