// Program entry, the window and its procedure, the main loop, the fatal
// report, and the start-up and shutdown orders.
//
// Layer: system (application shell). Start-up: class "game", the borderless
// window "game", cursor hidden, timer 1 (1000 ms), the joystick (optional:
// JoystickPresent), the display at 800 x 600 x 32, the named colours, then
// the main loop: one message a pass, and while the window is active: restore
// lost surfaces, render a frame (when due, under SetFrameLimit), Esc (or
// QuitRequested) destroys the window; while the window is away (minimised,
// or full screen without the focus) the loop sleeps until the next message.
// The window procedure hands the mouse and character messages to the input
// state (input/mouse.h). WM_DESTROY releases the display, then sound, then
// input, and posts the quit message.
//
// A game built on Drelk reuses all of this with a frame of its own: see
// SetFrameRoutine below and examples/.
#pragma once

#include <cstdint>

#include "app/fatal.h"
#include "display/screen.h"
#include "platform/export.h"
#include "platform/win32/win32.h"

// Defined in winmain.cpp with the screen globals and MainWindow
// (display/screen.h) and FatalErrorShown (app/fatal.h), which are declared
// below the shell.
extern DRELK_API std::uint8_t JoystickPresent;  // 1 when the joystick started
extern DRELK_API std::uint8_t QuitRequested;    // set by game code to end the program
// Set when the run ended on a failure: after a fatal report, and after the
// failures that show no box (the window class or the window refused, no
// primary surface left), each of which writes one line on stderr. WinMain
// returns 0 all the same; the program's main exits with status 1 on it, so
// that scripts and launchers see the failure.
extern DRELK_API bool RunFailed;

// Returns 0, or 2 after a replay (DRELK_REPLAY) of a recording whose run was
// cut off, kept in step to where the recording stops; main returns it when
// the run did not fail.
DRELK_API int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
DRELK_API LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes at most one message: false for none or an ordinary one (which is
// translated and dispatched), true for WM_QUIT.
DRELK_API bool PumpMessage();

// The routine the main loop calls once per active pass to draw and present a
// frame. RenderFrame (the demonstration) unless a game sets its own before
// WinMain runs; null restores the demonstration.
using FrameRoutine = void (*)();
DRELK_API void SetFrameRoutine(FrameRoutine routine);

// The game's name: its window's title, and the first word of each line the
// shell writes on stderr ("bounce: pWave-Open sounds: bounce/ping.wav: no
// such file"). "game" unless a game names itself before WinMain runs; null
// or "" gives "game" back. UTF-8 (a plain ASCII name suits every desktop);
// copied, cut at 63 bytes. The window class stays "game".
DRELK_API void SetGameName(const char* name);
DRELK_API const char* GameName();

// Frames a second for the main loop to keep: between two frames it sleeps,
// waking for each message as it comes (taken one a pass, as ever), until
// the next frame is due, instead of drawing a frame on every pass. The
// frames keep to a schedule of whole milliseconds from the first (1000 /
// limit apart, 16 or 17 at 60); a frame a whole period late starts it
// again. 0, the default, draws a frame on every active pass, as fast as the
// loop turns. Set it before WinMain or from the frame routine; values above
// 1000 are 1000, below 0 are 0.
DRELK_API void SetFrameLimit(int framesPerSecond);
