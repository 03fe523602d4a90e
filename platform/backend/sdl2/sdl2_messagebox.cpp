// SDL2 message box: a modal error box over the desktop.
//
// Layer: platform backend (SDL2). Needs SDL2's message box, which opens its
// own connection to the display and so works before or after the video is
// started. With no display it fails at once and the core writes the text to
// stderr instead. Known limits: a full-screen window, when one is up, may
// cover the box; the core gives the display back before a fatal box.
#include "platform/backend/sdl2/sdl2_video.h"

namespace drelk::platform {

bool Sdl2ShowMessageBox(Sdl2State& state, const char* text, const char* caption) {
  SDL_Window* parent = state.window;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "",
                                  parent) == 0;
}

}  // namespace drelk::platform
