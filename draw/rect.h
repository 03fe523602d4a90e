// Rectangles and frames: filled boxes, one-pixel frames, two-colour bevels,
// and their viewport-clipped forms, on the Canvas or on a given surface (the
// forms whose names end in On).
//
// Layer: system (drawing primitives). Needs the display (display/display.h)
// and AppActive (display/screen.h). Every pixel is set by the platform's colour
// fill (Blt with DDBLT_COLORFILL); nothing here locks a surface.
//
// A rectangle x, y, w, h covers columns x to x + w - 1 and rows y to
// y + h - 1. A fill is refused whole by the platform when its rectangle is
// empty, inverted or reaches outside the surface; these routines rely on that
// refusal and do not clip to the surface (only the clipped frames clip at
// column 0 and row 0). Sums are taken in 64 bits: a rectangle whose edges do
// not fit in 32 bits lies outside every surface and is refused the same way,
// never wrapped onto other pixels.
//
// Colours are pixel values in the display's format (display/colors.h).
#pragma once

#include <cstdint>

#include "platform/ddraw/ddraw.h"
#include "platform/export.h"

DRELK_API void FillBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
DRELK_API void FillBoxOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour,
               LPDIRECTDRAWSURFACE7 surface);

// Four one-pixel edges in this order: bottom and right in the second colour,
// then top and left in the first, so a bevel's bottom-right corner pixel is
// the only one left in the second colour. No check on w and h: each edge is
// its own fill, refused or not on its own.
DRELK_API void DrawFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
DRELK_API void DrawFrameOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour,
                 LPDIRECTDRAWSURFACE7 surface);
DRELK_API void DrawBevel(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t first,
               std::uint32_t second);
DRELK_API void DrawBevelOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t first,
                 std::uint32_t second, LPDIRECTDRAWSURFACE7 surface);

// The box cut to the viewport vx, vy, vw, vh, as one fill. Not cut to the
// surface: a viewport reaching past the surface's edge gets the fill refused.
DRELK_API void FillBoxClipped(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t vx,
                    std::int32_t vy, std::int32_t vw, std::int32_t vh, std::uint32_t colour);
DRELK_API void FillBoxClippedOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t vx,
                      std::int32_t vy, std::int32_t vw, std::int32_t vh, std::uint32_t colour,
                      LPDIRECTDRAWSURFACE7 surface);

// The frame's edges that lie strictly inside the viewport (an edge on the
// viewport's first row or column is left out, one on its last is drawn), cut
// to the viewport and to columns and rows >= 0, drawn as boxes: top, bottom,
// left, right.
DRELK_API void DrawFrameClipped(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t vx,
                      std::int32_t vy, std::int32_t vw, std::int32_t vh, std::uint32_t colour);
DRELK_API void DrawFrameClippedOn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t vx,
                        std::int32_t vy, std::int32_t vw, std::int32_t vh, std::uint32_t colour,
                        LPDIRECTDRAWSURFACE7 surface);
