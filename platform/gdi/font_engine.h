// Font engine: faces, sizes, cached monochrome glyphs and text drawing on
// plain pixel memory, bytes read as Windows-1251.
//
// Layer: platform, portable core (internal). The GDI text calls (dc.cpp) are
// its users; nothing outside platform/gdi/ sees FreeType or fontconfig. Needs
// FreeType for outlines and fontconfig to find faces by family name ("Arial
// Cyr" is Arial with the Cyrillic character set: Liberation Sans where
// installed).
//
// Every lookup is cached: a face file is opened once, a font exists once per
// face, cell height and weight, and each of the 256 glyphs of a font is
// rendered on first use and kept as horizontal runs until ResetFontEngine.
// So the system may create and delete its font for every string it draws.
//
// Text is monochrome (a pixel is the text colour or untouched), hinted by the
// FreeType auto-hinter, which keeps bold stems two pixels wide at small sizes.
//
// Lookup: the face asked for (a charset suffix such as " Cyr" dropped), then
// DejaVu Sans, any sans face, any installed face with the Cyrillic letters,
// and last the built-in bitmap face (font_builtin.cpp), which draws every
// Windows-1251 character. When the face used is not the one asked for, one
// line on stderr says so, naming the Debian package that provides it; once
// for each family, weight and slant asked.
//
// Limits: one thread. No kerning. Italic is whatever face fontconfig finds
// (no synthetic slant).
#pragma once

#include <cstdint>
#include <string>

namespace drelk::platform {

// Pixel memory to draw on: a surface's memory in its own format.
struct PixelTarget {
  std::uint8_t* pixels;
  int pitch;  // bytes from one row to the next
  int width;
  int height;
  int bytesPerPixel;  // 1, 2 or 4
};

// One face at one cell height and weight; owned by the engine.
class SizedFont;

// The font for a CreateFontA request; the same request gives the same font.
// height > 0: cell height (ascent plus descent) in pixels; height < 0: em
// height -height; 0: a 16 pixel cell. weight >= 600 asks for bold. Never
// null: falls back as above.
const SizedFont* FindFont(int height, int weight, bool italic, const char* faceName);

// A font from one file (face 0), for tools and tests; the built-in font when
// the file cannot be read or is not a scalable font.
const SizedFont* FindFontInFile(const char* path, int height, int weight);

// The font of a new device context: regular sans, 16 pixel cell.
const SizedFont* DefaultFont();

// True for the built-in bitmap face, drawn where no installed face has the
// Cyrillic letters.
bool IsBuiltInFace(const SizedFont* font);
// The face text is drawn in, as "Liberation Sans Bold", "DejaVu Sans (made
// bold)" or "the built-in bitmap face".
std::string FaceName(const SizedFont* font);
int CellHeight(const SizedFont* font);
int Baseline(const SizedFont* font);  // rows from the cell's top to the baseline

// Pixels the pen moves on for one byte, and for `length` bytes.
int CharAdvance(const SizedFont* font, std::uint8_t byte);
int TextWidth(const SizedFont* font, const std::uint8_t* text, int length);

// Draws on one line, the top-left of the first cell at (x, y). Glyph pixels
// get textPixel (already in the target's format: its low 8/16/32 bits are
// stored); nothing else changes unless opaque, where the cell box
// (x .. x + TextWidth - 1, y .. y + CellHeight - 1) is first filled with
// backPixel. Clipped to the target; stops at its right edge, so a text far
// longer than the target costs what shows. Control characters are the font's
// glyphs for them (a space where the face has none): no new lines.
void DrawText(const SizedFont* font, const std::uint8_t* text, int length, int x, int y,
              const PixelTarget& target, std::uint32_t textPixel, bool opaque,
              std::uint32_t backPixel);

// Draws the glyph of one code point, not cached (tests and tools); returns
// its advance.
int DrawCodePoint(const SizedFont* font, char32_t codePoint, int x, int y,
                  const PixelTarget& target, std::uint32_t textPixel);

// Begins fontconfig's first load (its configuration and every font cache:
// several milliseconds in a fresh process) on a thread of its own, for a
// program that is about to draw text; the first lookup waits for it rather
// than loading again. Does nothing once loaded or while loading. Called
// as a display mode is set, so the load runs while the desktop shows and
// places the window.
void LoadFontsAhead();
// Waits for a load begun ahead, if one runs (before the environment that
// fontconfig reads may change, and at a window's destruction).
void FinishFontsAhead();

// Drops every font, face and glyph (tests; process exit). Fonts returned
// before are no longer valid.
void ResetFontEngine();

}  // namespace drelk::platform
