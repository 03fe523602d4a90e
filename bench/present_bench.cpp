// Presenting a frame, side by side: PresentCanvas (canvas onto the primary
// surface, which hands the frame to the backend) against a bare memcpy of
// the same 800 x 600 bytes, at 16 and 32 bits.
//
// Layer: benchmark. Runs on the headless backend with frame capture off, so
// what is measured is the core's own work per frame: the copy onto the
// primary surface and the hand-over. The target is 0.9 of memcpy's rate.
#include <benchmark/benchmark.h>

#include "bench/headless_display.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/winmain.h"
#include "display/display.h"
#include "platform/test_support.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

bool StartDisplay(int depth) { return StartHeadlessDisplay(depth); }

void BM_PresentCanvas(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  if (!StartDisplay(depth)) {
    state.SkipWithError("the headless display did not start");
    return;
  }
  const int before = drelk::testing::FramesPresented();
  for (auto _ : state) {
    PresentCanvas();
    benchmark::ClobberMemory();
  }
  if (drelk::testing::FramesPresented() - before != static_cast<int>(state.iterations())) {
    state.SkipWithError("not every pass presented a frame");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * (depth / 8));
  ReleaseDirectDraw();
}
BENCHMARK(BM_PresentCanvas)->Arg(16)->Arg(32);

void BM_MemcpyFrame(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(kWidth) * kHeight * static_cast<std::size_t>(state.range(0) / 8);
  std::vector<std::uint8_t> from(bytes, 0x0F);
  std::vector<std::uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MemcpyFrame)->Arg(16)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
