// Text measuring and drawing: cached glyphs written a row mask at a time, or
// as clipped spans where an edge cuts them.
//
// Layer: platform, portable core. Needs only the glyph cache and the mask
// writers (glyph_masks.cpp). The writers are templated on the bytes per pixel
// and chosen once per call. A glyph inside the target is stored by its row
// masks with no clipping; one cut by an edge is a list of row spans, each
// clipped once and stored with a plain fill.
//
// Drawing stops at the first glyph whose ink cannot reach the target any more,
// so a string far longer than the target costs what shows of it.
#include <climits>
#include <cstdint>
#include <type_traits>
#include <cstring>

#include "platform/ddraw/pixels.h"
#include "platform/gdi/font_internal.h"

namespace drelk::platform {
namespace {

bool UsableTarget(const PixelTarget& t) {
  if (!t.pixels || t.width <= 0 || t.height <= 0) return false;
  if (t.bytesPerPixel != 1 && t.bytesPerPixel != 2 && t.bytesPerPixel != 4) return false;
  return static_cast<long long>(t.pitch) >= static_cast<long long>(t.width) * t.bytesPerPixel;
}

std::uint8_t* RowOf(const PixelTarget& t, long long y) {
  return t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch;
}

// Pixels [x0, x1) of one row, both already inside the target.
template <int Bpp>
void FillSpan(std::uint8_t* row, long long x0, long long x1, std::uint32_t pixel) {
  if constexpr (Bpp == 1) {
    std::memset(row + x0, static_cast<int>(pixel & 0xFFu), static_cast<std::size_t>(x1 - x0));
  } else {
    using Word = std::conditional_t<Bpp == 2, std::uint16_t, std::uint32_t>;
    const Word value = static_cast<Word>(pixel);
    // memcpy keeps unaligned pitches defined; it compiles to one store.
    for (std::uint8_t* p = row + x0 * Bpp; x0 < x1; ++x0, p += Bpp) std::memcpy(p, &value, Bpp);
  }
}

template <int Bpp>
void FillBox(const PixelTarget& t, long long left, long long top, long long right, long long bottom,
             std::uint32_t pixel) {
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > t.width) right = t.width;
  if (bottom > t.height) bottom = t.height;
  if (left >= right || top >= bottom) return;
  // Pixels on their own alignment (every surface's are) take the colour
  // fill's rectangle kernel; others the store-by-store loop.
  if constexpr (Bpp > 1) {
    if (reinterpret_cast<std::uintptr_t>(t.pixels) % Bpp != 0 || t.pitch % Bpp != 0) {
      for (long long y = top; y < bottom; ++y) FillSpan<Bpp>(RowOf(t, y), left, right, pixel);
      return;
    }
  }
  using Word = std::conditional_t<Bpp == 1, std::uint8_t, std::conditional_t<Bpp == 2, std::uint16_t, std::uint32_t>>;
  struct Box {
    int left, top, right, bottom;
  };
  const Box box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
  FillRects<Word>(t.pixels, t.pitch, &box, 1, static_cast<Word>(pixel));
}

template <int Bpp>
void DrawRunsAs(const GlyphRun* runs, std::uint32_t count, long long penX, long long y, const PixelTarget& t,
                std::uint32_t pixel) {
  for (const GlyphRun* run = runs; run != runs + count; ++run) {
    const long long py = y + run->row;
    if (py < 0 || py >= t.height) continue;
    long long x0 = penX + run->x;
    long long x1 = x0 + run->length;
    if (x0 < 0) x0 = 0;
    if (x1 > t.width) x1 = t.width;
    if (x0 < x1) FillSpan<Bpp>(RowOf(t, py), x0, x1, pixel);
  }
}

// Glyphs whose mask box (widened to the writer's lanes) lies inside the
// target go to the mask writer in batches; the others, cut by an edge, are
// drawn by their runs, each clipped. Both store the one text pixel, so the
// order they land in does not matter.
template <int Bpp>
void DrawTextAs(const SizedFont& font, const std::uint8_t* text, int length, long long x, long long y,
                const PixelTarget& t, std::uint32_t textPixel, bool opaque, std::uint32_t backPixel,
                MaskWriter writer) {
  const long long cell = font.cellHeight;
  if (opaque) {
    // The box ends at the text's width or the right edge, whichever is first.
    long long right = x;
    for (int i = 0; i < length && right < t.width; ++i) right += GlyphOf(font, text[i]).advance;
    FillBox<Bpp>(t, x, y, right, y + cell, backPixel);
  }
  if (y >= t.height || y + cell <= 0) return;
  constexpr int kBatch = 32;
  MaskedGlyph batch[kBatch];
  int pending = 0;
  const long long lanes = writer.lanes;
  long long pen = x;
  for (int i = 0; i < length; ++i) {
    if (pen + font.inkLeft >= t.width) break;
    const Glyph& glyph = GlyphOf(font, text[i]);
    if (glyph.runCount != 0) {
      const long long left = pen + glyph.maskLeft;
      const long long top = y + glyph.maskTop;
      const long long span = (glyph.maskWidth + lanes - 1) & -lanes;  // lanes: a power of two
      if (glyph.maskRows != 0 && left >= 0 && left + span <= t.width && top >= 0 && top + glyph.maskRows <= t.height) {
        batch[pending++] = {RowOf(t, top) + left * Bpp, glyph.firstMask, glyph.maskRows, glyph.maskWidth};
        if (pending == kBatch) {
          writer.write(batch, pending, font.masks.data(), t.pitch, textPixel);
          pending = 0;
        }
      } else {
        // Taken after GlyphOf, which may have grown the run store.
        DrawRunsAs<Bpp>(font.runs.data() + glyph.firstRun, glyph.runCount, pen, y, t, textPixel);
      }
    }
    pen += glyph.advance;
  }
  // The masks are taken only now: a glyph rendered on the way may have grown them.
  if (pending != 0) writer.write(batch, pending, font.masks.data(), t.pitch, textPixel);
}

}  // namespace

