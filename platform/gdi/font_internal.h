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

// A glyph's runs, and the same ink as one bit mask per row for the writers
// that store a row at a time: bit i of a row's mask is column maskLeft + i
// from the pen, the rows are maskTop .. maskTop + maskRows - 1 of the cell.
// maskRows 0: no ink, or ink wider than a mask (drawn by its runs).
struct Glyph {
  std::uint32_t firstRun = 0;
  std::uint32_t runCount = 0;
  std::int32_t advance = 0;
  std::uint32_t firstMask = 0;
  std::int16_t maskLeft = 0;
  std::int16_t maskTop = 0;
  std::int16_t maskRows = 0;
  std::int16_t maskWidth = 0;
  bool ready = false;
};

constexpr int kMaskBits = 32;  // the widest ink kept as row masks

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
  mutable std::vector<std::uint32_t> masks;  // row masks of the glyphs, by Glyph::firstMask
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

// Renders the glyph of one byte into the font's runs and masks.
const Glyph& PrepareGlyph(const SizedFont& font, std::uint8_t byte);

// The glyph of one byte, rendered on first use.
inline const Glyph& GlyphOf(const SizedFont& font, std::uint8_t byte) {
  const Glyph& glyph = font.glyphs[byte];
  return glyph.ready ? glyph : PrepareGlyph(font, byte);
}

// The writers of row masks (glyph_masks.cpp). One glyph to draw: `at` is the
// target's pixel at the mask box's top-left, the box lies inside the target
// widened to whole `lanes` (MaskWriter below).
struct MaskedGlyph {
  std::uint8_t* at;
  std::uint32_t firstMask;
  std::int32_t rows;
  std::int32_t width;
};

// Stores `pixel` at every set bit of the glyphs' masks, leaving the other
// pixels as they were. A writer may read and write back whole groups of
// `lanes` pixels from a row's first column, so each glyph's box, its width
// rounded up to whole lanes, must lie inside the target.
using MaskWriteFn = void (*)(const MaskedGlyph* glyphs, int count, const std::uint32_t* masks, int pitch,
                             std::uint32_t pixel);
struct MaskWriter {
  MaskWriteFn write;
  int lanes;  // a power of two
};

// The forms of the writers: the one chosen for this processor, the portable
// loop (the form of every processor but x86-64), and the x86-64 ones.
enum class MaskForm { kChosen, kPortable, kSse2, kAvx2, kAvx512 };
// Whether this processor runs the form (kChosen and kPortable always).
bool HasMaskForm(MaskForm form);
// The writer of a form for 1, 2 or 4 bytes a pixel; a form the processor
// lacks gives the portable one.
MaskWriter MaskWriterFor(MaskForm form, int bytesPerPixel);

// DrawText with the row masks written by the given form (tests compare the
// forms; DrawText takes kChosen).
void DrawTextWith(MaskForm form, const SizedFont* font, const std::uint8_t* text, int length, int x, int y,
                  const PixelTarget& target, std::uint32_t textPixel, bool opaque, std::uint32_t backPixel);

// Draws prepared runs at pen (x, y); shared by DrawText and DrawCodePoint.
void DrawRuns(const GlyphRun* runs, std::uint32_t count, long long x, long long y,
              const PixelTarget& target, std::uint32_t textPixel);

}  // namespace drelk::platform
