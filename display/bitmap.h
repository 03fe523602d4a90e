// Palette and bitmap files: the 8-bit display palette read from a bitmap's
// colour table, bitmap files loaded into sprite surfaces with the colour key
// set, and a rectangle of a surface written as a bitmap file.
//
// Layer: system (display). Needs the display device and its surfaces
// (display/display.h), the pixel access of display/colors.h and the screen
// globals (display/screen.h).
//
// Known limits: the writer writes the display's depth only (8, 16 or 32
// bits, uncompressed, bottom-up; 16 bits in the 5:5:5 layout that an
// uncompressed 16-bit file means). The loader draws what the platform's DIB
// drawing reads, up to the largest surface's sides (16384); run-length
// pictures up to 4096 x 4096 pixels in area.
#pragma once

#include <cstdint>

#include "platform/ddraw/ddraw.h"
#include "platform/export.h"

// The colours of the 8-bit palette, as the palette file gave them; the
// writer's colour table at 8 bits. Zero until a palette file is read.
extern DRELK_API PALETTEENTRY PaletteEntries[256];

// Releases the palette held in Palette (and clears it), then makes a new
// 256-entry palette from the colour table of the bitmap file. Null when the
// file cannot be opened, its header cannot be read, its table holds fewer
// than 256 entries or lies past the end of the file, or the device refuses.
DRELK_API LPDIRECTDRAWPALETTE CreateDirectDrawPalette(LPDIRECTDRAW7 directDraw, const char* fileName);

// A new sprite surface of the file's size holding its picture, ColorKey as
// its source colour key; the caller owns it. The pixels are found from the
// header (its size, bit-field masks, colour table size); the file header's
// signature and pixel offset are not read. Null when the file cannot be
// read, its header, table or pixels do not fit in it, its size is not sane,
// the drawing code does not draw its kind of pixels (a bit count other than
// 1, 4, 8, 16, 24 or 32, an unknown header size, JPEG, PNG or alpha bit
// fields) or refuses them, or no surface can be made; the cause is noted
// for the fatal report then (NoteFailureCause). A surface whose device
// context is refused comes back without the picture.
DRELK_API LPDIRECTDRAWSURFACE7 LoadBitmapSurface(const char* fileName);

// Writes the rectangle (x, y, w, h) of the surface as a bitmap file at the
// display's depth. The rectangle is moved onto the surface when it starts
// left of or above it, then cut at its right and bottom edges. A link at
// the name has its target written. The file is written into a new file of
// the writer's own beside the target (made new, never through a link), with
// the old file's permissions, and renamed over it once every byte is out, so
// a failure leaves the old file whole. Where the folder takes no new file,
// an existing file is written in place (a write that fails part-way then
// leaves it cut). False (and no file) when the rectangle is empty, the
// surface cannot be read or locked, or any write or the rename fails.
DRELK_API bool SaveBitmapFile(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    LPDIRECTDRAWSURFACE7 surface, const char* fileName);