void DrawRuns(const GlyphRun* runs, std::uint32_t count, long long x, long long y, const PixelTarget& target,
              std::uint32_t textPixel) {
  if (!runs || !UsableTarget(target)) return;
  switch (target.bytesPerPixel) {
    case 1: DrawRunsAs<1>(runs, count, x, y, target, textPixel); break;
    case 2: DrawRunsAs<2>(runs, count, x, y, target, textPixel); break;
    default: DrawRunsAs<4>(runs, count, x, y, target, textPixel); break;
  }
}

int CharAdvance(const SizedFont* font, std::uint8_t byte) { return font ? GlyphOf(*font, byte).advance : 0; }

int TextWidth(const SizedFont* font, const std::uint8_t* text, int length) {
  if (!font || !text) return 0;
  long long width = 0;
  for (int i = 0; i < length && width < INT_MAX; ++i) width += GlyphOf(*font, text[i]).advance;
  return width < INT_MAX ? static_cast<int>(width) : INT_MAX;
}

void DrawTextWith(MaskForm form, const SizedFont* font, const std::uint8_t* text, int length, int x, int y,
                  const PixelTarget& target, std::uint32_t textPixel, bool opaque, std::uint32_t backPixel) {
  if (!font || !text || length <= 0 || !UsableTarget(target)) return;
  const MaskWriter writer = MaskWriterFor(form, target.bytesPerPixel);
  switch (target.bytesPerPixel) {
    case 1: DrawTextAs<1>(*font, text, length, x, y, target, textPixel, opaque, backPixel, writer); break;
    case 2: DrawTextAs<2>(*font, text, length, x, y, target, textPixel, opaque, backPixel, writer); break;
    default: DrawTextAs<4>(*font, text, length, x, y, target, textPixel, opaque, backPixel, writer); break;
  }
}

void DrawText(const SizedFont* font, const std::uint8_t* text, int length, int x, int y, const PixelTarget& target,
              std::uint32_t textPixel, bool opaque, std::uint32_t backPixel) {
  DrawTextWith(MaskForm::kChosen, font, text, length, x, y, target, textPixel, opaque, backPixel);
}

int DrawCodePoint(const SizedFont* font, char32_t codePoint, int x, int y, const PixelTarget& target,
                  std::uint32_t textPixel) {
  if (!font) return 0;
  Glyph glyph;
  std::vector<GlyphRun> runs;
  RasteriseGlyph(*font, codePoint, glyph, runs);
  if (!runs.empty()) DrawRuns(runs.data(), glyph.runCount, x, y, target, textPixel);
  return glyph.advance;
}

}  // namespace drelk::platform
