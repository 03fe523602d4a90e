// Glyph rendering: FreeType outlines to monochrome runs clipped to the cell.
//
// Layer: platform, portable core. Needs FreeType. Glyphs are hinted by the
// auto-hinter in monochrome mode: at 12 pixel bold cells the face's own
// hinting draws one-pixel stems, which do not read as bold, while the
// auto-hinter keeps two-pixel stems and open counters.
//
// Limits: rows outside the cell are dropped, as Windows clips a cell's ink
// to its box; a glyph wider than 32767 pixels is cut.
#include <ft2build.h>
#include FT_OUTLINE_H

#include <algorithm>
#include <limits>

#include "platform/gdi/font_internal.h"
#include "platform/win32/cp1251.h"

namespace drelk::platform {
namespace {

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT;

bool PixelOn(const FT_Bitmap& bitmap, const std::uint8_t* row, unsigned column) {
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[column >> 3] >> (7 - (column & 7))) & 1;
  return row[column] >= 128;  // a grey bitmap is thresholded at half coverage
}

std::int16_t Clamp16(long value) {
  return static_cast<std::int16_t>(std::clamp<long>(value, std::numeric_limits<std::int16_t>::min(),
                                                    std::numeric_limits<std::int16_t>::max()));
}

void AppendBitmapRuns(const SizedFont& font, const FT_GlyphSlot slot, std::vector<GlyphRun>& runs) {
  const FT_Bitmap& bitmap = slot->bitmap;
  if (!bitmap.buffer || bitmap.rows == 0 || bitmap.width == 0) return;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  const long stride = bitmap.pitch < 0 ? -static_cast<long>(bitmap.pitch) : bitmap.pitch;
  const unsigned minStride = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bitmap.width + 7) / 8 : bitmap.width;
  if (stride < static_cast<long>(minStride)) return;
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    const long cellRow = static_cast<long>(font.baseline) - slot->bitmap_top + static_cast<long>(r);
    if (cellRow < 0 || cellRow >= font.cellHeight) continue;
    // A negative pitch means the rows are stored bottom-up.
    const unsigned storedRow = bitmap.pitch < 0 ? bitmap.rows - 1 - r : r;
    const std::uint8_t* row = bitmap.buffer + static_cast<long>(storedRow) * stride;
    unsigned column = 0;
    while (column < bitmap.width) {
      while (column < bitmap.width && !PixelOn(bitmap, row, column)) ++column;
      const unsigned start = column;
      while (column < bitmap.width && PixelOn(bitmap, row, column)) ++column;
      if (column > start)
        runs.push_back({static_cast<std::int16_t>(cellRow), Clamp16(slot->bitmap_left + static_cast<long>(start)),
                        Clamp16(static_cast<long>(column - start))});
    }
  }
}

}  // namespace

void RasteriseGlyph(const SizedFont& font, char32_t codePoint, Glyph& glyph, std::vector<GlyphRun>& runs) {
  glyph = Glyph{};
  glyph.ready = true;
  glyph.firstRun = static_cast<std::uint32_t>(runs.size());
  if (!font.face) {
    RasteriseBuiltInGlyph(font, codePoint, glyph, runs);
    return;
  }
  glyph.advance = font.cellHeight / 2;
  if (FT_Activate_Size(font.size) != 0) return;
  // No glyph for the code point: the face's missing-glyph box (index 0), as
  // GDI shows for letters the font does not cover. Control characters that
  // the face leaves out are blank with a space's advance, like the empty
  // glyphs Arial has for them, so a stray CR or tab is not a box.
  FT_UInt index = FT_Get_Char_Index(font.face, codePoint);
  if (index == 0 && (codePoint < 0x20 || codePoint == 0x7F)) index = FT_Get_Char_Index(font.face, U' ');
  if (FT_Load_Glyph(font.face, index, kLoadFlags) != 0) return;
  FT_GlyphSlot slot = font.face->glyph;
  long advance = (slot->advance.x + 32) >> 6;
  if (font.syntheticBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (FT_Outline_Embolden(&slot->outline, 64) == 0) ++advance;
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) AppendBitmapRuns(font, slot, runs);
  glyph.advance = static_cast<std::int32_t>(std::clamp<long>(advance, 0, 32767));
  glyph.runCount = static_cast<std::uint32_t>(runs.size() - glyph.firstRun);
}

namespace {

// The runs of a glyph again as row masks, where its ink is at most
// kMaskBits wide.
void AddMasks(const SizedFont& font, Glyph& glyph) {
  if (glyph.runCount == 0) return;
  const GlyphRun* runs = font.runs.data() + glyph.firstRun;
  int left = runs[0].x, right = runs[0].x + runs[0].length, top = runs[0].row, bottom = runs[0].row + 1;
  for (std::uint32_t i = 0; i < glyph.runCount; ++i) {
    if (runs[i].length <= 0) return;
    left = std::min<int>(left, runs[i].x);
    right = std::max(right, runs[i].x + runs[i].length);
    top = std::min<int>(top, runs[i].row);
    bottom = std::max(bottom, runs[i].row + 1);
  }
  if (right - left > kMaskBits) return;
  glyph.firstMask = static_cast<std::uint32_t>(font.masks.size());
  glyph.maskLeft = static_cast<std::int16_t>(left);
  glyph.maskTop = static_cast<std::int16_t>(top);
  glyph.maskRows = static_cast<std::int16_t>(bottom - top);
  glyph.maskWidth = static_cast<std::int16_t>(right - left);
  font.masks.resize(font.masks.size() + static_cast<std::size_t>(bottom - top), 0);
  std::uint32_t* masks = font.masks.data() + glyph.firstMask;
  for (std::uint32_t i = 0; i < glyph.runCount; ++i) {
    const int from = runs[i].x - left;
    // A run of all kMaskBits columns would shift by the mask's width.
    const std::uint32_t bits = runs[i].length >= kMaskBits ? ~0u : (1u << runs[i].length) - 1u;
    masks[runs[i].row - top] |= bits << from;
  }
}

}  // namespace

const Glyph& PrepareGlyph(const SizedFont& font, std::uint8_t byte) {
  Glyph& glyph = font.glyphs[byte];
  if (!glyph.ready) {
    RasteriseGlyph(font, Cp1251ToUnicode(byte), glyph, font.runs);
    AddMasks(font, glyph);
  }
  return glyph;
}

}  // namespace drelk::platform
