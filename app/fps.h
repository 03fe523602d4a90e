// The frame rate counter and the random numbers of the application shell.
//
// Layer: system (application shell). Needs the platform's millisecond clock
// (timeGetTime, platform/win32/win32.h).
//
// CountFps samples the clock every ten frames. Because FpsCurTime starts at
// 0, calls 1 to 9 give 0, calls 10 to 19 give ten frames measured against the
// whole clock reading, and from the twentieth call on the value is the true
// rate of the last ten frames.
//
// The random source is the classic 15-bit linear congruential generator,
// never seeded: every run draws the same sequence, starting 41, 18467. Its
// state is the global RandomState; tests (and games that want another
// sequence) may set it.
#pragma once

#include "platform/export.h"

#include <cstdint>

extern DRELK_API std::int32_t FpsFrameCount;  // frames since the last sample, 0 to 9 between calls
extern DRELK_API std::uint32_t FpsPrevTime;   // ms, the sample before the latest one
extern DRELK_API std::uint32_t FpsCurTime;    // ms, the latest sample
extern DRELK_API std::int32_t FpsValue;       // frames per second, from the latest sample
extern DRELK_API std::uint32_t RandomState;   // 1 at start; one step per draw

// Call exactly once per frame; the value changes every tenth call. Ten frames
// within one clock step give 0; a wrap of the clock between two samples still
// gives the true interval.
DRELK_API std::int32_t CountFps();

// A whole number from lo to hi - 1 (hi > lo): lo + r mod (hi - lo), r in 0 to
// 32767, so wide ranges only reach lo + 32767. Computed in 64 bits, so ranges
// wider than INT32_MAX are fine. hi <= lo is not a range: one value is drawn
// and lo returned.
DRELK_API std::int32_t Random(std::int32_t lo, std::int32_t hi);

// A real number from lo to hi, both ends included: r * (hi - lo) / 32767 + lo;
// hi below lo runs from lo down to hi.
DRELK_API double RandomF(double lo, double hi);
