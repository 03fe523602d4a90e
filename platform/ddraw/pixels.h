// The pixel kernels behind Blt and BltFast: colour fill, copy, keyed copy and
// scaled copy on plain memory.
//
// Layer: platform, portable core (internal). Each kernel is a template on the
// pixel type, chosen once per call by the caller (DispatchByDepth), so the
// inner loops carry no branch on the format. Rectangles arrive validated.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "platform/ddraw/stretch_row.h"
#include "platform/kernels.h"

#if DRELK_X86_KERNELS
#include <immintrin.h>
#endif

namespace drelk::platform {

struct PixelSpan {
  std::uint8_t* base;  // first byte of the rectangle's top-left pixel
  int pitch;           // bytes from one row to the next
  int width;           // pixels
  int height;          // rows
};

template <typename Pixel>
inline Pixel* RowOf(const PixelSpan& span, int row) {
  return reinterpret_cast<Pixel*>(span.base + static_cast<std::ptrdiff_t>(row) * span.pitch);
}

// One run of `count` pixels of one value, the portable form: the C library's
// fills (memset for a value whose bytes are all equal, its wide fill for
// 32-bit patterns), and for a 16-bit pattern one short stretch laid by hand
// and then doubled by copies, which run at the speed of memset where a
// pixel-at-a-time loop does not.
template <typename Pixel>
void FillRunPortable(Pixel* at, std::size_t count, Pixel pixel) {
  std::uint8_t bytes[sizeof(Pixel)];
  std::memcpy(bytes, &pixel, sizeof(Pixel));
  bool oneByte = true;
  for (std::size_t i = 1; i < sizeof(Pixel); ++i) oneByte = oneByte && bytes[i] == bytes[0];
  if (oneByte) {
    std::memset(at, bytes[0], count * sizeof(Pixel));
    return;
  }
#if defined(__wasm__)
  // WebAssembly's C library fills wide characters one at a time; the
  // compiler's own loop stores sixteen bytes a step under -msimd128.
  std::fill_n(at, count, pixel);
#else
  if constexpr (sizeof(Pixel) == sizeof(wchar_t)) {
    std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(pixel), count);
  } else {
    const std::size_t total = count * sizeof(Pixel);
    const std::size_t first = std::min<std::size_t>(count, 64);
    std::fill_n(at, first, pixel);
    auto* base = reinterpret_cast<std::uint8_t*>(at);
    std::size_t done = first * sizeof(Pixel);
    while (done < total) {
      const std::size_t chunk = std::min(done, std::min(total - done, std::size_t{64} * 1024));
      std::memcpy(base + done, base + done - chunk, chunk);
      done += chunk;
    }
  }
#endif
}

#if DRELK_X86_KERNELS
// The x86-64 form: one string store (rep stos of the pixel's width), which
// the processor turns into full-line writes; for a large run it is as fast as
// memset whatever the value, where the wide fill has no such path (a
// 32-bit colour whose bytes differ ran at 0.88 of memset's speed). Short
// runs, where the string store's start-up shows, take the portable form.
template <typename Pixel>
void FillRunX86(Pixel* at, std::size_t count, Pixel pixel) {
  if (count * sizeof(Pixel) < 4096) {
    FillRunPortable(at, count, pixel);
    return;
  }
  void* to = at;
  if constexpr (sizeof(Pixel) == 1) {
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(pixel) : "memory");
  } else if constexpr (sizeof(Pixel) == 2) {
    asm volatile("rep stosw" : "+D"(to), "+c"(count) : "a"(pixel) : "memory");
  } else {
    asm volatile("rep stosl" : "+D"(to), "+c"(count) : "a"(pixel) : "memory");
  }
}
#endif

template <typename Pixel>
inline void FillRun(Pixel* at, std::size_t count, Pixel pixel) {
#if DRELK_X86_KERNELS
  FillRunX86(at, count, pixel);
#else
  FillRunPortable(at, count, pixel);
#endif
}

// Many rectangles of one value on one surface, as the filled shapes lay
// their row spans: short runs, a few hundred bytes each, where the run fill's
// per-run choices cost as much as the stores. Each rectangle (a Rect with
// left, top, right and bottom) lies inside the surface whose first pixel is
// `pixels`; pixels and pitch keep every pixel on its own alignment, as every
// surface's do.
template <typename Pixel, typename Rect>
void FillRectsPortable(std::uint8_t* pixels, int pitch, const Rect* rects, std::size_t count, Pixel pixel) {
  for (std::size_t i = 0; i < count; ++i) {
    const Rect& r = rects[i];
    const auto n = static_cast<std::size_t>(r.right - r.left);
    std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(r.top) * pitch +
                        static_cast<std::ptrdiff_t>(r.left) * static_cast<std::ptrdiff_t>(sizeof(Pixel));
    for (auto y = r.top; y < r.bottom; ++y, row += pitch) FillRunPortable(reinterpret_cast<Pixel*>(row), n, pixel);
  }
}

