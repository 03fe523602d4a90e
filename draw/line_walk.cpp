// The line walk's two forms and the choice between them (see
// draw/line_walk.h).
//
// Layer: system (drawing primitives), internal.
#include "draw/line_walk.h"

#if DRELK_X86_KERNELS
#include <immintrin.h>
#endif

namespace {

// One stretch of the portable walk: a pixel address and the negated decision
// value, as WalkLine keeps it. Store then step, so the address never passes
// the line's last point.
template <class Pixel>
struct PixelWalker {
  Pixel* at;
  std::int64_t e;
  void StepAndStore(Pixel colour, std::int64_t major, std::int64_t minor, std::int64_t keep, std::int64_t shift) {
    const std::int64_t mask = e >> 63;
    e = e < 0 ? e - shift : e - keep;
    at += major + (minor & mask);
    *at = colour;
  }
};

// Below this many points the portable walk takes one stretch.
constexpr std::int64_t kStretchesFrom = 32;

#if DRELK_X86_KERNELS
constexpr int kLanes = 16;
// Below this many points a line is cheaper to walk than to set lanes up for.
constexpr std::int64_t kLanesFrom = 8;
#endif

}  // namespace

// One walk is one dependent chain per point (decision value, select, mask,
// address), so a long line is cut into four stretches, each started in
// closed form (AdvancePlan), and the four are walked side by side, their
// chains independent; the last one also walks what the cut leaves over.
template <class Pixel>
void StoreLinePortable(const LineStores<Pixel>& to, const LinePlan& plan) {
  if (plan.steps < 0) return;
  const std::int64_t stride = to.stride;
  const std::int64_t major = plan.majorY * stride + plan.majorX;
  const std::int64_t minor = plan.minorY * stride + plan.minorX;
  const std::int64_t keep = plan.keep;
  const std::int64_t shift = plan.shift;
  const Pixel colour = to.colour;
  auto walker = [&](std::int64_t k) {
    const LinePlan at = AdvancePlan(plan, k);
    PixelWalker<Pixel> w{to.memory + at.y * stride + at.x, -at.decision};
    *w.at = colour;
    return w;
  };
  const std::int64_t points = plan.steps + 1;
  constexpr std::int64_t kSideBySide = 4;
  if (points < kStretchesFrom) {
    PixelWalker<Pixel> a = walker(0);
    for (std::int64_t i = 1; i < points; ++i) a.StepAndStore(colour, major, minor, keep, shift);
    return;
  }
  // Stretches of `stretch` points from points 0, s, 2 s and 3 s; the last
  // one goes on to the line's end.
  const std::int64_t stretch = points / kSideBySide;
  PixelWalker<Pixel> a = walker(0);
  PixelWalker<Pixel> b = walker(stretch);
  PixelWalker<Pixel> c = walker(2 * stretch);
  PixelWalker<Pixel> d = walker(3 * stretch);
  for (std::int64_t i = 1; i < stretch; ++i) {
    a.StepAndStore(colour, major, minor, keep, shift);
    b.StepAndStore(colour, major, minor, keep, shift);
    c.StepAndStore(colour, major, minor, keep, shift);
    d.StepAndStore(colour, major, minor, keep, shift);
  }
  for (std::int64_t i = kSideBySide * stretch; i < points; ++i) d.StepAndStore(colour, major, minor, keep, shift);
}

#if DRELK_X86_KERNELS

bool HasLaneWalk16() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}

bool HasLaneWalk8() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

namespace {

template <class Pixel>
bool Fits(const LineStores<Pixel>& to, const LinePlan& plan) {
  // Offsets reach the window's size and, for the lanes computed past the
  // line's end and never stored, up to kLanes steps of at most stride + 1
  // pixels beyond it. Decision values stay below 2 major + 2 minor.
  constexpr std::int64_t kRoom = std::int64_t{1} << 31;
  return plan.keep - plan.shift < (std::int64_t{1} << 30) && to.stride > 0 && to.stride < kRoom &&
         to.rows >= 0 && to.rows < kRoom && (to.rows + 2 * kLanes) * (to.stride + 1) < kRoom;
}

// Sixteen points' stores: one scatter for 32-bit pixels; 16-bit pixels have
// no scatter, so the offsets go through memory to one store each. `mask`
// holds a bit for each lane to store, lane 0 lowest.
__attribute__((target("avx512f"))) inline void StoreLanes(std::uint32_t* first, __m512i offsets, __mmask16 mask,
                                                          std::uint32_t colour) {
  _mm512_mask_i32scatter_epi32(first, mask, offsets, _mm512_set1_epi32(static_cast<int>(colour)), 4);
}

__attribute__((target("avx512f"))) inline void StoreLanes(std::uint16_t* first, __m512i offsets, __mmask16 mask,
                                                          std::uint16_t colour) {
  alignas(64) std::int32_t at[kLanes];
  _mm512_store_si512(at, offsets);
  if (mask == 0xFFFF) {
#pragma GCC unroll 16
    for (int i = 0; i < kLanes; ++i) first[at[i]] = colour;
  } else {
    for (int i = 0; (mask >> i) & 1; ++i) first[at[i]] = colour;
  }
}

}  // namespace

