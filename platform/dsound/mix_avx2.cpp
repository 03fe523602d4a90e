// AVX2 kernels of the mixer; see mix_kernels.h.
//
// Layer: platform, portable core. Eight output frames a step: their source
// positions as 32-bit lanes relative to the group's first frame (11 integer
// and 21 fraction bits: a group spans at most 8 x 4.6 frames), one gather of
// 32 bits a lane fetching a mono frame and its successor together (a stereo
// frame a gather for stereo), the interpolation as one fused multiply-add,
// the gains, and the frames interleaved into the sum.
#include <immintrin.h>

#include "platform/dsound/mix_kernels.h"

namespace drelk::platform {

namespace {

constexpr int kFractionBits = 21;
constexpr float kFractionScale = 1.0f / static_cast<float>(1 << kFractionBits);

struct Lanes {
  __m256i index;    // frames from the group's first
  __m256 fraction;  // [0, 1)
};

__attribute__((target("avx2,fma"))) inline Lanes GroupLanes(std::uint64_t position, std::uint32_t step21) {
  const auto start = static_cast<std::int32_t>((position >> (32 - kFractionBits)) & ((1u << kFractionBits) - 1));
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i rel = _mm256_add_epi32(_mm256_set1_epi32(start),
                                       _mm256_mullo_epi32(k, _mm256_set1_epi32(static_cast<std::int32_t>(step21))));
  Lanes l;
  l.index = _mm256_srli_epi32(rel, kFractionBits);
  l.fraction = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(rel, _mm256_set1_epi32((1 << kFractionBits) - 1))),
                             _mm256_set1_ps(kFractionScale));
  return l;
}

// The low and the high 16 bits of each lane as floats.
__attribute__((target("avx2,fma"))) inline __m256 Low16(__m256i x) {
  return _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16));
}
__attribute__((target("avx2,fma"))) inline __m256 High16(__m256i x) {
  return _mm256_cvtepi32_ps(_mm256_srai_epi32(x, 16));
}

// Adds eight left and eight right values to eight interleaved frames.
__attribute__((target("avx2,fma"))) inline void AddFrames(float* sum, __m256 left, __m256 right) {
  const __m256 lo = _mm256_unpacklo_ps(left, right);  // frames 0 1 | 4 5
  const __m256 hi = _mm256_unpackhi_ps(left, right);  // frames 2 3 | 6 7
  const __m256 first = _mm256_permute2f128_ps(lo, hi, 0x20);
  const __m256 second = _mm256_permute2f128_ps(lo, hi, 0x31);
  _mm256_storeu_ps(sum, _mm256_add_ps(_mm256_loadu_ps(sum), first));
  _mm256_storeu_ps(sum + 8, _mm256_add_ps(_mm256_loadu_ps(sum + 8), second));
}

}  // namespace

__attribute__((target("avx2,fma"))) std::uint64_t MixRunMonoAvx2(const std::int16_t* data, std::uint64_t position,
                                                                  std::uint64_t step, MixGains g, float* sum,
                                                                  int count) {
  const auto step21 = static_cast<std::uint32_t>(step >> (32 - kFractionBits));
  const __m256 gl = _mm256_set1_ps(g.left);
  const __m256 gr = _mm256_set1_ps(g.right);
  for (int i = 0; i < count; i += 8) {
    const Lanes l = GroupLanes(position, step21);
    const std::int16_t* base = data + (position >> 32);
    // Each lane: this frame in the low half, the next in the high half.
    const __m256i pair = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), l.index, 2);
    const __m256 a = Low16(pair);
    const __m256 s = _mm256_fmadd_ps(_mm256_sub_ps(High16(pair), a), l.fraction, a);
    AddFrames(sum + 2 * i, _mm256_mul_ps(s, gl), _mm256_mul_ps(s, gr));
    position += 8 * step;
  }
  return position;
}

__attribute__((target("avx2,fma"))) std::uint64_t MixRunStereoAvx2(const std::int16_t* data, std::uint64_t position,
                                                                    std::uint64_t step, MixGains g, float* sum,
                                                                    int count) {
  const auto step21 = static_cast<std::uint32_t>(step >> (32 - kFractionBits));
  const __m256 gl = _mm256_set1_ps(g.left);
  const __m256 gr = _mm256_set1_ps(g.right);
  for (int i = 0; i < count; i += 8) {
    const Lanes l = GroupLanes(position, step21);
    const int* base = reinterpret_cast<const int*>(data + 2 * (position >> 32));
    const __m256i now = _mm256_i32gather_epi32(base, l.index, 4);
    const __m256i next = _mm256_i32gather_epi32(base + 1, l.index, 4);
    const __m256 al = Low16(now);
    const __m256 ar = High16(now);
    const __m256 left = _mm256_fmadd_ps(_mm256_sub_ps(Low16(next), al), l.fraction, al);
    const __m256 right = _mm256_fmadd_ps(_mm256_sub_ps(High16(next), ar), l.fraction, ar);
    AddFrames(sum + 2 * i, _mm256_mul_ps(left, gl), _mm256_mul_ps(right, gr));
    position += 8 * step;
  }
  return position;
}

bool ProcessorHasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

}  // namespace drelk::platform
