// StretchDIBits at 1:1: a device-independent bitmap drawn into the surface
// behind a device context, converted to the surface's format.
//
// Layer: platform, portable core. The header is read by ReadDibLayout, which
// checks every field it uses against the bytes it was given; the pixels are
// then read only inside the buffer the caller names. The row loops are
// templates on the surface's pixel type and carry no branch on the format
// per pixel: indexed bitmaps go through a table of finished pixels, RGB ones
// through one packing of x8r8g8b8 (8 bits: a cached nearest palette entry).
//
// Known limits: no stretching, no source offset; pixels that a run-length
// bitmap skips keep the surface's values.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/kernels.h"
#if DRELK_X86_KERNELS
#include <immintrin.h>
#endif

#include "platform/ddraw/ddraw_state.h"
#include "platform/ddraw/pixels.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"

// The 24-bit rows are read as little-endian words.
static_assert(std::endian::native == std::endian::little);

namespace drelk::platform {

namespace {

std::uint32_t U16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8); }

std::uint32_t U32(const std::uint8_t* p) {
  return U16(p) | (U16(p + 2) << 16);
}

// Four bytes as one little-endian word, read in one load.
std::uint32_t Word(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

#if DRELK_X86_KERNELS
// 24-bit pixels to x8r8g8b8 with one byte shuffle for four pixels, where the
// processor has it (chosen once). Each 16-byte load reads 4 bytes past its 4
// pixels, so it stops while 6 pixels remain; the rest is left to the caller.
// Returns the pixels done.
__attribute__((target("ssse3"))) int Rgb24ToXrgbShuffled(const std::uint8_t* p, std::uint32_t* out, int n) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int i = 0;
  for (; i + 6 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + static_cast<std::ptrdiff_t>(i) * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(v, spread));
  }
  return i;
}

int Rgb24ToXrgb(const std::uint8_t* p, std::uint32_t* out, int n) {
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  return shuffle ? Rgb24ToXrgbShuffled(p, out, n) : 0;
}
#else
int Rgb24ToXrgb(const std::uint8_t*, std::uint32_t*, int) { return 0; }
#endif

bool KnownInfoSize(std::uint32_t size) {
  // The 40-byte header and the larger ones that extend it: with the RGB
  // masks (52), with alpha (56), V4 (108) and V5 (124).
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

}  // namespace

