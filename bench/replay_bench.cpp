// Recording and replaying the demonstration, against its live run:
// - whole runs of WinMain on the headless backend, kFrames frames each: live,
//   recording into a file, and replaying that file; a replay is to run at
//   least as fast as the live loop;
// - the hooks of one demonstration frame while recording (a message pump, a
//   clock reading, the frame mark, a controller state) against RenderFrame
//   itself; the target is under 1% of the frame;
// - the checksum of one 800 x 600 frame at 32 bits, which a recording takes
//   of frame 0 and every 60th (every frame with checksums in the file).
//
// Layer: benchmark. Headless, frame capture off, no frame checksums kept.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/frame.h"
#include "app/replay_run.h"
#include "app/winmain.h"
#include "bench/headless_display.h"
#include "platform/backend/joystick.h"
#include "platform/replay/replay.h"
#include "platform/test_support.h"
#include "tests/support/system_globals.h"

namespace {

namespace dt = drelk::testing;
using drelk::platform::DeviceReading;

constexpr int kFrames = 500;
int g_framesLeft = 0;

std::string ScratchPath(const char* name) { return "/tmp/drelk-bench-" + std::to_string(getpid()) + "-" + name; }

// The demonstration with a clock that moves and Esc after kFrames frames.
void TimedDemoFrame() {
  dt::AdvanceClock(1 + g_framesLeft % 3);
  RenderFrame();
  if (--g_framesLeft == 0) dt::PostKeyEvent(VK_ESCAPE, true);
}

void Fresh(FrameRoutine routine) {
  ReleaseDirectDraw();
  drelk_test::ResetSystemGlobals();
  dt::UseHeadlessBackend();
  dt::SetFrameCapture(false);
  g_framesLeft = kFrames;
  SetFrameRoutine(routine);
}

dt::SessionOptions Lean() {
  dt::SessionOptions options;
  options.keepFrameChecksums = false;
  return options;
}

void RunWinMain() { WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT); }

// Other programs share this machine: the least of the repetitions is the
// run's own time.
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void Finish(benchmark::State& state, int framesPerRun) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * framesPerRun);
  state.counters["frames"] = framesPerRun;
  SetFrameRoutine(nullptr);
  dt::UseHeadlessBackend();
}

void BM_DemoRunLive(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    Fresh(TimedDemoFrame);
    RunWinMain();
    frames = dt::FramesPresented();
  }
  Finish(state, frames);
}
BENCHMARK(BM_DemoRunLive)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

void BM_DemoRunRecording(benchmark::State& state) {
  const std::string path = ScratchPath("record.drr");
  int frames = 0;
  for (auto _ : state) {
    Fresh(TimedDemoFrame);
    dt::RecordNextRun(path, Lean());
    RunWinMain();
    frames = dt::FramesPresented();
  }
  const dt::SessionReport report = dt::LastSession();
  if (!report.ok) state.SkipWithError(report.error.c_str());
  state.counters["file_bytes"] = static_cast<double>(report.fileBytes);
  Finish(state, frames);
  std::remove(path.c_str());
}
BENCHMARK(BM_DemoRunRecording)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

void BM_DemoRunReplay(benchmark::State& state) {
  const std::string path = ScratchPath("replay.drr");
  Fresh(TimedDemoFrame);
  dt::RecordNextRun(path, Lean());
  RunWinMain();
  int frames = 0;
  bool ok = true;
  for (auto _ : state) {
    Fresh(nullptr);  // the demonstration's own frame: the input is the file's
    dt::ReplayNextRun(path, Lean());
    RunWinMain();
    frames = dt::FramesPresented();
    ok = ok && dt::LastSession().ok;
  }
  if (!ok || frames < kFrames) state.SkipWithError("the replay did not end where the recording did");
  Finish(state, frames);
  std::remove(path.c_str());
}
BENCHMARK(BM_DemoRunReplay)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

// One frame of the demonstration, and one frame's hooks while recording.

void BM_RenderFrame(benchmark::State& state) {
  if (!StartHeadlessDisplay(32)) {
    state.SkipWithError("the headless display did not start");
    return;
  }
  RenderFrame();
  for (auto _ : state) {
    RenderFrame();
    benchmark::ClobberMemory();
  }
  ReleaseDirectDraw();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

// One frame's hooks as the demonstration's loop calls them: the pump with
// its timers' clock reading, the frame rate's reading, a controller state,
// the frame mark.
void HooksOfAFrame(const drelk::platform::FrameView& view, std::uint8_t* padBytes, std::size_t padSize) {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  dt::AdvanceClock(1);
  benchmark::DoNotOptimize(timeGetTime());
  drelk::platform::ReplayDeviceReading(DeviceReading::JoystickRead, padBytes, padSize);
  drelk::platform::ReplayFramePresented(view);
}

constexpr int kHookFrames = 1 << 20;

// range(0): 0 without a session (the hooks' one branch each), 1 recording,
// 2 replaying a recording of kHookFrames such frames.
void BM_HooksOfAFrame(benchmark::State& state) {
  dt::UseHeadlessBackend();
  const std::string path = ScratchPath("hooks.drr");
  drelk::platform::FrameView view;
  std::uint8_t padBytes[25] = {};
  if (state.range(0) == 2) {
    dt::RecordNextRun(path, Lean());
    for (int i = 0; i < kHookFrames; ++i) {
      padBytes[1] = static_cast<std::uint8_t>(i >> 6);  // the pad moves now and then
      HooksOfAFrame(view, padBytes, sizeof padBytes);
    }
    dt::FinishSession();
    dt::UseHeadlessBackend();
    dt::ReplayNextRun(path, Lean());
  } else if (state.range(0) == 1) {
    dt::RecordNextRun(path, Lean());
  }
  for (auto _ : state) HooksOfAFrame(view, padBytes, sizeof padBytes);
  std::string error;
  const bool ok = dt::FinishSession(&error);
  if (state.range(0) == 1)
    state.counters["file_bytes_per_frame"] =
        static_cast<double>(dt::LastSession().fileBytes) / static_cast<double>(state.iterations());
  if (state.range(0) == 2 && !ok) state.SkipWithError(error.c_str());
  dt::UseHeadlessBackend();
  std::remove(path.c_str());
}
BENCHMARK(BM_HooksOfAFrame)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HooksOfAFrame)->Arg(2)->Iterations(kHookFrames)->Unit(benchmark::kNanosecond);

// The checksum of one full frame, and its share of a frame when taken every
// 60 frames: a sixtieth of it.
void BM_FrameChecksum(benchmark::State& state) {
  std::vector<std::uint32_t> pixels(800u * 600u);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
  for (auto _ : state)
    benchmark::DoNotOptimize(drelk::platform::FrameChecksum(pixels.data(), 800 * 4, 800, 600, 32));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 800 * 600 * 4);
}
BENCHMARK(BM_FrameChecksum)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
