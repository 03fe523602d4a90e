// Font engine internals shared by its three files: the font record, glyph
// runs, and the rasteriser's entry points.
//
// Layer: platform, portable core. Included by font_engine.cpp (faces and
// caches), font_glyphs.cpp (FreeType rendering into runs) and font_draw.cpp
// (span writers); nothing else sees FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gdi/font_engine.h"

namespace drelk::platform {

// One horizontal span of ink: `row` from the top of the cell (always inside
// it), `x` from the pen position.
struct GlyphRun {
  std::int16_t row;
  std::int16_t x;
  std::int16_t length;
};

struct Glyph {
  std::uint32_t firstRun = 0;
  std::uint32_t runCount = 0;
  std::int32_t advance = 0;
  bool ready = false;
};

class SizedFont {
 public:
  FT_Face face = nullptr;     // shared with other sizes; null: the built-in face
  FT_Size size = nullptr;     // this font's own scale on the face
  int cellHeight = 16;
  int baseline = 13;
  bool syntheticBold = false; // bold asked of a face that has no bold
  // No ink lies left of pen + inkLeft (from the face's bounding box): once
  // that is past the right edge of a target nothing more can show.
  int inkLeft = 0;
  mutable std::array<Glyph, 256> glyphs{};  // filled lazily by GlyphOf
  mutable std::vector<GlyphRun> runs;
};

// Renders the glyph of `codePoint` into runs appended to `runs`; fills
// `glyph` (ready). On any FreeType failure the glyph is blank with a half-cell
// advance.
void RasteriseGlyph(const SizedFont& font, char32_t codePoint, Glyph& glyph,
                    std::vector<GlyphRun>& runs);

// The built-in face (font_builtin.cpp): the baseline in a cell of the given
// height, and the glyph of a code point as runs (fills `glyph` as above).
int BuiltInBaseline(int cellHeight);
void RasteriseBuiltInGlyph(const SizedFont& font, char32_t codePoint, Glyph& glyph,
                           std::vector<GlyphRun>& runs);

// The glyph of one byte, rendered on first use.
const Glyph& GlyphOf(const SizedFont& font, std::uint8_t byte);

// Draws prepared runs at pen (x, y); shared by DrawText and DrawCodePoint.
void DrawRuns(const GlyphRun* runs, std::uint32_t count, long long x, long long y,
              const PixelTarget& target, std::uint32_t textPixel);

}  // namespace drelk::platform
