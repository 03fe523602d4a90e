// The keyed copy with one key value, the sprite blit's inner loop: vector
// compares of 16 or 32 bytes at a time, each chunk stored whole when no
// pixel of it is the key, skipped when all are, blended otherwise. So solid
// runs copy at memory speed and scattered keys cost one blend a chunk.
//
// Layer: platform, portable core (internal). x86-64 has SSE2 always; AVX2 is
// taken where the processor reports it, chosen once. Other processors run
// the plain loop, which compilers vectorise where they can.
#include <cstdint>
#include <cstring>

#include "platform/ddraw/pixels.h"

#include "platform/kernels.h"
#if DRELK_X86_KERNELS
#include <immintrin.h>
#endif

namespace drelk::platform {

namespace {

template <typename Pixel>
void PlainRow(Pixel* out, const Pixel* in, int from, int n, Pixel key) {
  for (int x = from; x < n; ++x)
    if (in[x] != key) out[x] = in[x];
}

#if !DRELK_X86_KERNELS
template <typename Pixel>
void PlainRows(const PixelSpan& dest, const PixelSpan& source, Pixel key) {
  for (int y = 0; y < dest.height; ++y) PlainRow(RowOf<Pixel>(dest, y), RowOf<Pixel>(source, y), 0, dest.width, key);
}
#else

template <typename Pixel>
__m128i Splat128(Pixel key) {
  if constexpr (sizeof(Pixel) == 1) return _mm_set1_epi8(static_cast<char>(key));
  if constexpr (sizeof(Pixel) == 2) return _mm_set1_epi16(static_cast<short>(key));
  if constexpr (sizeof(Pixel) == 4) return _mm_set1_epi32(static_cast<int>(key));
}

template <typename Pixel>
__m128i Equal128(__m128i a, __m128i b) {
  if constexpr (sizeof(Pixel) == 1) return _mm_cmpeq_epi8(a, b);
  if constexpr (sizeof(Pixel) == 2) return _mm_cmpeq_epi16(a, b);
  if constexpr (sizeof(Pixel) == 4) return _mm_cmpeq_epi32(a, b);
}

template <typename Pixel>
void Sse2Rows(const PixelSpan& dest, const PixelSpan& source, Pixel key) {
  constexpr int kLanes = 16 / sizeof(Pixel);
  const __m128i k = Splat128<Pixel>(key);
  // Locals: the stores through out could otherwise alias the spans' fields.
  const int width = dest.width;
  const int height = dest.height;
  for (int y = 0; y < height; ++y) {
    Pixel* out = RowOf<Pixel>(dest, y);
    const Pixel* in = RowOf<Pixel>(source, y);
    int x = 0;
    for (; x + kLanes <= width; x += kLanes) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      const __m128i m = Equal128<Pixel>(s, k);
      const int bits = _mm_movemask_epi8(m);
      if (bits == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), s);
      } else if (bits != 0xFFFF) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_and_si128(m, d), _mm_andnot_si128(m, s)));
      }
    }
    PlainRow(out, in, x, width, key);
  }
}

template <typename Pixel>
__attribute__((target("avx2"))) __m256i Splat256(Pixel key) {
  if constexpr (sizeof(Pixel) == 1) return _mm256_set1_epi8(static_cast<char>(key));
  if constexpr (sizeof(Pixel) == 2) return _mm256_set1_epi16(static_cast<short>(key));
  if constexpr (sizeof(Pixel) == 4) return _mm256_set1_epi32(static_cast<int>(key));
}

template <typename Pixel>
__attribute__((target("avx2"))) __m256i Equal256(__m256i a, __m256i b) {
  if constexpr (sizeof(Pixel) == 1) return _mm256_cmpeq_epi8(a, b);
  if constexpr (sizeof(Pixel) == 2) return _mm256_cmpeq_epi16(a, b);
  if constexpr (sizeof(Pixel) == 4) return _mm256_cmpeq_epi32(a, b);
}

// One chunk by its key mask: stored, skipped or blended.
template <typename Pixel>
__attribute__((target("avx2"))) inline void Avx2Chunk(Pixel* out, __m256i s, __m256i m) {
  const unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(m));
  if (bits == 0) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), s);
  } else if (bits != 0xFFFFFFFFu) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(s, d, m));
  }
}

template <typename Pixel>
__attribute__((target("avx2"))) void Avx2Rows(const PixelSpan& dest, const PixelSpan& source, Pixel key) {
  constexpr int kLanes = 32 / sizeof(Pixel);
  const __m256i k = Splat256<Pixel>(key);
  // Locals: the stores through out could otherwise alias the spans' fields.
  const int width = dest.width;
  const int height = dest.height;
  for (int y = 0; y < height; ++y) {
    Pixel* out = RowOf<Pixel>(dest, y);
    const Pixel* in = RowOf<Pixel>(source, y);
    int x = 0;
    // Two chunks a turn: a run of colour costs one test for both.
    for (; x + 2 * kLanes <= width; x += 2 * kLanes) {
      const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
      const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x + kLanes));
      const __m256i m0 = Equal256<Pixel>(s0, k);
      const __m256i m1 = Equal256<Pixel>(s1, k);
      if (_mm256_testz_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m0, m1))) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), s0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + kLanes), s1);
        continue;
      }
      Avx2Chunk(out + x, s0, m0);
      Avx2Chunk(out + x + kLanes, s1, m1);
    }
    for (; x + kLanes <= width; x += kLanes) {
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
      Avx2Chunk(out + x, s, Equal256<Pixel>(s, k));
    }
    PlainRow(out, in, x, width, key);
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

}  // namespace

// Source and destination must not overlap (a copy within one surface goes
// through a copy of its source first).
template <typename Pixel>
void KeyedCopySingle(const PixelSpan& dest, const PixelSpan& source, Pixel key) {
#if DRELK_X86_KERNELS
  if (HasAvx2())
    Avx2Rows<Pixel>(dest, source, key);
  else
    Sse2Rows<Pixel>(dest, source, key);
#else
  PlainRows<Pixel>(dest, source, key);
#endif
}

template void KeyedCopySingle<std::uint8_t>(const PixelSpan&, const PixelSpan&, std::uint8_t);
template void KeyedCopySingle<std::uint16_t>(const PixelSpan&, const PixelSpan&, std::uint16_t);
template void KeyedCopySingle<std::uint32_t>(const PixelSpan&, const PixelSpan&, std::uint32_t);

}  // namespace drelk::platform
