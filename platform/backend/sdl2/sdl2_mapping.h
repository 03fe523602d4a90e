// The SDL2 backend's plain mappings: physical keys to VK_ codes, UTF-8 text
// to code points, and the letterbox that fits the display into the window,
// both ways.
//
// Layer: platform backend (SDL2). No SDL types here, so that the headless
// test binary can check these without SDL's headers; scancodes are SDL's
// values, which are the USB HID keyboard usage numbers.
#pragma once

namespace drelk::platform {

// The VK_ code of a physical key (an SDL scancode), 0 for keys the system
// has no code for. Letters and digits go by position, as Windows keeps them
// under a Cyrillic layout.
int Sdl2VirtualKey(int scancode);

// The next code point of UTF-8 text, advancing *text; bad sequences give
// U+FFFD and skip one byte. Returns 0 at the terminating NUL.
char32_t Sdl2NextCodePoint(const char** text);

struct Sdl2Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// Where a width x height picture lands in a screenW x screenH window: as
// large as fits with the aspect kept, centred.
Sdl2Box Sdl2Letterbox(int width, int height, int screenW, int screenH);

// A window pixel in display pixels (the display being width x height, shown
// in view): the display pixel that the stretched picture shows there, so a
// click lands on what is under the pointer. Clamped onto the picture: a
// pointer on a bar is at the picture's nearest edge. An empty view or display leaves the point as is.
void Sdl2ToDisplay(const Sdl2Box& view, int width, int height, int x, int y, int* dx, int* dy);

}  // namespace drelk::platform
