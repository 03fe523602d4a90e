// Fill-based outlines: the same lines, circles and ellipses as the direct
// plotters of draw/plot.h, point for point and in the same order, each point
// drawn as a 1 x 1 colour fill (Blt with DDBLT_COLORFILL) of the Canvas. The
// platform reads the fill value in the canvas's own format, so one routine per
// shape serves 8, 16 and 32 bits.
//
// Layer: system (drawing primitives). Needs Canvas (display/display.h) and
// AppActive, ScreenWidth, ScreenHeight (display/screen.h). Nothing is drawn, and
// no platform call made, while AppActive is clear.
//
// One fill per point, repeated points filled again; a point off the canvas is
// refused by the platform. Known limits, by choice: a shape larger than the
// classic tracers allow (a line extent of 2^30 or more, a radius or semi-axis
// above 812) issues fills only for the steps that can reach the canvas; and
// a point whose rectangle a RECT cannot hold (x or y at INT_MAX, or past 32
// bits) gets no fill. What lands on the canvas is the same either way.
#pragma once

#include "platform/export.h"

#include <cstdint>

#include "platform/ddraw/ddraw.h"

DRELK_API void DrawLineFill(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::uint32_t colour);
DRELK_API void DrawCircleFill(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour);
DRELK_API void DrawEllipseFill(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                     std::uint32_t colour);

// Filled circles and ellipses, with the arguments of DrawCircle32 and
// DrawEllipse32: every pixel on or inside the outline those trace (on each
// row, the run from the outline's leftmost point on that row to its
// rightmost), so an outline drawn over a filled shape of the same arguments
// adds no pixel. Drawn as one colour fill of many rectangles per shape, so
// at 8, 16 and 32 bits alike (the colour a pixel value of the surface's
// format): one rectangle for each run of rows whose spans are the same, each
// cut to the surface (nothing is refused for reaching past an edge). Nothing
// is drawn while AppActive is clear. The On forms draw on the given surface.
DRELK_API void FillCircle(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour);
DRELK_API void FillCircleOn(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour,
                            LPDIRECTDRAWSURFACE7 surface);
DRELK_API void FillEllipse(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                           std::uint32_t colour);
DRELK_API void FillEllipseOn(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                             std::uint32_t colour, LPDIRECTDRAWSURFACE7 surface);