#if DRELK_X86_KERNELS
inline bool HasAvx2Stores() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

template <typename Pixel>
__attribute__((target("avx2"))) inline __m256i PixelPattern256(Pixel pixel) {
  if constexpr (sizeof(Pixel) == 1) return _mm256_set1_epi8(static_cast<char>(pixel));
  else if constexpr (sizeof(Pixel) == 2) return _mm256_set1_epi16(static_cast<short>(pixel));
  else return _mm256_set1_epi32(static_cast<int>(pixel));
}

// `bytes` bytes (a whole number of pixels) of the repeating pattern: 32-byte
// stores and one last store that ends at the run's end, overlapping the one
// before; shorter runs two overlapping stores of the largest width that
// fits. Every store starts a whole number of pixels in, so the pattern lines
// up with the pixels wherever it lands.
__attribute__((target("avx2"))) inline void StorePattern(std::uint8_t* at, std::size_t bytes, __m256i pattern) {
  if (bytes >= 32) {
    // The first and last stores unaligned, those between on 32-byte
    // boundaries, where no store splits across two cache lines.
    std::uint8_t* const last = at + (bytes - 32);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), pattern);
    // Pixels lie on their own alignment, so a 32-byte boundary falls
    // between two of them.
    const auto skew = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(at) & 31u);
    for (at += 32 - skew; at < last; at += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(at), pattern);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(last), pattern);
    return;
  }
  const __m128i half = _mm256_castsi256_si128(pattern);
  if (bytes >= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + bytes - 16), half);
    return;
  }
  const auto quad = static_cast<std::uint64_t>(_mm_cvtsi128_si64(half));
  if (bytes >= 8) {
    std::memcpy(at, &quad, 8);
    std::memcpy(at + bytes - 8, &quad, 8);
  } else if (bytes >= 4) {
    const auto word = static_cast<std::uint32_t>(quad);
    std::memcpy(at, &word, 4);
    std::memcpy(at + bytes - 4, &word, 4);
  } else if (bytes >= 2) {
    const auto pair = static_cast<std::uint16_t>(quad);
    std::memcpy(at, &pair, 2);
    std::memcpy(at + bytes - 2, &pair, 2);
  } else if (bytes == 1) {
    *at = static_cast<std::uint8_t>(quad);
  }
}

template <typename Pixel, typename Rect>
__attribute__((target("avx2"))) void FillRectsAvx2(std::uint8_t* pixels, int pitch, const Rect* rects,
                                                   std::size_t count, Pixel pixel) {
  const __m256i pattern = PixelPattern256(pixel);
  for (std::size_t i = 0; i < count; ++i) {
    const Rect& r = rects[i];
    const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * sizeof(Pixel);
    std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(r.top) * pitch +
                        static_cast<std::ptrdiff_t>(r.left) * static_cast<std::ptrdiff_t>(sizeof(Pixel));
    if (bytes >= 4096) {
      // Long runs: the string store, as the run fill takes them.
      for (auto y = r.top; y < r.bottom; ++y, row += pitch)
        FillRunX86(reinterpret_cast<Pixel*>(row), bytes / sizeof(Pixel), pixel);
      continue;
    }
    for (auto y = r.top; y < r.bottom; ++y, row += pitch) StorePattern(row, bytes, pattern);
  }
}
#endif

// The chosen form of the rectangles' fill: the 32-byte stores where the
// processor has them, else the run fill per row.
template <typename Pixel, typename Rect>
void FillRects(std::uint8_t* pixels, int pitch, const Rect* rects, std::size_t count, Pixel pixel) {
#if DRELK_X86_KERNELS
  if (HasAvx2Stores()) {
    FillRectsAvx2(pixels, pitch, rects, count, pixel);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Rect& r = rects[i];
    std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(r.top) * pitch +
                        static_cast<std::ptrdiff_t>(r.left) * static_cast<std::ptrdiff_t>(sizeof(Pixel));
    for (auto y = r.top; y < r.bottom; ++y, row += pitch)
      FillRunX86(reinterpret_cast<Pixel*>(row), static_cast<std::size_t>(r.right - r.left), pixel);
  }
#else
  FillRectsPortable(pixels, pitch, rects, count, pixel);
#endif
}

