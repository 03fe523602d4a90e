// The frame rate counter and the random numbers; see fps.h.
//
// Layer: system (application shell). Needs timeGetTime
// (platform/win32/win32.h). Plain global state on the main loop's thread.
#include "app/fps.h"

#include "platform/win32/win32.h"

std::int32_t FpsFrameCount = 0;
std::uint32_t FpsPrevTime = 0;
std::uint32_t FpsCurTime = 0;
std::int32_t FpsValue = 0;
std::uint32_t RandomState = 1;

namespace {

constexpr std::int32_t kFramesPerSample = 10;

// Bits 16 to 30 of the next state: 0 to 32767.
std::int32_t NextRandom() {
  RandomState = RandomState * 214013u + 2531011u;
  return static_cast<std::int32_t>((RandomState >> 16) & 0x7FFF);
}

}  // namespace

std::int32_t CountFps() {
  ++FpsFrameCount;
  if (FpsFrameCount >= kFramesPerSample) {
    FpsPrevTime = FpsCurTime;
    FpsCurTime = timeGetTime();
    const std::uint32_t elapsed = FpsCurTime - FpsPrevTime;  // unsigned: a wrap still gives the interval
    // 10 frames / (elapsed / 1000 s), truncated, is exactly 10000 / elapsed
    // rounded down; the integer form has no infinity to convert when the ten
    // frames fell within one clock step.
    FpsValue = elapsed == 0 ? 0 : static_cast<std::int32_t>(10000u / elapsed);
    FpsFrameCount = 0;
  }
  return FpsValue;
}

std::int32_t Random(std::int32_t lo, std::int32_t hi) {
  const std::int64_t r = NextRandom();
  const std::int64_t range = static_cast<std::int64_t>(hi) - lo;
  if (range <= 0) return lo;
  // lo + (r mod range) lies in [lo, hi - 1], so it fits again.
  return static_cast<std::int32_t>(lo + r % range);
}

double RandomF(double lo, double hi) {
  const double d = hi - lo;
  const double r = NextRandom();
  return ((r * d) / 32767.0) + lo;
}
