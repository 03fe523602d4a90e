// The frame limit in a real window: WinMain's loop with the demonstration
// frame on the SDL2 backend, under SetFrameLimit, for a number of seconds.
//
// Layer: benchmark program. Needs a display (tools/run-benchmarks gives it a
// private Xvfb and reads the X server's processor time around the run). Each
// frame's start is taken on the boot clock, the clock the loop keeps its
// schedule by, and set against that schedule: frame k of each second is due
// k * 1000 / limit whole milliseconds after the second's first frame (the
// first frame's millisecond). Processor time is this process's own, user and
// system (getrusage), over the same span.
// Usage: frame_limit_program [--fps N] [--seconds S]   (N 0: no limit)
// Prints "frame_limit fps frames seconds cpu_percent late_max_ms late_p99_ms
// over_1ms" on stdout.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/frame.h"
#include "app/winmain.h"

namespace {

double g_seconds = 5.0;
int g_fps = 60;
std::vector<std::int64_t> g_startsNs;
std::int64_t g_firstNs = 0;
double g_cpuAtFirst = 0.0;
double g_cpuAtLast = 0.0;
std::int64_t g_lastNs = 0;

std::int64_t BootNs() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void TimedFrame() {
  const std::int64_t now = BootNs();
  if (g_startsNs.empty()) {
    g_firstNs = now;
    g_cpuAtFirst = CpuSeconds();
    g_startsNs.reserve(static_cast<std::size_t>(g_seconds * 1000) + 16);
  }
  g_startsNs.push_back(now);
  RenderFrame();
  g_lastNs = BootNs();
  if (static_cast<double>(g_lastNs - g_firstNs) / 1e9 >= g_seconds) {
    g_cpuAtLast = CpuSeconds();
    QuitRequested = 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fps") == 0 && i + 1 < argc) {
      g_fps = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      g_seconds = std::strtod(argv[++i], nullptr);
    } else {
      std::fprintf(stderr, "usage: %s [--fps N] [--seconds S]\n", argv[0]);
      return 2;
    }
  }
  SetFrameLimit(g_fps);
  SetFrameRoutine(TimedFrame);
  WinMain(nullptr, nullptr, argv[0], SW_SHOWDEFAULT);
  if (RunFailed || g_startsNs.size() < 2) return 1;

  // Lateness against the schedule in whole milliseconds, which starts again
  // each second from the second's first due time (as the loop's does).
  std::vector<double> late;
  if (g_fps > 0) {
    const std::int64_t firstMs = g_firstNs / 1000000;
    for (std::size_t k = 0; k < g_startsNs.size(); ++k) {
      const std::int64_t second = static_cast<std::int64_t>(k) / g_fps;
      const std::int64_t inSecond = static_cast<std::int64_t>(k) % g_fps;
      const std::int64_t dueMs = firstMs + second * 1000 + inSecond * 1000 / g_fps;
      late.push_back(static_cast<double>(g_startsNs[k] - dueMs * 1000000) / 1e6);
    }
  }
  std::sort(late.begin(), late.end());
  const double lateMax = late.empty() ? 0.0 : late.back();
  const double lateP99 = late.empty() ? 0.0 : late[late.size() * 99 / 100];
  const long over = static_cast<long>(std::count_if(late.begin(), late.end(), [](double l) { return l > 1.0; }));
  const double seconds = static_cast<double>(g_lastNs - g_firstNs) / 1e9;
  const double rate = static_cast<double>(g_startsNs.size()) / seconds;
  const double cpu = 100.0 * (g_cpuAtLast - g_cpuAtFirst) / seconds;
  std::printf("frame_limit %.1f %zu %.3f %.1f %.3f %.3f %ld\n", rate, g_startsNs.size(), seconds, cpu, lateMax,
              lateP99, over);
  return 0;
}
