// Rectangles and frames; see rect.h.
//
// Layer: system (drawing primitives). Needs the display (display/display.h)
// and AppActive (display/screen.h). Every routine ends in FillRect64, one colour
// fill request on the target surface.
//
// All arithmetic on edges is 64-bit: x + w, the clipping sums and the edge
// tests cannot overflow there, and a rectangle whose edges do not fit in the
// platform's 32-bit RECT is dropped, exactly as the platform drops one that
// reaches outside the surface.
#include "draw/rect.h"

#include <cstring>

#include "display/display.h"
#include "display/screen.h"

namespace {

using Wide = std::int64_t;

constexpr DWORD kBltFxSize = 100;

bool FitsLong(Wide v) { return v >= INT32_MIN && v <= INT32_MAX; }

// One fill request for {left, top, right, bottom}; the platform refuses it
// whole when it is empty or reaches outside the surface.
void FillRect64(LPDIRECTDRAWSURFACE7 surface, Wide left, Wide top, Wide right, Wide bottom,
                std::uint32_t colour) {
  if (!surface) return;
  if (!FitsLong(left) || !FitsLong(top) || !FitsLong(right) || !FitsLong(bottom)) return;
  RECT rect{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
            static_cast<LONG>(bottom)};
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = kBltFxSize;
  fx.dwFillColor = colour;
  surface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// FillBoxOn with 64-bit arguments, for the clipped frames, whose cut values
// can pass 32 bits.
void FillBox64(Wide x, Wide y, Wide w, Wide h, std::uint32_t colour, LPDIRECTDRAWSURFACE7 surface) {
  if (!AppActive) return;
  FillRect64(surface, x, y, x + w, y + h, colour);
}

void Edges(Wide x, Wide y, Wide w, Wide h, std::uint32_t first, std::uint32_t second,
           LPDIRECTDRAWSURFACE7 surface) {
  if (!AppActive) return;
  FillRect64(surface, x, y + h - 1, x + w, y + h, second);  // bottom
  FillRect64(surface, x + w - 1, y, x + w, y + h, second);  // right
  FillRect64(surface, x, y, x + w, y + 1, first);           // top
  FillRect64(surface, x, y, x + 1, y + h, first);           // left
}

void FillClipped(Wide x, Wide y, Wide w, Wide h, Wide vx, Wide vy, Wide vw, Wide vh, std::uint32_t colour,
                 LPDIRECTDRAWSURFACE7 surface) {
  if (!AppActive) return;
  if (x < vx) {
    w -= vx - x;  // the right edge stays where it was
    x = vx;
    if (w > vw) w = vw;
  }
  if (y < vy) {
    h -= vy - y;
    y = vy;
    if (h > vh) h = vh;
  }
  if (x + w > vx + vw) w = vw - (x - vx);
  if (y + h > vy + vh) h = vh - (y - vy);
  FillRect64(surface, x, y, x + w, y + h, colour);
}

void FrameClipped(Wide x, Wide y, Wide w, Wide h, Wide vx, Wide vy, Wide vw, Wide vh, std::uint32_t colour,
                  LPDIRECTDRAWSURFACE7 surface) {
  // Chosen on the rectangle as given; every bound is strict, so an edge on
  // the viewport's first row or column is left out.
  const bool top = vy < y && y < vy + vh;
  const bool bottom = vy < y + h - 1 && y + h - 1 < vy + vh;
  const bool left = vx < x && x < vx + vw;
  const bool right = vx < x + w - 1 && x + w - 1 < vx + vw;

  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (x < vx) {
    w -= vx - x;
    x = vx;
  }
  if (x + w > vx + vw) w = vx + vw - x;
  if (y < vy) {
    h -= vy - y;
    y = vy;
  }
  if (y + h > vy + vh) h = vy + vh - y;

  if (top) FillBox64(x, y, w, 1, colour, surface);
  if (bottom) FillBox64(x, y + h - 1, w, 1, colour, surface);
  if (left) FillBox64(x, y, 1, h, colour, surface);
  if (right) FillBox64(x + w - 1, y, 1, h, colour, surface);
}

}  // namespace

void FillBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
  FillBox64(x, y, w, h, colour, Canvas);
}

void FillBoxOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour,
               LPDIRECTDRAWSURFACE7 surface) {
  FillBox64(x, y, w, h, colour, surface);
}

void DrawFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
  Edges(x, y, w, h, colour, colour, Canvas);
}

void DrawFrameOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour,
                 LPDIRECTDRAWSURFACE7 surface) {
  Edges(x, y, w, h, colour, colour, surface);
}

void DrawBevel(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t first,
               std::uint32_t second) {
  Edges(x, y, w, h, first, second, Canvas);
}

void DrawBevelOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t first,
                 std::uint32_t second, LPDIRECTDRAWSURFACE7 surface) {
  Edges(x, y, w, h, first, second, surface);
}

void FillBoxClipped(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t vx,
                    std::int32_t vy, std::int32_t vw, std::int32_t vh, std::uint32_t colour) {
  FillClipped(x, y, w, h, vx, vy, vw, vh, colour, Canvas);
}

void FillBoxClippedOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t vx,
                      std::int32_t vy, std::int32_t vw, std::int32_t vh, std::uint32_t colour,
                      LPDIRECTDRAWSURFACE7 surface) {
  FillClipped(x, y, w, h, vx, vy, vw, vh, colour, surface);
}

void DrawFrameClipped(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t vx,
                      std::int32_t vy, std::int32_t vw, std::int32_t vh, std::uint32_t colour) {
  FrameClipped(x, y, w, h, vx, vy, vw, vh, colour, Canvas);
}

void DrawFrameClippedOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t vx,
                        std::int32_t vy, std::int32_t vw, std::int32_t vh, std::uint32_t colour,
                        LPDIRECTDRAWSURFACE7 surface) {
  FrameClipped(x, y, w, h, vx, vy, vw, vh, colour, surface);
}
