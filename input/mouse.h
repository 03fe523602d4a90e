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

#include "platform/win32/win32.h"

extern std::int32_t MouseX;  // 0..65535: the low half of the position word
extern std::int32_t MouseY;  // 0..65535: the high half
extern std::uint8_t LeftButtonDown;
extern std::uint8_t RightButtonDown;
extern std::uint8_t LeftDoubleClick;
extern std::uint8_t RightDoubleClick;
extern std::int32_t LeftPressX, LeftPressY;        // -1, -1 when none is pending
extern std::int32_t LeftReleaseX, LeftReleaseY;
extern std::int32_t RightPressX, RightPressY;
extern std::int32_t RightReleaseX, RightReleaseY;
extern std::int32_t LastChar;         // WM_CHAR's code: Windows-1251
extern std::int32_t LastCharKeyData;  // its key data: repeat count, scan code, flags
extern std::uint8_t CharAvailable;

// Takes one of the eight messages above; others change nothing.
void HandleInputMessage(UINT message, WPARAM wParam, LPARAM lParam);

// True when the pending point lies in the rectangle; the point is then
// consumed. False leaves everything as it was.
bool WasLeftPressed(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
bool WasLeftReleased(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
bool WasRightPressed(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
bool WasRightReleased(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
// True when the mouse is in the rectangle now; changes nothing.
bool IsMouseOver(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
