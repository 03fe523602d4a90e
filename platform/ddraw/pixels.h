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

template <typename Pixel>
void FillPixels(const PixelSpan& dest, std::uint32_t value) {
  const Pixel pixel = static_cast<Pixel>(value);
  const std::size_t rowBytes = static_cast<std::size_t>(dest.width) * sizeof(Pixel);
  if constexpr (sizeof(Pixel) == 1) {
    for (int y = 0; y < dest.height; ++y) std::memset(RowOf<Pixel>(dest, y), pixel, rowBytes);
  } else {
    // A whole-surface fill of padded-free rows is one long run.
    if (dest.pitch == static_cast<int>(rowBytes)) {
      std::fill_n(RowOf<Pixel>(dest, 0), static_cast<std::size_t>(dest.width) * dest.height, pixel);
      return;
    }
    for (int y = 0; y < dest.height; ++y) std::fill_n(RowOf<Pixel>(dest, y), dest.width, pixel);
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

// Pixels whose value lies within [low, high] are not copied.
template <typename Pixel>
void KeyedCopyPixels(const PixelSpan& dest, const PixelSpan& source, std::uint32_t low,
                     std::uint32_t high) {
  const Pixel keyLow = static_cast<Pixel>(low);
  const Pixel keyHigh = static_cast<Pixel>(high);
  const bool single = keyLow == keyHigh;
  for (int y = 0; y < dest.height; ++y) {
    Pixel* out = RowOf<Pixel>(dest, y);
    const Pixel* in = RowOf<Pixel>(source, y);
    if (single) {
      for (int x = 0; x < dest.width; ++x)
        if (in[x] != keyLow) out[x] = in[x];
    } else {
      for (int x = 0; x < dest.width; ++x)
        if (in[x] < keyLow || in[x] > keyHigh) out[x] = in[x];
    }
  }
}

// Nearest-neighbour stretch of source onto dest; optionally keyed. The
// source must not overlap the destination (the caller copies it first).
template <typename Pixel, bool Keyed>
void ScaledCopyPixels(const PixelSpan& dest, const PixelSpan& source, std::uint32_t low,
                      std::uint32_t high) {
  const Pixel keyLow = static_cast<Pixel>(low);
  const Pixel keyHigh = static_cast<Pixel>(high);
  // 16.16 fixed-point steps, sampled at pixel centres.
  const std::int64_t stepX = (static_cast<std::int64_t>(source.width) << 16) / dest.width;
  const std::int64_t stepY = (static_cast<std::int64_t>(source.height) << 16) / dest.height;
  std::int64_t sy = stepY / 2;
  for (int y = 0; y < dest.height; ++y, sy += stepY) {
    const Pixel* in = RowOf<Pixel>(source, static_cast<int>(std::min<std::int64_t>(sy >> 16, source.height - 1)));
    Pixel* out = RowOf<Pixel>(dest, y);
    std::int64_t sx = stepX / 2;
    for (int x = 0; x < dest.width; ++x, sx += stepX) {
      const Pixel p = in[std::min<std::int64_t>(sx >> 16, source.width - 1)];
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