bool ReadDibLayout(const std::uint8_t* info, std::size_t bytes, DibLayout* out) {
  if (!info || !out || bytes < 12) return false;
  const std::uint32_t size = U32(info);
  DibLayout d;
  std::uint32_t planes = 0;
  std::uint32_t compression = BI_RGB;
  std::uint32_t colorsUsed = 0;
  std::size_t tableAt = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  if (size == 12) {
    // OS/2: unsigned 16-bit sides, bottom-up, a table of 3-byte entries.
    width = U16(info + 4);
    height = U16(info + 6);
    planes = U16(info + 8);
    d.bitCount = static_cast<int>(U16(info + 10));
    d.entryBytes = 3;
    tableAt = 12;
    if (d.bitCount == 16 || d.bitCount == 32) return false;
  } else if (KnownInfoSize(size)) {
    if (bytes < size) return false;
    width = static_cast<std::int32_t>(U32(info + 4));
    height = static_cast<std::int32_t>(U32(info + 8));
    planes = U16(info + 12);
    d.bitCount = static_cast<int>(U16(info + 14));
    compression = U32(info + 16);
    colorsUsed = U32(info + 32);
    tableAt = size;
    if (compression == BI_BITFIELDS) {
      // After a 40-byte header the three masks follow it, before the table.
      if (size == 40) {
        if (bytes < 52) return false;
        tableAt = 52;
      }
      for (int i = 0; i < 3; ++i) d.masks[i] = U32(info + 40 + 4 * i);
    }
  } else {
    return false;
  }
  if (planes != 1) return false;
  d.topDown = height < 0;
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return false;
  d.width = static_cast<int>(width);
  d.height = static_cast<int>(height);

  const int bpp = d.bitCount;
  switch (compression) {
    case BI_RGB:
      if (bpp == 1 || bpp == 4 || bpp == 8) {
        d.kind = DibKind::Indexed;
      } else if (bpp == 16) {
        d.kind = DibKind::Masked16;
        d.masks[0] = 0x7C00;
        d.masks[1] = 0x03E0;
        d.masks[2] = 0x001F;
      } else if (bpp == 24) {
        d.kind = DibKind::Rgb24;
      } else if (bpp == 32) {
        d.kind = DibKind::Masked32;
        d.masks[0] = 0x00FF0000;
        d.masks[1] = 0x0000FF00;
        d.masks[2] = 0x000000FF;
      } else {
        return false;
      }
      break;
    case BI_RLE8:
      if (bpp != 8 || d.topDown) return false;
      d.kind = DibKind::Rle8;
      break;
    case BI_RLE4:
      if (bpp != 4 || d.topDown) return false;
      d.kind = DibKind::Rle4;
      break;
    case BI_BITFIELDS:
      if (bpp == 16) {
        if ((d.masks[0] | d.masks[1] | d.masks[2]) > 0xFFFF) return false;
        d.kind = DibKind::Masked16;
      } else if (bpp == 32) {
        d.kind = DibKind::Masked32;
      } else {
        return false;
      }
      break;
    default: return false;
  }

  // The table: biClrUsed entries, or the whole index range when it is 0.
  const std::uint32_t indexRange = bpp <= 8 ? (1u << bpp) : 0u;
  const std::uint32_t declared = colorsUsed ? colorsUsed : indexRange;
  if (declared > 256) return false;
  const std::size_t tableBytes = static_cast<std::size_t>(declared) * static_cast<std::size_t>(d.entryBytes);
  if (tableAt > bytes || tableBytes > bytes - tableAt) return false;
  d.table = info + tableAt;
  d.tableEntries = static_cast<int>(std::min(declared, indexRange));
  d.headerBytes = tableAt + tableBytes;
  d.stride = ((static_cast<std::size_t>(d.width) * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
  *out = d;
  return true;
}

namespace {

// x8r8g8b8 to the surface's pixels.
template <typename Pixel>
struct Packer;

template <>
struct Packer<std::uint32_t> {
  explicit Packer(const PaletteState*) {}
  std::uint32_t operator()(std::uint32_t rgb) const { return rgb; }
  bool ok() const { return true; }
};

template <>
struct Packer<std::uint16_t> {
  explicit Packer(const PaletteState*) {}
  std::uint16_t operator()(std::uint32_t rgb) const {
    return static_cast<std::uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
  }
  bool ok() const { return true; }
};

// The nearest palette entry costs 256 distances: a direct-mapped cache keeps
// the answers, so a picture of few colours pays that once a colour.
template <>
struct Packer<std::uint8_t> {
  static constexpr std::size_t kSlots = 4096;
  explicit Packer(const PaletteState* palette)
      : palette_(palette), keys_(new (std::nothrow) std::uint32_t[kSlots]), values_(new (std::nothrow) std::uint8_t[kSlots]) {
    if (keys_) std::fill_n(keys_.get(), kSlots, ~0u);
  }
  std::uint8_t operator()(std::uint32_t rgb) const {
    const std::size_t slot = ((rgb >> 12) ^ rgb) & (kSlots - 1);
    if (keys_[slot] != rgb) {
      keys_[slot] = rgb;
      const COLORREF ref = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
      values_[slot] = static_cast<std::uint8_t>(ColorRefToPixel(ref, 8, palette_));
    }
    return values_[slot];
  }
  bool ok() const { return keys_ && values_; }

  const PaletteState* palette_;
  std::unique_ptr<std::uint32_t[]> keys_;
  std::unique_ptr<std::uint8_t[]> values_;
};

// One channel of a masked pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  explicit Channel(std::uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), max(m >> shift) {}
  std::uint32_t operator()(std::uint32_t v) const {
    if (max == 0) return 0;
    const std::uint32_t c = (v & mask) >> shift;
    if (max == 255) return c;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(c) * 255 + max / 2) / max);
  }
};

