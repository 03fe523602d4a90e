// Program entry, the window and its procedure, the main loop, the fatal
// report, and the start-up and shutdown orders.
//
// Layer: system (application shell). Start-up: class "game", the borderless
// window "game", cursor hidden, timer 1 (1000 ms), the display at 800 x 600 x
// 32, the named colours, then the main loop: one message a pass, and while the
// window is active: restore lost surfaces, render a frame, Esc (or
// QuitRequested) destroys the window. WM_DESTROY releases the display, then
// sound, then input, and posts the quit message.
//
// A game built on Drelk reuses all of this with a frame of its own: see
// SetFrameRoutine below and examples/.
#pragma once

#include <cstdint>

#include "platform/win32/win32.h"

extern HWND MainWindow;
extern std::uint8_t AppActive;        // 1 while the window is not minimised
extern std::uint8_t JoystickPresent;  // 1 when the joystick started
extern std::uint8_t QuitRequested;    // set by game code to end the program
extern std::int32_t ScreenWidth;      // 1024 at start, 800 once the display runs
extern std::int32_t ScreenHeight;     // 768 at start, 600 once the display runs
extern std::uint16_t ColorDepth;      // 16 at start; 8, 16 or 32 once settled

// Set once ShowFatalError has run: the process then exits with status 1,
// though WinMain itself returns 0.
extern bool FatalErrorShown;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes at most one message: false for none or an ordinary one (which is
// translated and dispatched), true for WM_QUIT.
bool PumpMessage();
// Releases every service, shows "Программа прервана\nОшибка в <label>" captioned
// "Drelk", and destroys the window.
void ShowFatalError(HWND window, const char* label);

// The routine the main loop calls once per active pass to draw and present a
// frame. RenderFrame (the demonstration) unless a game sets its own before
// WinMain runs; null restores the demonstration.
using FrameRoutine = void (*)();
void SetFrameRoutine(FrameRoutine routine);
