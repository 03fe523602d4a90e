// The direct plotters' line walk: a line's plan (draw/shapes.h) turned into
// stores of one colour into pixel memory, with no bounds test (the plan holds
// only points inside its window). Two forms store the same points:
// - the portable walk, everywhere: the Bresenham loop in four stretches side
//   by side, each started in closed form;
// - on x86-64 with AVX-512, the lane walk: sixteen consecutive points at a
//   time as 32-bit offsets in one vector register, all moved sixteen points on
//   together, and stored by one scatter (32-bit pixels) or one by one from
//   the register's copy (16-bit pixels); with AVX2 alone, the same in eight
//   lanes, stored one by one.
// StoreLine picks the widest lane walk the processor has where the line fits
// its 32-bit arithmetic, the portable walk otherwise. The stores of one
// colour go in another order than the tracer's; the pixels are the same.
//
// Layer: system (drawing primitives), internal. Needs draw/shapes.h and the
// kernel choice of platform/kernels.h.
#pragma once

#include <cstdint>

#include "draw/shapes.h"
#include "platform/kernels.h"

// Where a line's points go: `memory` is the window's point (0, 0), rows lie
// `stride` pixels apart, and the window has `rows` rows of `stride` pixels
// (the plan was made against TraceWindow{0, 0, stride, rows}).
template <class Pixel>
struct LineStores {
  Pixel* memory;
  std::int64_t stride;
  std::int64_t rows;
  Pixel colour;
};

// Every point of the plan gets the colour; nothing else is written and no
// address past the line's last point is formed. A plan with no points
// (steps < 0) stores nothing.
template <class Pixel>
void StoreLine(const LineStores<Pixel>& to, const LinePlan& plan);

template <class Pixel>
void StoreLinePortable(const LineStores<Pixel>& to, const LinePlan& plan);

#if DRELK_X86_KERNELS
// The processor runs the lane walk in sixteen lanes (AVX-512 Foundation) or
// in eight (AVX2).
bool HasLaneWalk16();
bool HasLaneWalk8();

// The lane walk's offsets and decision values stay in 32 bits for this plan
// and window: 2 major below 2^30, and the window (with 32 steps beyond it)
// below 2^31 pixels.
bool LaneWalkFits(const LineStores<std::uint16_t>& to, const LinePlan& plan);
bool LaneWalkFits(const LineStores<std::uint32_t>& to, const LinePlan& plan);

// The lane walks; only where LaneWalkFits() and their HasLaneWalk hold.
template <class Pixel>
void StoreLineLanes16(const LineStores<Pixel>& to, const LinePlan& plan);
template <class Pixel>
void StoreLineLanes8(const LineStores<Pixel>& to, const LinePlan& plan);
#endif
