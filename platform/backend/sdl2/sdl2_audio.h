// The SDL2 audio driver's device events, taken on the program's thread.
//
// Layer: platform backend (SDL2). SDL posts a device's removal and arrival
// as events; the video part's pump takes them with the desktop's and hands
// them here, and a program without SDL's video (a test on the headless
// video) takes them with Sdl2AudioTakeEvents.
#pragma once

#include <SDL.h>

namespace drelk::platform {

// A device removed or added: the open device's loss moves the mixer to the
// silent driver, an arrival moves it back to a device. Others are ignored.
void Sdl2AudioDeviceEvent(const SDL_AudioDeviceEvent& event);
// Takes every pending device event off SDL's queue, leaving the others;
// opens the device first if it is still to be opened.
void Sdl2AudioTakeEvents();
// The first frame is on the screen (or the window went to the taskbar
// before it): the device is opened now, if it is still to be opened.
void Sdl2AudioFrameShown();

}  // namespace drelk::platform
