// The writers of glyph row masks (font_internal.h): one row of a glyph at a
// time, each group of lanes loaded, blended with the text pixel under the
// row's bits and stored back, so a row costs the same few instructions
// whatever its runs are and no branch depends on the ink.
//
// Layer: platform, portable core. x86-64 has SSE2 always; AVX-512 masked
// stores, else AVX2, are taken where the processor reports them, chosen once. Other processors (the
// WebAssembly build) store pixel by pixel at the set bits.
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/gdi/font_internal.h"
#include "platform/kernels.h"
#if DRELK_X86_KERNELS
#include <immintrin.h>
#endif

namespace drelk::platform {
namespace {

std::uint8_t* RowAt(const MaskedGlyph& g, int r, int pitch) {
  return g.at + static_cast<std::ptrdiff_t>(r) * pitch;
}

// Calls store(at, bits) for every group of `Lanes` pixels (GroupBytes
// bytes) of every row of the glyphs, bits holding the group's mask bits in
// its low ones. Inlined into each writer, whose processor form the store
// carries.
template <int GroupBytes, int Lanes, typename Store>
[[gnu::always_inline]] inline void EachGroup(const MaskedGlyph* glyphs, int count, const std::uint32_t* masks,
                                             int pitch, Store store) {
  for (const MaskedGlyph* g = glyphs; g != glyphs + count; ++g) {
    const std::uint32_t* rowMasks = masks + g->firstMask;
    // One group a row is the common case (a 12 pixel cell's glyphs at 32
    // bits, every glyph at 8): no loop over groups there.
    if (g->width <= Lanes) {
      for (int r = 0; r < g->rows; ++r) store(RowAt(*g, r, pitch), rowMasks[r]);
      continue;
    }
    const int groups = (g->width + Lanes - 1) / Lanes;
    for (int r = 0; r < g->rows; ++r) {
      std::uint8_t* row = RowAt(*g, r, pitch);
      // k * Lanes < kMaskBits: the groups cover at most the mask's width.
      for (int k = 0; k < groups; ++k) store(row + k * GroupBytes, rowMasks[r] >> (k * Lanes));
    }
  }
}

template <int Bpp>
void WritePortable(const MaskedGlyph* glyphs, int count, const std::uint32_t* masks, int pitch,
                   std::uint32_t pixel) {
  using Word = std::conditional_t<Bpp == 1, std::uint8_t, std::conditional_t<Bpp == 2, std::uint16_t, std::uint32_t>>;
  const Word value = static_cast<Word>(pixel);
  // One group: the whole row, stored pixel by pixel at its set bits.
  EachGroup<kMaskBits * Bpp, kMaskBits>(glyphs, count, masks, pitch, [&](std::uint8_t* row, std::uint32_t bits) {
    for (; bits != 0; bits &= bits - 1) std::memcpy(row + std::countr_zero(bits) * Bpp, &value, Bpp);
  });
}

#if DRELK_X86_KERNELS

// SSE2: 16 bytes a group. Each lane holds its own bit of the group's mask
// bits; a lane is selected where that bit is set.
template <int Bpp>
__m128i LaneBits128() {
  if constexpr (Bpp == 1) return _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  if constexpr (Bpp == 2) return _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
  if constexpr (Bpp == 4) return _mm_setr_epi32(1, 2, 4, 8);
}

// The group's bits (the low 16 / 8 / 4) spread so that every lane sees its own.
template <int Bpp>
__m128i Spread128(std::uint32_t bits) {
  if constexpr (Bpp == 1) {
    const std::uint64_t low = (bits & 0xFFu) * 0x0101010101010101ull;
    const std::uint64_t high = ((bits >> 8) & 0xFFu) * 0x0101010101010101ull;
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
  }
  if constexpr (Bpp == 2) return _mm_set1_epi16(static_cast<short>(bits));
  if constexpr (Bpp == 4) return _mm_set1_epi32(static_cast<int>(bits));
}

template <int Bpp>
__m128i Select128(std::uint32_t bits, __m128i laneBits) {
  const __m128i mine = _mm_and_si128(Spread128<Bpp>(bits), laneBits);
  if constexpr (Bpp == 1) return _mm_cmpeq_epi8(mine, laneBits);
  if constexpr (Bpp == 2) return _mm_cmpeq_epi16(mine, laneBits);
  if constexpr (Bpp == 4) return _mm_cmpeq_epi32(mine, laneBits);
}

template <int Bpp>
__m128i Splat128(std::uint32_t pixel) {
  if constexpr (Bpp == 1) return _mm_set1_epi8(static_cast<char>(pixel));
  if constexpr (Bpp == 2) return _mm_set1_epi16(static_cast<short>(pixel));
  if constexpr (Bpp == 4) return _mm_set1_epi32(static_cast<int>(pixel));
}

template <int Bpp>
void WriteSse2(const MaskedGlyph* glyphs, int count, const std::uint32_t* masks, int pitch, std::uint32_t pixel) {
  const __m128i colour = Splat128<Bpp>(pixel);
  const __m128i laneBits = LaneBits128<Bpp>();
  EachGroup<16, 16 / Bpp>(glyphs, count, masks, pitch, [&](std::uint8_t* at, std::uint32_t bits) {
    auto* group = reinterpret_cast<__m128i*>(at);
    const __m128i select = Select128<Bpp>(bits, laneBits);
    const __m128i old = _mm_loadu_si128(group);
    _mm_storeu_si128(group, _mm_or_si128(_mm_and_si128(select, colour), _mm_andnot_si128(select, old)));
  });
}

// AVX2: 32 bytes a group, the same selection in 256 bits.
template <int Bpp>
__attribute__((target("avx2"))) __m256i Select256(std::uint32_t bits) {
  if constexpr (Bpp == 1) {
    // Byte j of the four mask bytes into lanes 8 j .. 8 j + 7.
    const __m256i place = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                           3, 3, 3, 3, 3, 3, 3);
    const __m256i laneBits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8,
                                              16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), place);
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, laneBits), laneBits);
  }
  if constexpr (Bpp == 2) {
    const __m256i laneBits = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384,
                                               -32768);
    return _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(static_cast<short>(bits)), laneBits), laneBits);
  }
  if constexpr (Bpp == 4) {
    const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), laneBits), laneBits);
  }
}

