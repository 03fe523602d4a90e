// The mouse and typed characters, kept from the main window's messages, and
// the click and hover tests of rectangles that game code asks.
//
// Layer: system (input). Needs the platform's message values only. The
// window procedure (app/winmain.cpp) hands WM_CHAR, WM_MOUSEMOVE and the six
// button messages to HandleInputMessage; game code reads the globals.
//
// How it works: every press, release and double click is recorded at the
// last WM_MOUSEMOVE's position, not at the one the button message carries
// (the platform announces every press position with a move first). Each of
// the four kinds of button event has one pending point; a new event
// overwrites it, a test that answers true consumes it (back to (-1, -1)),
// and (-1, -1) is an ordinary point to the tests: a rectangle that covers
// it answers true with nothing pending. Rectangles include both edges: x
// .. x + w and y .. y + h, so a width of 0 is one column and a negative one
// is empty. LeftDoubleClick, RightDoubleClick and CharAvailable are never
// cleared here; the double click leaves LeftButtonDown at 0 while the
// button is held the second time.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/win32/win32.h"

extern DRELK_API std::int32_t MouseX;  // 0..65535: the low half of the position word
extern DRELK_API std::int32_t MouseY;  // 0..65535: the high half
extern DRELK_API std::uint8_t LeftButtonDown;
extern DRELK_API std::uint8_t RightButtonDown;
extern DRELK_API std::uint8_t LeftDoubleClick;
extern DRELK_API std::uint8_t RightDoubleClick;
extern DRELK_API std::int32_t LeftPressX, LeftPressY;        // -1, -1 when none is pending
extern DRELK_API std::int32_t LeftReleaseX, LeftReleaseY;
extern DRELK_API std::int32_t RightPressX, RightPressY;
extern DRELK_API std::int32_t RightReleaseX, RightReleaseY;
extern DRELK_API std::int32_t LastChar;         // WM_CHAR's code: Windows-1251
extern DRELK_API std::int32_t LastCharKeyData;  // its key data: repeat count, scan code, flags
extern DRELK_API std::uint8_t CharAvailable;

// Takes one of the eight messages above; others change nothing.
DRELK_API void HandleInputMessage(UINT message, WPARAM wParam, LPARAM lParam);

// True when the pending point lies in the rectangle; the point is then
// consumed. False leaves everything as it was.
DRELK_API bool WasLeftPressed(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
DRELK_API bool WasLeftReleased(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
DRELK_API bool WasRightPressed(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
DRELK_API bool WasRightReleased(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
// True when the mouse is in the rectangle now; changes nothing.
DRELK_API bool IsMouseOver(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
