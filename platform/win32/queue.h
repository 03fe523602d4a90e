// The thread's message queue and key state, as the rest of the layer sees
// them (the platform calls themselves are in win32.h).
//
// Layer: platform, portable core (internal). The intake (platform/intake.cpp)
// posts the desktop's messages and sets key state through these; windows
// drop their messages when destroyed; the test API resets the queue.
#pragma once

#include <cstdint>

#include "platform/win32/win32.h"

namespace drelk::platform {

// Appends a message for the window, stamped with the clock; nothing when the
// window is null.
void PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A WM_MOUSEMOVE; where the queue ends with a move for the window with the
// same key flags, that one takes the new position instead (moves merge, as
// on the desktop, so a fast mouse cannot flood a loop that takes one message
// a frame).
void PostMouseMoveToWindow(HWND window, WPARAM keyFlags, LPARAM position);
// A typed character goes with the WM_KEYDOWN at the end of the queue, and
// TranslateMessage makes it a WM_CHAR when that key-down is taken. False
// when the queue does not end with a key-down for the window.
bool AddCharToLastKeyDown(HWND window, std::uint8_t ch);
// The state GetAsyncKeyState reads (virtual key's low byte).
void SetKeyState(int virtualKey, bool down);
bool KeyIsDown(int virtualKey);
// Removes the window's queued messages and timers (it is being destroyed).
void ForgetWindowMessages(HWND window);
bool QuitPending();
void ResetQueue();

}  // namespace drelk::platform
