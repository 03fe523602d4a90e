// The mixer in the page: 400 looping voices (bench/mix_voices.h, as the
// desktop's mixing benchmark plays them) mixed by the headless backend's
// sound device into 10 s of 44100 Hz stereo in 512-frame blocks, timed by
// the page's clock. Prints one line:
// "mix_x_realtime voices=400 median=M best=B" (seconds of sound mixed per
// second, over five rounds).
//
// Layer: benchmark (web build only; run by bench/web/run.mjs).
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/mix_voices.h"
#include "platform/backend/headless/headless.h"

namespace {

constexpr int kVoices = 400;
constexpr int kRate = 44100;
constexpr int kSeconds = 10;
constexpr int kBlock = 512;
constexpr int kRounds = 5;

}  // namespace

int main() {
  drelk_bench::PlayingVoices playing;
  if (const char* failed = drelk_bench::StartVoices(kVoices, &playing)) {
    std::fprintf(stderr, "mix: %s\n", failed);
    return 1;
  }
  std::vector<std::int16_t> block(2 * kBlock);
  std::vector<double> rates;
  for (int round = 0; round < kRounds; ++round) {
    const double start = emscripten_get_now();
    for (int done = 0; done < kRate * kSeconds; done += kBlock) drelk::platform::HeadlessPullAudio(block.data(), kBlock);
    const double ms = emscripten_get_now() - start;
    rates.push_back(kSeconds * 1000.0 / ms);
  }
  std::sort(rates.begin(), rates.end());
  std::printf("mix_x_realtime voices=%d median=%.1f best=%.1f\n", kVoices, rates[rates.size() / 2], rates.back());
  std::fflush(stdout);
  drelk_bench::StopVoices(&playing);
  return 0;
}