// The visible part: surface columns [x0, x1) and rows [y0, y1), the
// bitmap's top-left corner at (left, top).
struct Clip {
  int left, top;
  int x0, x1, y0, y1;
};

template <typename Pixel>
Pixel* SurfaceRow(SurfaceState* s, int y) {
  return reinterpret_cast<Pixel*>(s->pixels + static_cast<std::ptrdiff_t>(y) * s->pitch);
}

template <typename Pixel>
void IndexLut(const DibLayout& d, const Packer<Pixel>& pack, Pixel* lut) {
  for (int i = 0; i < 256; ++i) {
    std::uint32_t rgb = 0;
    if (i < d.tableEntries) {
      const std::uint8_t* e = d.table + static_cast<std::ptrdiff_t>(i) * d.entryBytes;
      rgb = (static_cast<std::uint32_t>(e[2]) << 16) | (static_cast<std::uint32_t>(e[1]) << 8) | e[0];
    }
    lut[i] = pack(rgb);  // an index past the table draws black
  }
}

template <typename Pixel>
void DrawPacked(const DibLayout& d, const std::uint8_t* bits, SurfaceState* s, const Clip& c,
                const Packer<Pixel>& pack, const Pixel* lut) {
  const int first = c.x0 - c.left;
  const int n = c.x1 - c.x0;
  const Channel red(d.masks[0]), green(d.masks[1]), blue(d.masks[2]);
  for (int y = c.y0; y < c.y1; ++y) {
    const int imageRow = y - c.top;
    const int sourceRow = d.topDown ? imageRow : d.height - 1 - imageRow;
    const std::uint8_t* in = bits + static_cast<std::size_t>(sourceRow) * d.stride;
    Pixel* out = SurfaceRow<Pixel>(s, y) + c.x0;
    switch (d.kind) {
      case DibKind::Indexed:
        if (d.bitCount == 8) {
          for (int i = 0; i < n; ++i) out[i] = lut[in[first + i]];
        } else if (d.bitCount == 4) {
          for (int i = 0, x = first; i < n; ++i, ++x) out[i] = lut[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        } else {
          for (int i = 0, x = first; i < n; ++i, ++x) out[i] = lut[(in[x >> 3] >> (7 - (x & 7))) & 1];
        }
        break;
      case DibKind::Rgb24: {
        const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(first) * 3;
        int i = 0;
        if constexpr (std::is_same_v<Pixel, std::uint32_t>) {
          i = Rgb24ToXrgb(p, out, n);
          p += static_cast<std::ptrdiff_t>(i) * 3;
        }
        // Four pixels from three words: no read past the twelve bytes.
        for (; i + 4 <= n; i += 4, p += 12) {
          const std::uint32_t w0 = Word(p), w1 = Word(p + 4), w2 = Word(p + 8);
          out[i] = pack(w0 & 0xFFFFFF);
          out[i + 1] = pack((w0 >> 24) | ((w1 & 0xFFFF) << 8));
          out[i + 2] = pack((w1 >> 16) | ((w2 & 0xFF) << 16));
          out[i + 3] = pack(w2 >> 8);
        }
        for (; i < n; ++i, p += 3)
          out[i] = pack((static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0]);
        break;
      }
      case DibKind::Masked16: {
        const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(first) * 2;
        for (int i = 0; i < n; ++i, p += 2) {
          const std::uint32_t v = U16(p);
          out[i] = pack((red(v) << 16) | (green(v) << 8) | blue(v));
        }
        break;
      }
      case DibKind::Masked32: {
        const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(first) * 4;
        if (d.masks[0] == 0x00FF0000 && d.masks[1] == 0x0000FF00 && d.masks[2] == 0x000000FF) {
          for (int i = 0; i < n; ++i, p += 4) out[i] = pack(U32(p) & 0x00FFFFFF);
        } else {
          for (int i = 0; i < n; ++i, p += 4) {
            const std::uint32_t v = U32(p);
            out[i] = pack((red(v) << 16) | (green(v) << 8) | blue(v));
          }
        }
        break;
      }
      default: break;
    }
  }
}

// Run-length bitmaps, bottom-up: pairs of (count, index) and escapes for
// end of line, end of bitmap, a jump, and a run of literal indices.
template <typename Pixel>
void DrawRle(const DibLayout& d, const std::uint8_t* p, std::size_t n, SurfaceState* s, const Clip& c,
             const Pixel* lut) {
  const bool four = d.kind == DibKind::Rle4;
  int x = 0;
  int line = 0;  // from the bottom
  auto put = [&](unsigned index) {
    if (x >= d.width) return;
    const int sy = c.top + (d.height - 1 - line);
    const int sx = c.left + x;
    if (sy >= c.y0 && sy < c.y1 && sx >= c.x0 && sx < c.x1) SurfaceRow<Pixel>(s, sy)[sx] = lut[index];
    ++x;
  };
  std::size_t i = 0;
  while (i + 1 < n && line < d.height) {
    const unsigned count = p[i];
    const unsigned value = p[i + 1];
    i += 2;
    if (count) {
      for (unsigned k = 0; k < count && x < d.width; ++k)
        put(four ? ((k & 1) ? (value & 0xF) : (value >> 4)) : value);
    } else if (value == 0) {
      x = 0;
      ++line;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 1 >= n) break;
      x = std::min(d.width, x + static_cast<int>(p[i]));
      line += p[i + 1];
      i += 2;
    } else {
      const std::size_t literal = four ? (value + 1) / 2 : value;
      const std::size_t take = std::min(literal, n - i);
      for (unsigned k = 0; k < value && x < d.width; ++k) {
        const std::size_t at = four ? k / 2 : k;
        if (at >= take) break;
        put(four ? ((k & 1) ? (p[i + at] & 0xF) : (p[i + at] >> 4)) : p[i + at]);
      }
      i += (literal + 1) & ~std::size_t{1};  // literal runs end on a word boundary
    }
  }
}

}  // namespace

