// Every global the system keeps between runs back to its start value, so
// that one process can run WinMain again as if it were new: the test API's
// UseHeadlessBackend calls it before it resets the platform.
//
// Layer: system (application shell), for test support. What exists is
// released first through the release routines (display, sound, input, in
// the shutdown order), then the shell's globals (RunFailed,
// FatalErrorShown, the screen globals, QuitRequested, JoystickPresent, a
// noted failure cause), the display's, the named colours, the plotter's
// memory, the frame-rate counter and the random state, the text buffer,
// the sound bank and the mouse, keyboard and joystick state take their
// start values. A game's own settings, made before WinMain (its frame
// routine, its name and its frame limit), stay as the game set them.
#pragma once

void ResetSystemState();