// The bounds of many rectangles (a Rect with left, top, right and bottom,
// four 32-bit edges in that order) and whether each has a positive width
// and height: what a fill of them checks before it draws. False when any is
// empty or inverted; `bounds` then still holds the edges' extremes.
template <typename Rect>
bool RectsBoundsPortable(const Rect* rects, std::size_t count, Rect& bounds) {
  std::int32_t least[2] = {INT32_MAX, INT32_MAX};
  std::int32_t most[2] = {INT32_MIN, INT32_MIN};
  bool empty = false;
  for (std::size_t i = 0; i < count; ++i) {
    const Rect& r = rects[i];
    empty |= (r.left >= r.right) | (r.top >= r.bottom);
    least[0] = std::min<std::int32_t>(least[0], r.left);
    least[1] = std::min<std::int32_t>(least[1], r.top);
    most[0] = std::max<std::int32_t>(most[0], r.right);
    most[1] = std::max<std::int32_t>(most[1], r.bottom);
  }
  bounds = Rect{least[0], least[1], most[0], most[1]};
  return !empty;
}

#if DRELK_X86_KERNELS
// The same with the edges of two rectangles in one AVX2 register: the least
// and greatest of every edge side by side, and right > left, bottom > top
// compared against the rectangles turned half round.
template <typename Rect>
__attribute__((target("avx2"))) bool RectsBoundsAvx2(const Rect* rects, std::size_t count, Rect& bounds) {
  static_assert(sizeof(Rect) == 16);
  __m256i least = _mm256_set1_epi32(INT32_MAX);
  __m256i most = _mm256_set1_epi32(INT32_MIN);
  __m256i wide = _mm256_set1_epi32(-1);  // lanes 0, 1, 4, 5: every width and height positive so far
  std::size_t i = 0;
  while (i < count) {
    // Two at a time; the last one, when the count is odd, twice over.
    __m256i r;
    if (i + 2 <= count) {
      r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rects + i));
      i += 2;
    } else {
      const __m128i one = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rects + i));
      r = _mm256_set_m128i(one, one);
      i += 1;
    }
    least = _mm256_min_epi32(least, r);
    most = _mm256_max_epi32(most, r);
    wide = _mm256_and_si256(wide, _mm256_cmpgt_epi32(_mm256_shuffle_epi32(r, _MM_SHUFFLE(1, 0, 3, 2)), r));
  }
  const __m128i low = _mm_min_epi32(_mm256_castsi256_si128(least), _mm256_extracti128_si256(least, 1));
  const __m128i high = _mm_max_epi32(_mm256_castsi256_si128(most), _mm256_extracti128_si256(most, 1));
  bounds = Rect{_mm_cvtsi128_si32(low), _mm_extract_epi32(low, 1), _mm_extract_epi32(high, 2),
                _mm_extract_epi32(high, 3)};
  return (_mm256_movemask_ps(_mm256_castsi256_ps(wide)) & 0x33) == 0x33;
}
#endif

template <typename Rect>
bool RectsBounds(const Rect* rects, std::size_t count, Rect& bounds) {
#if DRELK_X86_KERNELS
  if (HasAvx2Stores()) return RectsBoundsAvx2(rects, count, bounds);
  return RectsBoundsPortable(rects, count, bounds);
#else
  return RectsBoundsPortable(rects, count, bounds);
#endif
}

// A rectangle of one value. Rows without padding between them are one run.
template <typename Pixel>
void FillPixels(const PixelSpan& dest, std::uint32_t value) {
  const Pixel pixel = static_cast<Pixel>(value);
  const std::size_t rowBytes = static_cast<std::size_t>(dest.width) * sizeof(Pixel);
  Pixel* first = RowOf<Pixel>(dest, 0);
  if (dest.pitch == static_cast<int>(rowBytes) || dest.height == 1) {
    FillRun(first, static_cast<std::size_t>(dest.width) * static_cast<std::size_t>(dest.height), pixel);
    return;
  }
  if constexpr (sizeof(Pixel) == 2) {
    // Each 16-bit row is a copy of the first, laid once.
    FillRun(first, static_cast<std::size_t>(dest.width), pixel);
    for (int y = 1; y < dest.height; ++y) std::memcpy(RowOf<Pixel>(dest, y), first, rowBytes);
  } else {
    for (int y = 0; y < dest.height; ++y) FillRun(RowOf<Pixel>(dest, y), static_cast<std::size_t>(dest.width), pixel);
  }
}

// Rows may overlap (a copy within one surface): memmove, in the safe order.
inline void CopyPixels(const PixelSpan& dest, const PixelSpan& source, int bytesPerPixel) {
  const std::size_t rowBytes = static_cast<std::size_t>(dest.width) * bytesPerPixel;
  if (dest.pitch == source.pitch && dest.pitch == static_cast<int>(rowBytes) && dest.base != source.base) {
    std::memmove(dest.base, source.base, rowBytes * dest.height);
    return;
  }
  if (dest.base > source.base) {
    for (int y = dest.height - 1; y >= 0; --y)
      std::memmove(RowOf<std::uint8_t>(dest, y), RowOf<std::uint8_t>(source, y), rowBytes);
  } else {
    for (int y = 0; y < dest.height; ++y)
      std::memmove(RowOf<std::uint8_t>(dest, y), RowOf<std::uint8_t>(source, y), rowBytes);
  }
}

