// SDL2 letterbox: where the display's picture lands in the window when the
// desktop could not switch to its mode, and the way back for the pointer.
//
// Layer: platform backend (SDL2). Plain arithmetic, no SDL, but the way
// back follows the steps of SDL's nearest-pixel stretch. Known limits: the
// fit is by whole pixels, so the picture may fall a pixel short of an edge
// when the aspects do not divide evenly; a renderer on the GPU (30-bit
// desktops) samples by floating point and may differ where a pixel's middle
// falls exactly on a cell's edge.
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

// The pixel of a line `size` pixels long that SDL's nearest-pixel stretch
// shows at offset j of its `shown` pixels: SDL steps through the source in
// 16.16 fixed point from the middle of the first pixel (the present's
// SDL_BlitScaled, and the software renderer's copy). Offsets before or past
// the picture (the bars) give its first or last pixel.
static int Sdl2ShownPixel(std::int64_t j, int size, int shown) {
  if (j < 0) return 0;
  if (j >= shown) return size - 1;
  const std::uint64_t step = (static_cast<std::uint64_t>(size) << 16) / static_cast<std::uint64_t>(shown);
  const std::uint64_t at = (step / 2 + static_cast<std::uint64_t>(j) * step) >> 16;
  return at < static_cast<std::uint64_t>(size) ? static_cast<int>(at) : size - 1;
}

void Sdl2ToDisplay(const Sdl2Box& view, int width, int height, int x, int y, int* dx, int* dy) {
  if (view.w <= 0 || view.h <= 0 || width <= 0 || height <= 0) {
    *dx = x;
    *dy = y;
    return;
  }
  // The pixel drawn under the pointer, not the one whose scaled cell starts
  // nearest: the two differ by one wherever the scale is not whole.
  *dx = Sdl2ShownPixel(static_cast<std::int64_t>(x) - view.x, width, view.w);
  *dy = Sdl2ShownPixel(static_cast<std::int64_t>(y) - view.y, height, view.h);
}

}  // namespace drelk::platform
