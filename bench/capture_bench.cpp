// Capture speed: the bounce example's shipped session replayed headless, as
// it is (the floor: the game's own frames) and captured into .mp4 (H.264 and
// AAC) and .mkv (FFV1 and FLAC) at 60 frames a second. Counters: the
// session's own length over the run's time ("x_real_time"; the target for
// .mp4 is at least 4), and the capture's cost over the plain replay
// ("added_ms", from the least of each one's repetitions). Beside them, the
// conversion of one 800 x 600 frame to 4:2:0 for the lossy formats, at its
// size and at twice it: the capture's own and libswscale's, which it replaced.
//
// Layer: benchmark. The whole process is kept to one processor (the first it
// may use), so the encoders' threads share that one core with the game, as on
// a machine that has one to spare.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "app/replay_run.h"
#include "platform/capture/yuv.h"
#include "app/winmain.h"
#include "examples/bounce/bounce.h"
#include "platform/test_support.h"
#include "tests/support/system_globals.h"
#include "tools/example_assets/assets.h"

namespace {

namespace dt = drelk::testing;

std::string g_session;
double g_sessionSeconds = 0;
double g_replayLeast = 0;

double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void Fresh() {
  ReleaseDirectDraw();
  drelk_test::ResetSystemGlobals();
  bounce::Reset();
  dt::UseHeadlessBackend();
  dt::SetFrameCapture(false);
  SetFrameRoutine(bounce::Frame);
}

void Report(benchmark::State& state, const std::vector<double>& seconds, bool replay) {
  const double least = Least(seconds);
  state.counters["x_real_time"] = least > 0 ? g_sessionSeconds / least : 0;
  if (replay)
    g_replayLeast = least;
  else if (g_replayLeast > 0)
    state.counters["added_ms"] = (least - g_replayLeast) * 1000;
}

void BM_BounceReplay(benchmark::State& state) {
  std::vector<double> seconds;
  for (auto _ : state) {
    Fresh();
    const auto start = std::chrono::steady_clock::now();
    dt::SessionOptions options;
    options.keepFrameChecksums = false;
    const dt::SessionReport run = dt::ReplayFile(g_session, options);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!run.ok) state.SkipWithError(run.error.c_str());
  }
  Report(state, seconds, true);
}
BENCHMARK(BM_BounceReplay)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BounceCapture(benchmark::State& state, const char* extension) {
  const std::string out = "capture" + std::string(extension);
  std::vector<double> seconds;
  unsigned long long bytes = 0;
  for (auto _ : state) {
    Fresh();
    const auto start = std::chrono::steady_clock::now();
    const dt::CaptureReport run = dt::CaptureFile(g_session, out);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!run.ok) state.SkipWithError(run.error.c_str());
    bytes = run.fileBytes;
  }
  Report(state, seconds, false);
  state.counters["file_kib"] = static_cast<double>(bytes) / 1024;
  std::filesystem::remove(out);
}
BENCHMARK_CAPTURE(BM_BounceCapture, mp4, ".mp4")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_BounceCapture, mkv, ".mkv")->Unit(benchmark::kMillisecond)->Iterations(5);

// A frame of 800 x 600 x8r8g8b8 pixels with some of everything in it, and
// the planes it goes into at `scale` times its size.
struct YuvFixture {
  static constexpr int kWidth = 800, kHeight = 600;
  int scale;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * 4 * kHeight);
  std::vector<std::uint8_t> y, u, v;
  explicit YuvFixture(int s)
      : scale(s), y(static_cast<std::size_t>(kWidth * kHeight) * s * s), u(y.size() / 4), v(y.size() / 4) {
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 3200 * 13);
  }
  int Wide() const { return kWidth * scale; }
};

void BM_FrameToYuv420Own(benchmark::State& state) {
  YuvFixture f(static_cast<int>(state.range(0)));
  const drelk::platform::Yuv420Planes planes{f.y.data(), f.Wide(), f.u.data(), f.Wide() / 2, f.v.data(), f.Wide() / 2};
  std::vector<std::uint8_t> scratch;
  for (auto _ : state) {
    drelk::platform::ConvertToYuv420Scaled(f.pixels.data(), YuvFixture::kWidth * 4, YuvFixture::kWidth,
                                           YuvFixture::kHeight, 32, f.scale, planes, &scratch);
    benchmark::DoNotOptimize(f.y.data());
  }
}
BENCHMARK(BM_FrameToYuv420Own)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FrameToYuv420Libswscale(benchmark::State& state) {
  YuvFixture f(static_cast<int>(state.range(0)));
  SwsContext* sws = sws_getContext(YuvFixture::kWidth, YuvFixture::kHeight, AV_PIX_FMT_BGR0, f.Wide(),
                                   YuvFixture::kHeight * f.scale, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr,
                                   nullptr);
  const std::uint8_t* source[1] = {f.pixels.data()};
  const int sourcePitch[1] = {YuvFixture::kWidth * 4};
  std::uint8_t* planes[3] = {f.y.data(), f.u.data(), f.v.data()};
  const int pitches[3] = {f.Wide(), f.Wide() / 2, f.Wide() / 2};
  for (auto _ : state) {
    sws_scale(sws, source, sourcePitch, 0, YuvFixture::kHeight, planes, pitches);
    benchmark::DoNotOptimize(f.y.data());
  }
  sws_freeContext(sws);
}
BENCHMARK(BM_FrameToYuv420Libswscale)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &all)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      sched_setaffinity(0, sizeof one, &one);
      break;
    }
  }
  // The game's files, written as the example's build writes them, in a
  // folder of the run's own; the session is the one the example ships.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("drelk-capture-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "bounce");
  g_session = std::string(DRELK_SOURCE_DIR) + "/examples/bounce/session.drr";
  std::filesystem::current_path(folder);
  if (!example_assets::WriteBounceAssets("bounce")) {
    std::fprintf(stderr, "capture_bench: the bounce files could not be written\n");
    return 1;
  }
  // The session's length: what a capture at 60 frames a second makes of it.
  Fresh();
  const dt::CaptureReport probe = dt::CaptureFile(g_session, "probe.mkv");
  if (!probe.ok) {
    std::fprintf(stderr, "capture_bench: %s\n", probe.error.c_str());
    return 1;
  }
  g_sessionSeconds = static_cast<double>(probe.frames) / probe.fps;
  std::filesystem::remove("probe.mkv");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::current_path(folder.parent_path());
  std::filesystem::remove_all(folder);
  return 0;
}