// The keyed copy with one key value (keyed_copy.cpp): vector code.
template <typename Pixel>
void KeyedCopySingle(const PixelSpan& dest, const PixelSpan& source, Pixel key);

// Pixels whose value lies within [low, high] are not copied. Source and
// destination must not overlap.
template <typename Pixel>
void KeyedCopyPixels(const PixelSpan& dest, const PixelSpan& source, std::uint32_t low,
                     std::uint32_t high) {
  const Pixel keyLow = static_cast<Pixel>(low);
  const Pixel keyHigh = static_cast<Pixel>(high);
  if (keyLow == keyHigh) {
    KeyedCopySingle<Pixel>(dest, source, keyLow);
    return;
  }
  for (int y = 0; y < dest.height; ++y) {
    Pixel* out = RowOf<Pixel>(dest, y);
    const Pixel* in = RowOf<Pixel>(source, y);
    for (int x = 0; x < dest.width; ++x)
      if (in[x] < keyLow || in[x] > keyHigh) out[x] = in[x];
  }
}

// The source column of each destination column of a nearest-neighbour
// stretch: 16.16 fixed-point steps, sampled at pixel centres. Returns the
// whole factor f when every source column is repeated f times (an exact
// enlargement, columns[x] = x / f), else 0.
inline int StretchColumns(int sourceWidth, int destWidth, std::int32_t* columns) {
  const std::int64_t step = (static_cast<std::int64_t>(sourceWidth) << 16) / destWidth;
  std::int64_t at = step / 2;
  for (int x = 0; x < destWidth; ++x, at += step)
    columns[x] = static_cast<std::int32_t>(std::min<std::int64_t>(at >> 16, sourceWidth - 1));
  if (destWidth % sourceWidth != 0) return 0;
  const int factor = destWidth / sourceWidth;
  for (int x = 0; x < destWidth; ++x)
    if (columns[x] != x / factor) return 0;
  return factor;
}

// Nearest-neighbour stretch of source onto dest; optionally keyed. columns
// holds dest.width source columns and factor their whole repeat count, if
// any (StretchColumns). The source must not overlap the destination (the
// caller copies it first). An opaque row that samples the same source row as
// the one above is a copy of that row.
template <typename Pixel, bool Keyed>
void ScaledCopyPixels(const PixelSpan& dest, const PixelSpan& source, std::uint32_t low,
                      std::uint32_t high, const std::int32_t* columns, int factor) {
  const Pixel keyLow = static_cast<Pixel>(low);
  const Pixel keyHigh = static_cast<Pixel>(high);
  const int width = dest.width;
  const int sourceWidth = source.width;
  const std::int64_t stepY = (static_cast<std::int64_t>(source.height) << 16) / dest.height;
  std::int64_t sy = stepY / 2;
  int previous = -1;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(Pixel);
  for (int y = 0; y < dest.height; ++y, sy += stepY) {
    const int row = static_cast<int>(std::min<std::int64_t>(sy >> 16, source.height - 1));
    Pixel* out = RowOf<Pixel>(dest, y);
    if constexpr (!Keyed) {
      if (row == previous) {
        std::memcpy(out, RowOf<Pixel>(dest, y - 1), rowBytes);
        continue;
      }
    }
    previous = row;
    const Pixel* in = RowOf<Pixel>(source, row);
    if constexpr (!Keyed) {
      if (factor == 2) {
        for (int x = 0; x < sourceWidth; ++x) out[2 * x] = out[2 * x + 1] = in[x];
        continue;
      }
      if (factor > 0) {
        for (int x = 0; x < sourceWidth; ++x, out += factor) std::fill_n(out, factor, in[x]);
        continue;
      }
    }
    if constexpr (!Keyed && std::is_same_v<Pixel, std::uint32_t>) {
      StretchRow32(out, in, columns, width, sourceWidth);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const Pixel p = in[columns[x]];
      if constexpr (Keyed) {
        if (p >= keyLow && p <= keyHigh) continue;
      }
      out[x] = p;
    }
  }
}

// Calls f.template operator()<Pixel>() for the depth's pixel type.
template <typename F>
void DispatchByDepth(int bitsPerPixel, F&& f) {
  switch (bitsPerPixel) {
    case 8: f.template operator()<std::uint8_t>(); break;
    case 16: f.template operator()<std::uint16_t>(); break;
    default: f.template operator()<std::uint32_t>(); break;
  }
}

}  // namespace drelk::platform
