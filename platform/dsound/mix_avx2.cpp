// AVX2 kernels of the mixer; see mix_kernels.h.
//
// Layer: platform, portable core. Eight output frames a step: their source
// positions as 32-bit lanes relative to the group's first frame (11 integer
// and 21 fraction bits: a group spans at most 8 x 4.6 frames); the frame at
// each position with its successor, as one 32-bit lane (from two loads and
// permutes when the step is at most two frames, else one gather, and for
// stereo a lane a frame, regrouped into pairs of one channel); the
// interpolation as one multiply-add of 16-bit pairs by their weights; the
// gain and the sum as one fused multiply-add into each channel's sums.
#include "platform/dsound/mix_kernels.h"
#include "platform/kernels.h"

#if DRELK_X86_KERNELS
#include <immintrin.h>

namespace drelk::platform {

namespace {

constexpr int kFractionBits = 21;
constexpr int kWeightBits = 14;
constexpr float kWeightScale = 1.0f / static_cast<float>(1 << kWeightBits);
constexpr int kPrefetchBytes = 512;

struct Lanes {
  __m256i index;    // frames from the group's first
  __m256i weights;  // per lane: 16-bit weights of this frame (low) and the next (high), summing to 2^14
};

// The offsets of the 8 frames of a group from its first frame's integer
// position, in 21-bit fractions: 0, step, 2 step, ... 7 step.
__attribute__((target("avx2,fma"))) inline __m256i GroupSteps(std::uint64_t step) {
  const auto step21 = static_cast<std::int32_t>(step >> (32 - kFractionBits));
  return _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step21));
}

__attribute__((target("avx2,fma"))) inline Lanes GroupLanes(std::uint64_t position, __m256i steps) {
  const auto start = static_cast<std::int32_t>((position >> (32 - kFractionBits)) & ((1u << kFractionBits) - 1));
  const __m256i rel = _mm256_add_epi32(_mm256_set1_epi32(start), steps);
  const __m256i next = _mm256_and_si256(_mm256_srli_epi32(rel, kFractionBits - kWeightBits),
                                        _mm256_set1_epi32((1 << kWeightBits) - 1));
  const __m256i self = _mm256_sub_epi32(_mm256_set1_epi32(1 << kWeightBits), next);
  Lanes l;
  l.index = _mm256_srli_epi32(rel, kFractionBits);
  l.weights = _mm256_or_si256(self, _mm256_slli_epi32(next, 16));
  return l;
}

// Each lane: the 32-bit word of `a` that the low 3 bits of its `place`
// pick, or that of `b` where its `choice` has the sign bit set.
__attribute__((target("avx2,fma"))) inline __m256i PermuteEither(__m256i a, __m256i b, __m256i place,
                                                                 __m256i choice) {
  return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(a, place)),
                                              _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(b, place)),
                                              _mm256_castsi256_ps(choice)));
}

// Each lane: the mono frame at its index and the next, as the low and the
// high 16 bits. With a step of at most 2 the 8 indices lie within 0..15, so
// the pairs come from two loads and two permutes instead of a gather: the
// 32-bit pairs starting at even samples, those starting at odd ones, and a
// choice between them by the index's parity. Reads 17 frames from base.
__attribute__((target("avx2,fma"))) inline __m256i NearPairs(const std::int16_t* base, __m256i index) {
  const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base));
  const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + 1));
  return PermuteEither(even, odd, _mm256_srli_epi32(index, 1), _mm256_slli_epi32(index, 31));
}

// a x (2^14 - w) + b x w for 8 lanes of pairs (a, b): the interpolated
// frame, 2^14 times too loud.
__attribute__((target("avx2,fma"))) inline __m256 Interpolate(__m256i pairs, __m256i weights) {
  return _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, weights));
}

// Each lane: the stereo frame at its index (0..15, for a step of at most 2),
// from 16 frames in two registers: two permutes and a choice by index >= 8.
// Reads 16 frames from base.
__attribute__((target("avx2,fma"))) inline __m256i NearFrames(const int* base, __m256i index) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + 8));
  return PermuteEither(low, high, index, _mm256_slli_epi32(index, 28));  // bit 3 of the index as the sign
}

