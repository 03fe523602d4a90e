// Colour values and pixel access: RGB triples turned into the display's own
// pixel values, the 13 named colours, one pixel of the canvas read back, and
// a surface's pitch and height.
//
// Layer: system (display). Needs the display device (display/display.h) and
// the screen globals (display/screen.h). A pixel value is a 32-bit number holding
// a pixel exactly as the display stores it: at 8 bits only the low byte counts
// (a palette index), at 16 bits the low 16 bits.
//
// Known limits: the named colours are computed once, by InitColors, after the
// display mode is set; they stay 0 before that.
#pragma once

#include <cstdint>

#include "platform/ddraw/ddraw.h"
#include "platform/export.h"

extern DRELK_API std::uint32_t ColorNearBlack;  // 15, 15, 15: the background of every frame
extern DRELK_API std::uint32_t ColorWhite;      // 255, 255, 255
extern DRELK_API std::uint32_t ColorBlue;       // 0, 0, 255
extern DRELK_API std::uint32_t ColorRed;        // 200, 0, 0
extern DRELK_API std::uint32_t ColorGreen;      // 0, 255, 0
extern DRELK_API std::uint32_t ColorOrange;     // 251, 103, 4
extern DRELK_API std::uint32_t ColorYellow;     // 255, 255, 40
extern DRELK_API std::uint32_t ColorPurple;     // 180, 0, 180
extern DRELK_API std::uint32_t ColorKhaki;      // 156, 168, 100
extern DRELK_API std::uint32_t ColorGray;       // 120, 120, 120
extern DRELK_API std::uint32_t ColorSilver;     // 192, 192, 192
extern DRELK_API std::uint32_t ColorSlate;      // 152, 168, 168
extern DRELK_API std::uint32_t ColorMaroon;     // 128, 0, 0

// Computes the 13 named colours, in the order above. Called once by WinMain
// right after InitDirectDraw succeeds (ColorProbe exists, ColorDepth is final).
DRELK_API void InitColors();

// The display's pixel value for a colour: the platform paints it into
// ColorProbe and the painted pixel is read back, so the value is exactly what
// the display shows for that colour reference (at 8 bits, the palette index
// the platform picks). Only the low 8 bits of each argument count. 0 when the
// probe cannot be drawn on or locked, or the depth is not 8, 16 or 32.
DRELK_API std::uint32_t RgbToPixel(std::uint32_t red, std::uint32_t green, std::uint32_t blue);

// Pixel (x, y) of the Canvas, zero-extended. Rows are taken to lie exactly
// ScreenWidth pixels apart, whatever the canvas's pitch. 0 (and nothing read)
// for a position outside the screen, for an element that would lie past the
// locked memory, when the canvas cannot be locked, or at another depth.
DRELK_API std::uint32_t ReadCanvasPixel(std::int32_t x, std::int32_t y);

// The surface's pitch (bytes from one row to the next) and height in rows,
// read from a lock of the whole surface. False, outputs untouched, when the
// lock fails; there is no restore and no retry for a lost surface.
DRELK_API bool GetSurfaceSize(std::int32_t& pitch, std::int32_t& height, LPDIRECTDRAWSURFACE7 surface);
