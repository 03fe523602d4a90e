// The fatal report: the one call the subsystems make up into the application
// shell, when a start-up or loading step the program cannot run without has
// failed (the display's start-up, sound loading).
//
// Layer: system (application shell); defined in app/winmain.cpp.
#pragma once

#include "platform/export.h"
#include "platform/win32/win32.h"

// Set once ShowFatalError has run (so is RunFailed, app/winmain.h: the
// process then exits with status 1, though WinMain itself returns 0).
extern DRELK_API bool FatalErrorShown;

// Releases every service, shows "Программа прервана\nОшибка в <label>" captioned
// "Drelk", and destroys the window. The same moment one line on stderr names
// the game (SetGameName, app/winmain.h), the label and, where a loader said
// why it refused a file, that file and the cause (see NoteFailureCause):
// "bounce: pWave-Open sounds: bounce/ping.wav: no such file". A later report
// in the same run shows no box and writes no line: the first names the step.
DRELK_API void ShowFatalError(HWND window, const char* label);

// Called by a loader where it refuses a file: the file's name and why, in
// words ("no such file", "24-bit samples"). The next fatal report says them
// on stderr and forgets them; a later load that succeeds does not clear them,
// so a loader notes the cause just before it returns its failure. Both texts
// are copied (cut at 255 bytes each).
DRELK_API void NoteFailureCause(const char* file, const char* cause);
