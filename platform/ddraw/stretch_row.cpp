// One row of a nearest-pixel stretch of 32-bit pixels (stretch_row.h).
//
// Layer: platform, portable core (internal). x86-64 takes the AVX2 form
// where the processor reports it, chosen once; other processors and the
// portable build run the plain loop.
#include "platform/ddraw/stretch_row.h"

#include "platform/kernels.h"
#if DRELK_X86_KERNELS
#include <immintrin.h>
#endif

namespace drelk::platform {

void StretchRow32Portable(std::uint32_t* out, const std::uint32_t* in, const std::int32_t* columns, int width) {
  for (int x = 0; x < width; ++x) out[x] = in[columns[x]];
}

#if DRELK_X86_KERNELS
namespace {

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Eight outputs at a time: their columns, less the first, pick lanes of the
// eight source pixels from the first column on. A chunk whose columns spread
// over more than eight pixels (a reduction) or go below the first, or whose
// eight source pixels would run past the row's end, goes pixel by pixel.
__attribute__((target("avx2"))) void StretchRow32Avx2(std::uint32_t* out, const std::uint32_t* in,
                                                      const std::int32_t* columns, int width, int sourceWidth) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const int base = columns[x];
    const __m256i lanes = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x)),
                                           _mm256_set1_epi32(base));
    // Every lane in 0..7 (a lane below the first column has its high bits set).
    if (_mm256_testz_si256(lanes, _mm256_set1_epi32(~7)) && base + 8 <= sourceWidth) {
      const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + base));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permutevar8x32_epi32(pixels, lanes));
    } else {
      for (int i = x; i < x + 8; ++i) out[i] = in[columns[i]];
    }
  }
  for (; x < width; ++x) out[x] = in[columns[x]];
}

}  // namespace
#endif

void StretchRow32(std::uint32_t* out, const std::uint32_t* in, const std::int32_t* columns, int width,
                  int sourceWidth) {
#if DRELK_X86_KERNELS
  if (HasAvx2()) {
    StretchRow32Avx2(out, in, columns, width, sourceWidth);
    return;
  }
#endif
  (void)sourceWidth;
  StretchRow32Portable(out, in, columns, width);
}

}  // namespace drelk::platform
