// Sprite blits: rectangles of sprite surfaces copied onto the Canvas (or a
// given surface) by the display's blitter: keyed and clipped to the screen,
// opaque and unclipped, or scaled to another size.
//
// Layer: system (drawing primitives). Needs the display (display/display.h)
// and the screen globals (display/screen.h). Every routine does nothing while
// AppActive is clear, and issues at most one copy request; the platform
// refuses a request that is empty or reaches outside either surface, and
// these routines rely on that for what their own clipping leaves.
//
// A source surface (or DrawSpriteOn's target) lost on a minimise is restored
// before it is drawn: this platform keeps the pixels of a restored surface,
// so a loaded sprite stays usable for the whole run.
//
// The clipping sums are 64-bit: no argument overflows them, and a rectangle
// whose edges do not fit in 32 bits is refused as the platform refuses one
// outside the surface.
#pragma once

#include <cstdint>

#include "platform/ddraw/ddraw.h"
#include "platform/export.h"

// Opaque copy of {sx, sy, sx + w, sy + h} to (dx, dy) of the Canvas, not clipped.
DRELK_API void DrawSpriteOpaque(std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy, std::int32_t w,
                      std::int32_t h, LPDIRECTDRAWSURFACE7 source);

// Opaque scaled copy of {sx, sy, sx + sw, sy + sh} onto {dx, dy, dx + dw,
// dy + dh} of the Canvas. A destination reaching past the screen is cut by
// the canvas's clipper: every visible pixel is exactly the one the uncut
// copy puts there, so a scaled sprite sliding across an edge keeps its
// scale and phase. A destination whose edges do not fit in 32 bits is not
// drawn. A lost canvas or source is restored first, as the other copies do.
DRELK_API void DrawSpriteStretched(std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                         std::int32_t sh, std::int32_t dw, std::int32_t dh, LPDIRECTDRAWSURFACE7 source);

// Keyed copy (the source's colour key) clipped to the screen,
// ScreenWidth x ScreenHeight, onto the Canvas.
DRELK_API void DrawSprite(std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy, std::int32_t w,
                std::int32_t h, LPDIRECTDRAWSURFACE7 source);

// The same onto target, still clipped to the screen's size, not the
// target's: on a smaller target a sprite reaching past its edge is refused.
DRELK_API void DrawSpriteOn(std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy, std::int32_t w,
                  std::int32_t h, LPDIRECTDRAWSURFACE7 source, LPDIRECTDRAWSURFACE7 target);
