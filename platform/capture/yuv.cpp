// x8r8g8b8 to 4:2:0 YUV; see yuv.h. A pair of rows at a time: both rows'
// luma and their shared chroma row, so each pixel is read once.
//
// Layer: platform (capture), internal. The AVX2 kernel takes 16 pixels of
// each row a turn: the bytes widened to 16 bits, each pixel's weighted sum
// by one multiply-add and a horizontal add, the chroma sums from the two
// rows added first. It rounds as the portable loop does, so both give the
// same bytes; the columns after the last whole 16 and an odd last row go
// through the portable loop.
#include "platform/capture/yuv.h"

#include <algorithm>
#include <cstring>

#include "platform/kernels.h"
#if DRELK_X86_KERNELS
#include <immintrin.h>
#endif

namespace drelk::platform {

namespace {

// The sums keep 8 (luma) and 10 (chroma of four pixels) bits of fraction;
// the offsets (16, 128) are folded into the rounding term, and every sum is
// non-negative with them, so a shift rounds the same in both forms.
constexpr int kLumaRound = 128 + (16 << 8);
constexpr int kChromaRound = 512 + (128 << 10);

inline std::uint8_t Luma(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((66 * p[2] + 129 * p[1] + 25 * p[0] + kLumaRound) >> 8);
}

// Rows r0 and r1 (the same row for an odd last one) from column `from` (even)
// on; y1 null when there is no second row.
void PortablePair(const std::uint8_t* r0, const std::uint8_t* r1, int from, int width, std::uint8_t* y0,
                  std::uint8_t* y1, std::uint8_t* u, std::uint8_t* v) {
  for (int x = from; x < width; x += 2) {
    const int x1 = std::min(x + 1, width - 1);
    const std::uint8_t* a = r0 + 4 * x;
    const std::uint8_t* b = r0 + 4 * x1;
    const std::uint8_t* c = r1 + 4 * x;
    const std::uint8_t* d = r1 + 4 * x1;
    y0[x] = Luma(a);
    if (x1 != x) y0[x1] = Luma(b);
    if (y1) {
      y1[x] = Luma(c);
      if (x1 != x) y1[x1] = Luma(d);
    }
    const int sb = a[0] + b[0] + c[0] + d[0];
    const int sg = a[1] + b[1] + c[1] + d[1];
    const int sr = a[2] + b[2] + c[2] + d[2];
    u[x / 2] = static_cast<std::uint8_t>((112 * sb - 74 * sg - 38 * sr + kChromaRound) >> 10);
    v[x / 2] = static_cast<std::uint8_t>((112 * sr - 94 * sg - 18 * sb + kChromaRound) >> 10);
  }
}

#if DRELK_X86_KERNELS

// Per pixel's 16-bit lanes b, g, r, x.
__attribute__((target("avx2"))) inline __m256i Weights(short b, short g, short r) {
  return _mm256_setr_epi16(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0);
}

// The weighted sums of 8 pixels (widened halves lo, hi), in pixel order.
__attribute__((target("avx2"))) inline __m256i Sums(__m256i lo, __m256i hi, __m256i weights) {
  return _mm256_hadd_epi32(_mm256_madd_epi16(lo, weights), _mm256_madd_epi16(hi, weights));
}

// 16 luma bytes from two groups of 8 sums.
__attribute__((target("avx2"))) inline void StoreLuma(std::uint8_t* out, __m256i a, __m256i b) {
  const __m256i round = _mm256_set1_epi32(kLumaRound);
  a = _mm256_srli_epi32(_mm256_add_epi32(a, round), 8);
  b = _mm256_srli_epi32(_mm256_add_epi32(b, round), 8);
  const __m256i words = _mm256_packus_epi32(a, b);  // lanes: a0-3 b0-3 | a4-7 b4-7
  const __m256i bytes = _mm256_packus_epi16(words, words);
  const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(ordered));
}

__attribute__((target("avx2"))) void Avx2Pair(const std::uint8_t* r0, const std::uint8_t* r1, int width,
                                              std::uint8_t* y0, std::uint8_t* y1, std::uint8_t* u,
                                              std::uint8_t* v, int* done) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wy = Weights(25, 129, 66);
  const __m256i wu = Weights(112, -74, -38);
  const __m256i wv = Weights(-18, -94, 112);
  const __m256i chromaRound = _mm256_set1_epi32(kChromaRound);
  // The pairs' sums come out as samples 0 1 4 5 | 2 3 6 7.
  const __m256i pairOrder = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    __m256i lo[2][2], hi[2][2];  // [row][half of 8 pixels]
    const std::uint8_t* rows[2] = {r0, r1};
    for (int r = 0; r < 2; ++r)
      for (int h = 0; h < 2; ++h) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + 4 * (x + 8 * h)));
        lo[r][h] = _mm256_unpacklo_epi8(p, zero);
        hi[r][h] = _mm256_unpackhi_epi8(p, zero);
      }
    StoreLuma(y0 + x, Sums(lo[0][0], hi[0][0], wy), Sums(lo[0][1], hi[0][1], wy));
    StoreLuma(y1 + x, Sums(lo[1][0], hi[1][0], wy), Sums(lo[1][1], hi[1][1], wy));
    __m256i chroma[2];
    const __m256i weights[2] = {wu, wv};
    for (int c = 0; c < 2; ++c) {
      __m256i columns[2];
      for (int h = 0; h < 2; ++h)
        columns[h] = Sums(_mm256_add_epi16(lo[0][h], lo[1][h]), _mm256_add_epi16(hi[0][h], hi[1][h]), weights[c]);
      const __m256i pairs = _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(columns[0], columns[1]), pairOrder);
      chroma[c] = _mm256_srli_epi32(_mm256_add_epi32(pairs, chromaRound), 10);
    }
    const __m256i words = _mm256_packus_epi32(chroma[0], chroma[1]);  // u0-3 v0-3 | u4-7 v4-7
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m128i uv =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x / 2), uv);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x / 2), _mm_srli_si128(uv, 8));
  }
  *done = x;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

