// One colour fill of many rectangles of a surface, for callers that fill
// shapes row by row (the filled circles and ellipses): the surface is checked
// once, as Blt's colour fill checks it, then every rectangle is filled by
// the short-run kernel, with one journal line for the whole call.
//
// Layer: platform, portable core (internal to the library).
#pragma once

#include <cstddef>

#include "platform/ddraw/ddraw.h"

namespace drelk::platform {

// Fills every rectangle of rects[0 .. count) with `value` (a pixel value of
// the surface's format). The answers are Blt's: DDERR_SURFACELOST or
// DDERR_SURFACEBUSY for a surface a blit may not touch, DDERR_INVALIDRECT
// (and nothing drawn) when any rectangle is empty, inverted or reaches past
// the surface; DD_OK otherwise, also for no rectangles. A fill of the
// primary surface shows it once, after the last rectangle.
HRESULT FillRectangles(LPDIRECTDRAWSURFACE7 surface, const RECT* rects, std::size_t count, DWORD value);

}  // namespace drelk::platform
