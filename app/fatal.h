// The fatal report: the one call the subsystems make up into the application
// shell, when a start-up or loading step the program cannot run without has
// failed (the display's start-up, sound loading).
//
// Layer: system (application shell); defined in app/winmain.cpp.
#pragma once

#include "platform/win32/win32.h"

// Set once ShowFatalError has run (so is RunFailed, app/winmain.h: the
// process then exits with status 1, though WinMain itself returns 0).
extern bool FatalErrorShown;

// Releases every service, shows "Программа прервана\nОшибка в <label>" captioned
// "Drelk", and destroys the window.
void ShowFatalError(HWND window, const char* label);