// The surface behind a live context (gdi/dc.cpp).
SurfaceState* ContextSurface(HDC dc);

}  // namespace drelk::platform

using namespace drelk::platform;

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSource, int ySource,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop, std::size_t bufferBytes) {
  SurfaceState* s = ContextSurface(dc);
  if (!s || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
  const auto* start = reinterpret_cast<const std::uint8_t*>(info);
  DibLayout d;
  if (!ReadDibLayout(start, bufferBytes, &d)) return 0;
  if (xSource != 0 || ySource != 0 || sourceWidth != d.width || destWidth != d.width ||
      sourceHeight != d.height || destHeight != d.height)
    return 0;
  // The pixels lie in the same buffer, at or after its start.
  const auto base = reinterpret_cast<std::uintptr_t>(start);
  const auto at = reinterpret_cast<std::uintptr_t>(bits);
  if (at < base || at - base > bufferBytes) return 0;
  const std::size_t available = bufferBytes - (at - base);
  const bool rle = d.kind == DibKind::Rle8 || d.kind == DibKind::Rle4;
  if (!rle && d.stride * static_cast<std::size_t>(d.height) > available) return 0;

  Clip c{xDest, yDest, std::max(xDest, 0), static_cast<int>(std::min<std::int64_t>(std::int64_t{xDest} + d.width, s->width)),
         std::max(yDest, 0), static_cast<int>(std::min<std::int64_t>(std::int64_t{yDest} + d.height, s->height))};
  if (c.x0 >= c.x1 || c.y0 >= c.y1) return d.height;
  const PaletteState* palette = s->bitsPerPixel == 8 ? EffectivePalette(s) : nullptr;
  const auto* pixels = static_cast<const std::uint8_t*>(bits);
  bool drawn = true;
  DispatchByDepth(s->bitsPerPixel, [&]<typename Pixel>() {
    const Packer<Pixel> pack(palette);
    if (!pack.ok()) {
      drawn = false;
      return;
    }
    Pixel lut[256];
    IndexLut<Pixel>(d, pack, lut);
    if (rle)
      DrawRle<Pixel>(d, pixels, available, s, c, lut);
    else
      DrawPacked<Pixel>(d, pixels, s, c, pack, lut);
  });
  return drawn ? d.height : 0;
}
