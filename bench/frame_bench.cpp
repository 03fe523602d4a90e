// The demonstration frame and the canvas clear, side by side with their
// yardsticks in one run:
// - RenderFrame (clear, status line, two menu lines, a loaded text, present)
//   against memset plus memcpy of one 800 x 600 x 4 frame; the target is
//   1.25 times the yardstick's time.
// - FillBox of the whole canvas, in four colours (bytes all equal or not),
//   against memset of the same bytes and SDL_FillRect on an 800 x 600
//   ARGB8888 SDL surface; the target is 0.95 of memset's rate for every
//   colour.
//
// Layer: benchmark. Runs on the headless backend with frame capture off, so
// the present is the core's own copy onto the primary surface.
#include <benchmark/benchmark.h>

#include "bench/headless_display.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/fps.h"
#include "app/frame.h"
#include "app/winmain.h"
#include "display/colors.h"
#include "display/display.h"
#include "draw/rect.h"
#include "platform/test_support.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;

// "Привет! Это Drelk: текст из файла text.txt." in Windows-1251, the sample
// text the demonstration ships with.
constexpr char kSampleText[] =
    "\xCF\xF0\xE8\xE2\xE5\xF2! \xDD\xF2\xEE Drelk: \xF2\xE5\xEA\xF1\xF2 \xE8\xE7 \xF4\xE0\xE9\xEB\xE0 text.txt.";

bool StartDisplay() { return StartHeadlessDisplay(32); }

void StopDisplay() {
  delete[] TextBuffer;
  TextBuffer = nullptr;
  ReleaseDirectDraw();
}

void BM_RenderFrame(benchmark::State& state) {
  if (!StartDisplay()) {
    state.SkipWithError("the headless display did not start");
    return;
  }
  TextBuffer = new char[sizeof kSampleText];
  std::memcpy(TextBuffer, kSampleText, sizeof kSampleText);
  RenderFrame();  // the faces and glyphs are in the engine's caches from here on
  const int before = drelk::testing::FramesPresented();
  for (auto _ : state) {
    RenderFrame();
    benchmark::ClobberMemory();
  }
  if (drelk::testing::FramesPresented() - before != static_cast<int>(state.iterations()))
    state.SkipWithError("not every frame was presented");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFrameBytes));
  StopDisplay();
}
BENCHMARK(BM_RenderFrame);

// What a frame costs at the least: clear a frame, copy it to the screen.
void BM_MemsetMemcpyFrame(benchmark::State& state) {
  std::vector<std::uint8_t> canvas(kFrameBytes);
  std::vector<std::uint8_t> screen(kFrameBytes);
  for (auto _ : state) {
    std::memset(canvas.data(), 0x0F, kFrameBytes);
    std::memcpy(screen.data(), canvas.data(), kFrameBytes);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFrameBytes));
}
BENCHMARK(BM_MemsetMemcpyFrame);

// The colours of the clear: the demonstration's near black (bytes 0F 0F 0F
// 00, not all equal), black (all bytes equal, memset's own case), white and
// khaki.
constexpr std::uint32_t kClearColours[] = {0x0F0F0F, 0x000000, 0xFFFFFF, 0x9CA864};

void BM_FillBoxCanvas(benchmark::State& state) {
  if (!StartDisplay()) {
    state.SkipWithError("the headless display did not start");
    return;
  }
  const std::uint32_t colour = kClearColours[state.range(0)];
  for (auto _ : state) {
    FillBox(0, 0, kWidth, kHeight, colour);
    benchmark::ClobberMemory();
  }
  if (ReadCanvasPixel(kWidth - 1, kHeight - 1) != colour) state.SkipWithError("the fill did not land");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFrameBytes));
  StopDisplay();
}
BENCHMARK(BM_FillBoxCanvas)->ArgName("colour")->DenseRange(0, 3);

void BM_MemsetCanvas(benchmark::State& state) {
  std::vector<std::uint8_t> canvas(kFrameBytes);
  for (auto _ : state) {
    std::memset(canvas.data(), 0x0F, kFrameBytes);
    benchmark::DoNotOptimize(canvas.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFrameBytes));
}
BENCHMARK(BM_MemsetCanvas);

void BM_SdlFillRect(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    state.SkipWithError("no SDL surface");
    return;
  }
  const Uint32 colour = SDL_MapRGB(surface->format, 15, 15, 15);
  for (auto _ : state) {
    SDL_FillRect(surface, nullptr, colour);
    benchmark::DoNotOptimize(surface->pixels);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFrameBytes));
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_SdlFillRect);

}  // namespace

BENCHMARK_MAIN();