template <int Bpp>
__attribute__((target("avx2"))) __m256i Splat256(std::uint32_t pixel) {
  if constexpr (Bpp == 1) return _mm256_set1_epi8(static_cast<char>(pixel));
  if constexpr (Bpp == 2) return _mm256_set1_epi16(static_cast<short>(pixel));
  if constexpr (Bpp == 4) return _mm256_set1_epi32(static_cast<int>(pixel));
}

template <int Bpp>
__attribute__((target("avx2"))) void WriteAvx2(const MaskedGlyph* glyphs, int count, const std::uint32_t* masks,
                                               int pitch, std::uint32_t pixel) {
  const __m256i colour = Splat256<Bpp>(pixel);
  EachGroup<32, 32 / Bpp>(glyphs, count, masks, pitch,
                          [&](std::uint8_t* at, std::uint32_t bits) __attribute__((target("avx2"))) {
                            auto* group = reinterpret_cast<__m256i*>(at);
                            _mm256_storeu_si256(group, _mm256_blendv_epi8(_mm256_loadu_si256(group), colour,
                                                                          Select256<Bpp>(bits)));
                          });
}

// AVX-512 (VL and BW, on 256 bits): the row's bits are the store's own lane
// mask, so nothing is loaded, and no load waits on the store of the glyph
// before it where two glyphs share a group of lanes.
template <int Bpp>
__attribute__((target("avx2,avx512f,avx512vl,avx512bw"))) void WriteAvx512(const MaskedGlyph* glyphs, int count,
                                                                            const std::uint32_t* masks, int pitch,
                                                                            std::uint32_t pixel) {
  const __m256i colour = Splat256<Bpp>(pixel);
  EachGroup<32, 32 / Bpp>(glyphs, count, masks, pitch,
                          [&](std::uint8_t* at, std::uint32_t bits) __attribute__((target("avx2,avx512f,avx512vl,avx512bw"))) {
                            if constexpr (Bpp == 4) _mm256_mask_storeu_epi32(at, static_cast<__mmask8>(bits), colour);
                            if constexpr (Bpp == 2) _mm256_mask_storeu_epi16(at, static_cast<__mmask16>(bits), colour);
                            if constexpr (Bpp == 1) _mm256_mask_storeu_epi8(at, static_cast<__mmask32>(bits), colour);
                          });
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("avx512bw");
  return has;
}

#endif

template <int Bpp>
MaskWriter WriterOf(MaskForm form) {
#if DRELK_X86_KERNELS
  if (form == MaskForm::kChosen)
    form = HasAvx512() ? MaskForm::kAvx512 : HasAvx2() ? MaskForm::kAvx2 : MaskForm::kSse2;
  if (form == MaskForm::kAvx512 && HasAvx512()) return {WriteAvx512<Bpp>, 32 / Bpp};
  if (form == MaskForm::kAvx2 && HasAvx2()) return {WriteAvx2<Bpp>, 32 / Bpp};
  if (form == MaskForm::kSse2) return {WriteSse2<Bpp>, 16 / Bpp};
#else
  (void)form;
#endif
  return {WritePortable<Bpp>, 1};
}

}  // namespace

bool HasMaskForm(MaskForm form) {
  switch (form) {
    case MaskForm::kChosen:
    case MaskForm::kPortable: return true;
#if DRELK_X86_KERNELS
    case MaskForm::kSse2: return true;
    case MaskForm::kAvx2: return HasAvx2();
    case MaskForm::kAvx512: return HasAvx512();
#else
    default: return false;
#endif
  }
  return false;
}

MaskWriter MaskWriterFor(MaskForm form, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1: return WriterOf<1>(form);
    case 2: return WriterOf<2>(form);
    default: return WriterOf<4>(form);
  }
}

}  // namespace drelk::platform
