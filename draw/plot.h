// Direct pixel plotting of one-pixel outlines (lines, circles, axis-aligned
// ellipses) by stores into the canvas's memory, in a 16-bit family for a
// 16-bit canvas and a 32-bit family for a 32-bit canvas. The points and their
// order are those of draw/shapes.h, shared with the fill-based shapes.
//
// Layer: system (drawing primitives). Needs Canvas, LockSurface and
// UnlockSurface (display/display.h) and ScreenWidth, ScreenHeight
// (display/screen.h). AppActive is not consulted: these routines draw whenever
// the canvas can be locked.
//
// Each shape call locks the canvas once, sets PlotMemory and PlotStride,
// stores every point that lies on the canvas and unlocks. Known limits, by
// choice:
// - A family called on a canvas of another pixel width (the 32-bit family on
//   a 16- or 8-bit canvas and so on) writes nothing; the canvas's own format,
//   read once per call from its surface description, decides.
// - Rows are ScreenWidth pixels apart, whatever the canvas's pitch. When that
//   indexing would run past the locked memory (pitch x height bytes), only
//   the whole rows that fit are written.
#pragma once

#include "platform/export.h"

#include <cstdint>

// The canvas's first pixel while a shape call holds the lock; stale after it.
extern DRELK_API void* PlotMemory;
// Pixels from one row to the next: ScreenWidth, set by every shape call.
extern DRELK_API std::int32_t PlotStride;

DRELK_API void DrawLine16(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::uint16_t colour);
DRELK_API void DrawLine32(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::uint32_t colour);
DRELK_API void DrawCircle16(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint16_t colour);
DRELK_API void DrawCircle32(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour);
// Semi-axes |width / 2| and |height / 2|, each division truncated first.
DRELK_API void DrawEllipse16(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                   std::uint16_t colour);
DRELK_API void DrawEllipse32(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                   std::uint32_t colour);

// One store at element y * PlotStride + x. The inner step of the shape calls:
// no bounds test, and valid only while a shape call holds the canvas.
inline void PutPixel16(std::int32_t x, std::int32_t y, std::uint16_t colour) {
  static_cast<std::uint16_t*>(PlotMemory)[static_cast<std::intptr_t>(y) * PlotStride + x] = colour;
}
inline void PutPixel32(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  static_cast<std::uint32_t*>(PlotMemory)[static_cast<std::intptr_t>(y) * PlotStride + x] = colour;
}