// Asks for the cache line `kPrefetchBytes` past `at`. The address is
// reckoned as a number: near a buffer's end it lies past the sample data,
// where a pointer may not point (a prefetch never faults, whatever it asks).
__attribute__((target("avx2,fma"))) inline void PrefetchAhead(const void* at) {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) + kPrefetchBytes), _MM_HINT_T0);
}

// sum += v x gain, the gain already divided by 2^14.
__attribute__((target("avx2,fma"))) inline void Accumulate(float* sum, __m256 v, __m256 gain) {
  _mm256_storeu_ps(sum, _mm256_fmadd_ps(v, gain, _mm256_loadu_ps(sum)));
}

}  // namespace

__attribute__((target("avx2,fma"))) std::uint64_t MixRunMonoAvx2(const std::int16_t* data, std::uint64_t position,
                                                                  std::uint64_t step, MixGains g, float* left,
                                                                  float* right, int count) {
  const __m256i steps = GroupSteps(step);
  const __m256 gl = _mm256_set1_ps(g.left * kWeightScale);
  const __m256 gr = _mm256_set1_ps(g.right * kWeightScale);
  const bool near = step <= (std::uint64_t{2} << 32);
  for (int i = 0; i < count; i += 8) {
    const Lanes l = GroupLanes(position, steps);
    const std::int16_t* base = data + (position >> 32);
    // Hundreds of voices are more streams than the processor's prefetcher
    // follows: ask for what the next groups will read.
    PrefetchAhead(base);
    // Each lane: this frame in the low half, the next in the high half.
    const __m256i pairs = near ? NearPairs(base, l.index)
                               : _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), l.index, 2);
    const __m256 v = Interpolate(pairs, l.weights);
    Accumulate(left + i, v, gl);
    Accumulate(right + i, v, gr);
    position += 8 * step;
  }
  return position;
}

__attribute__((target("avx2,fma"))) std::uint64_t MixRunStereoAvx2(const std::int16_t* data, std::uint64_t position,
                                                                    std::uint64_t step, MixGains g, float* left,
                                                                    float* right, int count) {
  const __m256i steps = GroupSteps(step);
  const __m256 gl = _mm256_set1_ps(g.left * kWeightScale);
  const __m256 gr = _mm256_set1_ps(g.right * kWeightScale);
  const bool within8 = step <= (std::uint64_t{1} << 32);
  const bool within16 = step <= (std::uint64_t{2} << 32);
  for (int i = 0; i < count; i += 8) {
    const Lanes l = GroupLanes(position, steps);
    const int* base = reinterpret_cast<const int*>(data + 2 * (position >> 32));
    PrefetchAhead(base);
    // Each lane: a stereo frame (left low, right high) and the next.
    __m256i now;
    __m256i next;
    if (within8) {
      // Indices within 0..7: 8 frames from base and 8 from the next frame.
      now = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base)), l.index);
      next = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + 1)), l.index);
    } else if (within16) {
      now = NearFrames(base, l.index);
      next = NearFrames(base + 1, l.index);
    } else {
      now = _mm256_i32gather_epi32(base, l.index, 4);
      next = _mm256_i32gather_epi32(base + 1, l.index, 4);
    }
    // Pairs of one channel: (left now, left next) and (right now, right next).
    const __m256i lefts = _mm256_blend_epi16(now, _mm256_slli_epi32(next, 16), 0xAA);
    const __m256i rights = _mm256_blend_epi16(_mm256_srli_epi32(now, 16), next, 0xAA);
    Accumulate(left + i, Interpolate(lefts, l.weights), gl);
    Accumulate(right + i, Interpolate(rights, l.weights), gr);
    position += 8 * step;
  }
  return position;
}

bool ProcessorHasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

}  // namespace drelk::platform

#else

namespace drelk::platform {

// No AVX2 here: the mixer asks ProcessorHasAvx2 once and never calls the
// kernels.
std::uint64_t MixRunMonoAvx2(const std::int16_t*, std::uint64_t position, std::uint64_t, MixGains, float*, float*,
                             int) {
  return position;
}
std::uint64_t MixRunStereoAvx2(const std::int16_t*, std::uint64_t position, std::uint64_t, MixGains, float*,
                               float*, int) {
  return position;
}
bool ProcessorHasAvx2() { return false; }

}  // namespace drelk::platform

#endif