bool LaneWalkFits(const LineStores<std::uint16_t>& to, const LinePlan& plan) { return Fits(to, plan); }
bool LaneWalkFits(const LineStores<std::uint32_t>& to, const LinePlan& plan) { return Fits(to, plan); }

// Lane i holds point k + i as an offset from the first point, with its
// decision value. A turn moves every lane kLanes points on by the rule of one
// Bresenham step with the turn's own constants: with kLanes keep = q 2 major
// + r (0 <= r < 2 major), D + r, less 2 major when it passes keep, is the
// decision value kLanes steps on, and the minor coordinate has moved q times,
// once more when D + r passed keep. (D stays in (keep - 2 major, keep], so r
// carries it past keep at most once.) q and r come from one step's (keep
// itself, or 0 and one move for a diagonal) by doubling, without a division.
namespace {

// A lane walk's scalar set-up: the first point's address, the moves in
// pixels, the decision value's bounds, and k steps' q and r, from k = 1 on
// by Double().
template <class Pixel>
struct LaneSetUp {
  Pixel* first;
  std::int32_t major, minor, keep, twoMajor;
  std::int32_t q, r;

  LaneSetUp(const LineStores<Pixel>& to, const LinePlan& plan)
      : first(to.memory + plan.y * to.stride + plan.x),
        major(static_cast<std::int32_t>(plan.majorY * to.stride + plan.majorX)),
        minor(static_cast<std::int32_t>(plan.minorY * to.stride + plan.minorX)),
        keep(static_cast<std::int32_t>(plan.keep)),
        twoMajor(static_cast<std::int32_t>(plan.keep - plan.shift)),
        q(0),
        r(keep) {
    Reduce();
  }
  void Double() {
    q *= 2;
    r *= 2;
    Reduce();
  }
  void Reduce() {
    if (r >= twoMajor && twoMajor > 0) {
      r -= twoMajor;
      ++q;
    }
  }
  // k steps' move in pixels, less the one extra minor move.
  std::int32_t Move(std::int32_t k) const { return k * major + q * minor; }
};

template <class Pixel>
__attribute__((target("avx512f"))) void LaneWalk16(const LineStores<Pixel>& to, const LinePlan& plan) {
  LaneSetUp<Pixel> up(to, plan);
  const __m512i laneKeep = _mm512_set1_epi32(up.keep);
  const __m512i laneTwoMajor = _mm512_set1_epi32(up.twoMajor);
  const __m512i laneMinor = _mm512_set1_epi32(up.minor);
  const __m512i lane = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);

  // Lane 0 is the plan's first point. Lanes k .. 2k - 1 are lanes 0 .. k - 1
  // moved k steps on, for k = 1, 2, 4, 8; lanes past the line's end are
  // computed and never stored.
  __m512i decision = _mm512_set1_epi32(static_cast<std::int32_t>(plan.decision));
  __m512i offset = _mm512_setzero_si512();
  for (int k = 1; k < kLanes; k *= 2) {
    const __m512i from = _mm512_and_si512(_mm512_sub_epi32(lane, _mm512_set1_epi32(k)), _mm512_set1_epi32(kLanes - 1));
    const auto later = static_cast<__mmask16>(0xFFFFu << k);
    const __m512i reached =
        _mm512_add_epi32(_mm512_maskz_permutexvar_epi32(later, from, decision), _mm512_set1_epi32(up.r));
    const __mmask16 passed = _mm512_cmpgt_epi32_mask(reached, laneKeep);
    decision = _mm512_mask_mov_epi32(decision, later, _mm512_mask_sub_epi32(reached, passed, reached, laneTwoMajor));
    const __m512i moved =
        _mm512_add_epi32(_mm512_maskz_permutexvar_epi32(later, from, offset), _mm512_set1_epi32(up.Move(k)));
    offset = _mm512_mask_mov_epi32(offset, later, _mm512_mask_add_epi32(moved, passed, moved, laneMinor));
    up.Double();
  }
  const std::int32_t turn = up.Move(kLanes);
  const __m512i laneR = _mm512_set1_epi32(up.r);
  const __m512i laneTurn = _mm512_set1_epi32(turn);
  const __m512i laneTurnAndMove = _mm512_set1_epi32(turn + up.minor);
  std::int64_t left = plan.steps + 1;
  while (left > kLanes) {
    StoreLanes(up.first, offset, 0xFFFF, to.colour);
    left -= kLanes;
    decision = _mm512_add_epi32(decision, laneR);
    const __mmask16 passed = _mm512_cmpgt_epi32_mask(decision, laneKeep);
    decision = _mm512_mask_sub_epi32(decision, passed, decision, laneTwoMajor);
    offset = _mm512_mask_add_epi32(_mm512_add_epi32(offset, laneTurn), passed, offset, laneTurnAndMove);
  }
  StoreLanes(up.first, offset, static_cast<__mmask16>((1u << left) - 1), to.colour);
}