template <bool kKernel>
void Convert(const std::uint8_t* pixels, int pitch, int width, int height, const Yuv420Planes& out) {
  for (int y = 0; y < height; y += 2) {
    const bool two = y + 1 < height;
    const std::uint8_t* r0 = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    const std::uint8_t* r1 = two ? r0 + pitch : r0;
    std::uint8_t* y0 = out.y + static_cast<std::ptrdiff_t>(y) * out.yPitch;
    std::uint8_t* y1 = two ? y0 + out.yPitch : nullptr;
    std::uint8_t* u = out.u + static_cast<std::ptrdiff_t>(y / 2) * out.uPitch;
    std::uint8_t* v = out.v + static_cast<std::ptrdiff_t>(y / 2) * out.vPitch;
    int from = 0;
#if DRELK_X86_KERNELS
    if (kKernel && two) Avx2Pair(r0, r1, width, y0, y1, u, v, &from);
#endif
    PortablePair(r0, r1, from, width, y0, y1, u, v);
  }
}

}  // namespace

void ConvertXrgbToYuv420(const std::uint8_t* pixels, int pitch, int width, int height, const Yuv420Planes& out) {
#if DRELK_X86_KERNELS
  if (HasAvx2()) {
    Convert<true>(pixels, pitch, width, height, out);
    return;
  }
#endif
  Convert<false>(pixels, pitch, width, height, out);
}

namespace {

// One source row as x8r8g8b8, each pixel kScale times (a constant, so
// that the copies unroll).
template <int kScale>
void WidenRowBy(const std::uint8_t* row, int width, int bitsPerPixel, std::uint32_t* out) {
  if (bitsPerPixel == 16) {
    for (int x = 0; x < width; ++x) {
      const unsigned p = static_cast<unsigned>(row[2 * x]) | static_cast<unsigned>(row[2 * x + 1]) << 8;
      const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      const std::uint32_t pixel = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
      for (int i = 0; i < kScale; ++i) out[kScale * x + i] = pixel;
    }
    return;
  }
  for (int x = 0; x < width; ++x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, 4);
    for (int i = 0; i < kScale; ++i) out[kScale * x + i] = pixel;
  }
}

void WidenRow(const std::uint8_t* row, int width, int bitsPerPixel, int scale, std::uint32_t* out) {
  switch (scale) {
    case 1: return WidenRowBy<1>(row, width, bitsPerPixel, out);
    case 2: return WidenRowBy<2>(row, width, bitsPerPixel, out);
    case 3: return WidenRowBy<3>(row, width, bitsPerPixel, out);
    case 4: return WidenRowBy<4>(row, width, bitsPerPixel, out);
    case 5: return WidenRowBy<5>(row, width, bitsPerPixel, out);
    case 6: return WidenRowBy<6>(row, width, bitsPerPixel, out);
    case 7: return WidenRowBy<7>(row, width, bitsPerPixel, out);
    default: return WidenRowBy<8>(row, width, bitsPerPixel, out);
  }
}

}  // namespace

void ConvertToYuv420Scaled(const std::uint8_t* pixels, int pitch, int width, int height, int bitsPerPixel, int scale,
                           const Yuv420Planes& out, std::vector<std::uint8_t>* scratch) {
  if (bitsPerPixel == 32 && scale == 1) {
    ConvertXrgbToYuv420(pixels, pitch, width, height, out);
    return;
  }
  const int wide = width * scale;
  const int high = height * scale;
  const std::size_t rowBytes = static_cast<std::size_t>(wide) * 4;
  if (scratch->size() < 2 * rowBytes) scratch->resize(2 * rowBytes);
  std::uint8_t* rows = scratch->data();
  int have[2] = {-1, -1};  // the source row each scratch row holds
  for (int y = 0; y < high; y += 2) {
    const int count = y + 1 < high ? 2 : 1;
    const int source[2] = {y / scale, (y + count - 1) / scale};
    for (int r = 0; r < 2; ++r)
      if (have[r] != source[r] && (r == 0 || source[1] != source[0])) {
        WidenRow(pixels + static_cast<std::ptrdiff_t>(source[r]) * pitch, width, bitsPerPixel, scale,
                 reinterpret_cast<std::uint32_t*>(rows + r * rowBytes));
        have[r] = source[r];
      }
    // Both output rows from one source row: the same row twice (pitch 0).
    const int rowPitch = source[1] != source[0] ? static_cast<int>(rowBytes) : 0;
    const Yuv420Planes at{out.y + static_cast<std::ptrdiff_t>(y) * out.yPitch, out.yPitch,
                          out.u + static_cast<std::ptrdiff_t>(y / 2) * out.uPitch, out.uPitch,
                          out.v + static_cast<std::ptrdiff_t>(y / 2) * out.vPitch, out.vPitch};
    ConvertXrgbToYuv420(rows, rowPitch, wide, count, at);
  }
}

void ConvertXrgbToYuv420Portable(const std::uint8_t* pixels, int pitch, int width, int height,
                                 const Yuv420Planes& out) {
  Convert<false>(pixels, pitch, width, height, out);
}

}  // namespace drelk::platform
