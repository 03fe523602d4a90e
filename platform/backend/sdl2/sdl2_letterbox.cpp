// SDL2 letterbox: where the display's picture lands in the window when the
// desktop could not switch to its mode, and the way back for the pointer.
//
// Layer: platform backend (SDL2). Plain arithmetic, no SDL. Known limits:
// the fit is by whole pixels, so the picture may fall a pixel short of an
// edge when the aspects do not divide evenly.
#include <cstdint>

#include "platform/backend/sdl2/sdl2_mapping.h"

namespace drelk::platform {

Sdl2Box Sdl2Letterbox(int width, int height, int screenW, int screenH) {
  Sdl2Box box{0, 0, screenW, screenH};
  if (width <= 0 || height <= 0 || screenW <= 0 || screenH <= 0) return box;
  // Aspects compared in 64 bits: screenW * height passes 2^31 on large
  // displays.
  const std::int64_t wide = static_cast<std::int64_t>(screenW) * height;
  const std::int64_t tall = static_cast<std::int64_t>(screenH) * width;
  if (wide > tall) {
    box.w = static_cast<int>(tall / height);  // bars left and right
  } else {
    box.h = static_cast<int>(wide / width);  // bars top and bottom
  }
  box.x = (screenW - box.w) / 2;
  box.y = (screenH - box.h) / 2;
  return box;
}

static int Sdl2Clamp(std::int64_t v, int size) {
  return static_cast<int>(v < 0 ? 0 : (v >= size ? size - 1 : v));
}

void Sdl2ToDisplay(const Sdl2Box& view, int width, int height, int x, int y, int* dx, int* dy) {
  if (view.w <= 0 || view.h <= 0 || width <= 0 || height <= 0) {
    *dx = x;
    *dy = y;
    return;
  }
  // Floor division, so that the pixels just left of or above the picture
  // land on -1 and clamp to 0 rather than rounding onto column 0 as well.
  const auto down = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  *dx = Sdl2Clamp(down(static_cast<std::int64_t>(x - view.x) * width, view.w), width);
  *dy = Sdl2Clamp(down(static_cast<std::int64_t>(y - view.y) * height, view.h), height);
}

}  // namespace drelk::platform
