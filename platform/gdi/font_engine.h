// The font engine: faces found through fontconfig, sized and rasterised by
// FreeType into one-bit glyph runs, one glyph per Windows-1251 byte; and the
// text measuring and drawing that TextOutA is built on.
//
// Layer: platform, portable core (internal). The GDI calls (dc.cpp) are its
// users; nothing outside platform/gdi/ sees FreeType or fontconfig.
//
// What the text code relies on: glyphs are monochrome, so drawing stores the
// text pixel into the glyph's pixels and leaves every other pixel alone;
// every face accepted covers Cyrillic; a positive height is the cell height
// (ascent plus descent), a negative one the em, 0 a default cell of 16.
// Fonts are owned by the engine and live until ResetFontEngine: a handle that
// CreateFontA gives out only points at one.
#pragma once

#include <cstdint>

namespace drelk::platform {

class SizedFont;

// The pixels text is drawn into: a surface's memory in its own format.
struct PixelTarget {
  std::uint8_t* pixels;
  int pitch;  // bytes from one row to the next
  int width;
  int height;
  int bytesPerPixel;  // 1, 2 or 4
};

// The font for a request; the same request gives the same font. Never null
// once the engine can start: where no face is found it is the built-in font.
const SizedFont* FindFont(int height, int weight, bool italic, const char* faceName);
// A font from one font file (tests and tools).
const SizedFont* FindFontInFile(const char* path, int height, int weight);
// A new context's font: sans-serif, 16-pixel cell.
const SizedFont* DefaultFont();

// False for the built-in font, which has cells but no images.
bool HasGlyphImages(const SizedFont* font);
int CellHeight(const SizedFont* font);
int Baseline(const SizedFont* font);  // rows from the cell's top to the baseline

// Pixels the pen moves on for one byte, and for `length` bytes.
int CharAdvance(const SizedFont* font, std::uint8_t byte);
int TextWidth(const SizedFont* font, const std::uint8_t* text, int length);

// Draws `length` bytes on one line, the top-left of the first cell at (x, y),
// clipped to the target; opaque fills the cells with backPixel first.
void DrawText(const SizedFont* font, const std::uint8_t* text, int length, int x, int y,
              const PixelTarget& target, std::uint32_t textPixel, bool opaque, std::uint32_t backPixel);
// Draws one code point outside the code page (not cached); returns its advance.
int DrawCodePoint(const SizedFont* font, char32_t codePoint, int x, int y, const PixelTarget& target,
                  std::uint32_t textPixel);

// Drops every font, face and match (tests' reset).
void ResetFontEngine();

}  // namespace drelk::platform