// The same walk in eight lanes of AVX2 (no scatter, no mask registers): the
// compares give lanes of all ones, which select by `and` and blends, and
// every turn's offsets go through the stack to one store each.
template <class Pixel>
__attribute__((target("avx2"))) void LaneWalk8(const LineStores<Pixel>& to, const LinePlan& plan) {
  constexpr int kEight = 8;
  LaneSetUp<Pixel> up(to, plan);
  const __m256i laneKeep = _mm256_set1_epi32(up.keep);
  const __m256i laneTwoMajor = _mm256_set1_epi32(up.twoMajor);
  const __m256i laneMinor = _mm256_set1_epi32(up.minor);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);

  __m256i decision = _mm256_set1_epi32(static_cast<std::int32_t>(plan.decision));
  __m256i offset = _mm256_setzero_si256();
  for (int k = 1; k < kEight; k *= 2) {
    const __m256i from = _mm256_and_si256(_mm256_sub_epi32(lane, _mm256_set1_epi32(k)), _mm256_set1_epi32(kEight - 1));
    const __m256i later = _mm256_cmpgt_epi32(lane, _mm256_set1_epi32(k - 1));
    const __m256i reached = _mm256_add_epi32(_mm256_permutevar8x32_epi32(decision, from), _mm256_set1_epi32(up.r));
    const __m256i passed = _mm256_cmpgt_epi32(reached, laneKeep);
    decision = _mm256_blendv_epi8(decision, _mm256_sub_epi32(reached, _mm256_and_si256(laneTwoMajor, passed)), later);
    const __m256i moved = _mm256_add_epi32(_mm256_permutevar8x32_epi32(offset, from),
                                           _mm256_set1_epi32(up.Move(k)));
    offset = _mm256_blendv_epi8(offset, _mm256_add_epi32(moved, _mm256_and_si256(laneMinor, passed)), later);
    up.Double();
  }
  const __m256i laneR = _mm256_set1_epi32(up.r);
  const __m256i laneTurn = _mm256_set1_epi32(up.Move(kEight));
  alignas(32) std::int32_t at[kEight];
  std::int64_t left = plan.steps + 1;
  while (left > kEight) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), offset);
#pragma GCC unroll 8
    for (int i = 0; i < kEight; ++i) up.first[at[i]] = to.colour;
    left -= kEight;
    decision = _mm256_add_epi32(decision, laneR);
    const __m256i passed = _mm256_cmpgt_epi32(decision, laneKeep);
    decision = _mm256_sub_epi32(decision, _mm256_and_si256(laneTwoMajor, passed));
    offset = _mm256_add_epi32(offset, _mm256_add_epi32(laneTurn, _mm256_and_si256(laneMinor, passed)));
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), offset);
  for (std::int64_t i = 0; i < left; ++i) up.first[at[i]] = to.colour;
}

}  // namespace

template <class Pixel>
void StoreLineLanes16(const LineStores<Pixel>& to, const LinePlan& plan) {
  if (plan.steps >= 0) LaneWalk16(to, plan);
}

template <class Pixel>
void StoreLineLanes8(const LineStores<Pixel>& to, const LinePlan& plan) {
  if (plan.steps >= 0) LaneWalk8(to, plan);
}

#endif

template <class Pixel>
void StoreLine(const LineStores<Pixel>& to, const LinePlan& plan) {
#if DRELK_X86_KERNELS
  if (plan.steps + 1 >= kLanesFrom && Fits(to, plan)) {
    if (HasLaneWalk16()) {
      LaneWalk16(to, plan);
      return;
    }
    if (HasLaneWalk8()) {
      LaneWalk8(to, plan);
      return;
    }
  }
#endif
  StoreLinePortable(to, plan);
}

template void StoreLine(const LineStores<std::uint16_t>&, const LinePlan&);
template void StoreLine(const LineStores<std::uint32_t>&, const LinePlan&);
template void StoreLinePortable(const LineStores<std::uint16_t>&, const LinePlan&);
template void StoreLinePortable(const LineStores<std::uint32_t>&, const LinePlan&);
#if DRELK_X86_KERNELS
template void StoreLineLanes16(const LineStores<std::uint16_t>&, const LinePlan&);
template void StoreLineLanes16(const LineStores<std::uint32_t>&, const LinePlan&);
template void StoreLineLanes8(const LineStores<std::uint16_t>&, const LinePlan&);
template void StoreLineLanes8(const LineStores<std::uint32_t>&, const LinePlan&);
#endif
