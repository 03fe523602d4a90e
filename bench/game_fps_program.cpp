// The game's frame rate: WinMain's own loop with the demonstration frame, on
// the SDL2 backend, for a fixed number of frames or seconds.
//
// Layer: benchmark program. Needs a display (tools/run-benchmarks gives it a
// private Xvfb). The game itself prints nothing, so this wraps its frame
// routine to count passes and asks the loop to end through QuitRequested,
// the way a game built on Drelk would. The count starts at the first frame,
// so start-up is not in the rate (start-up is timed on the real game).
// Usage: game_fps_program [--frames N] [--seconds S]
// Prints "game fps frames seconds" on stdout, like bare_sdl_program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame.h"
#include "app/winmain.h"

namespace {

using Clock = std::chrono::steady_clock;

long g_frames = 0;
long g_frameLimit = 0;
double g_secondLimit = 3.0;
Clock::time_point g_start;
double g_elapsed = 0.0;

void CountedFrame() {
  if (g_frames == 0) g_start = Clock::now();
  RenderFrame();
  ++g_frames;
  g_elapsed = std::chrono::duration<double>(Clock::now() - g_start).count();
  if (g_frameLimit > 0 ? g_frames >= g_frameLimit : g_elapsed >= g_secondLimit) QuitRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      g_frameLimit = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      g_secondLimit = std::strtod(argv[++i], nullptr);
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [--seconds S]\n", argv[0]);
      return 2;
    }
  }
  SetFrameRoutine(CountedFrame);
  WinMain(nullptr, nullptr, argv[0], SW_SHOWDEFAULT);
  if (RunFailed) return 1;
  // The clock runs from the start of the first frame to the end of the last.
  const double rate = g_elapsed > 0.0 ? static_cast<double>(g_frames) / g_elapsed : 0.0;
  std::printf("game %.1f %ld %.3f\n", rate, g_frames, g_elapsed);
  return 0;
}
