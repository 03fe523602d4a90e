// Input costs nothing per frame when nothing happens:
// - RenderFrame with a joystick attached (ReadJoystick every frame through
//   DirectInput and the headless driver) against the same frame without one;
// - ReadJoystick alone (headless, and SDL2's driver with SDL's virtual
//   joystick), and a PeekMessageA on an empty queue, the things input adds
//   to a quiet frame;
// - a burst of 1000 mouse moves posted and taken through the queue and the
//   window procedure into the mouse state (the moves merge at the end of the
//   queue, so the loop takes one message, not a thousand).
//
// Layer: benchmark. Runs on the headless backends with frame capture off.
#include <benchmark/benchmark.h>

#include "bench/headless_display.h"

#include "app/frame.h"
#include "app/winmain.h"
#include "input/joystick.h"
#include "input/mouse.h"
#include "platform/backend/joystick.h"
#include "platform/test_support.h"

#include <SDL.h>

namespace {

namespace dt = drelk::testing;

void Stop() {
  ReleaseDirectInput();
  JoystickPresent = 0;
  ReleaseDirectDraw();
  if (MainWindow) DestroyWindow(MainWindow);
  MainWindow = nullptr;
}

// The display, and with `joystick` a virtual controller found by
// InitDirectInput as WinMain finds it.
bool Start(bool joystick) {
  if (!StartHeadlessDisplay(32)) return false;
  if (!joystick) return true;
  const int pad = dt::AttachVirtualJoystick();
  dt::MoveVirtualJoystickAxis(pad, 0, 12000);
  dt::PressVirtualJoystickButton(pad, 2, true);
  if (!InitDirectInput(MainWindow)) return false;
  JoystickPresent = 1;
  return true;
}

void BM_RenderFrame(benchmark::State& state) {
  const bool joystick = state.range(0) != 0;
  if (!Start(joystick)) {
    state.SkipWithError("the display or the joystick did not start");
    return;
  }
  RenderFrame();
  const int reads = dt::VirtualJoystickReads();
  for (auto _ : state) {
    RenderFrame();
    benchmark::ClobberMemory();
  }
  if (joystick && (dt::VirtualJoystickReads() - reads < static_cast<int>(state.iterations()) || !JoyButton2))
    state.SkipWithError("the joystick was not read every frame");
  Stop();
}
BENCHMARK(BM_RenderFrame)->ArgName("joystick")->Arg(0)->Arg(1);

void BM_ReadJoystick(benchmark::State& state) {
  if (!Start(true)) {
    state.SkipWithError("the joystick did not start");
    return;
  }
  for (auto _ : state) {
    ReadJoystick();
    benchmark::DoNotOptimize(JoystickX);
  }
  if (JoystickX <= 400) state.SkipWithError("the reading did not land");
  Stop();
}
BENCHMARK(BM_ReadJoystick);

// The same read on SDL2's driver, SDL's virtual joystick for a controller:
// each read also lets SDL update its joysticks.
void BM_ReadJoystickSdl2(benchmark::State& state) {
  if (!StartHeadlessDisplay(32) || !drelk::platform::SelectJoystick("sdl2") ||
      SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    state.SkipWithError("the display or SDL's joysticks did not start");
    return;
  }
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 11, 0);
  SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  if (pad) SDL_JoystickSetVirtualAxis(pad, 0, 12000);
  if (!pad || !InitDirectInput(MainWindow)) {
    state.SkipWithError("no virtual joystick");
  } else {
    for (auto _ : state) {
      ReadJoystick();
      benchmark::DoNotOptimize(JoystickX);
    }
    if (JoystickX <= 400) state.SkipWithError("the reading did not land");
  }
  Stop();
  if (pad) SDL_JoystickClose(pad);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
  dt::UseHeadlessBackend();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
BENCHMARK(BM_ReadJoystickSdl2);

void BM_PeekEmptyQueue(benchmark::State& state) {
  if (!Start(false)) {
    state.SkipWithError("the display did not start");
    return;
  }
  MSG msg;
  for (auto _ : state) benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  Stop();
}
BENCHMARK(BM_PeekEmptyQueue);

void BM_MouseMoveBurst(benchmark::State& state) {
  if (!Start(false)) {
    state.SkipWithError("the display did not start");
    return;
  }
  constexpr int kMoves = 1000;
  int messages = 0;
  for (auto _ : state) {
    for (int i = 0; i < kMoves; ++i) dt::PostMouseMove(i % 800, i % 600);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      ++messages;
    }
  }
  if (MouseX != (kMoves - 1) % 800 || MouseY != (kMoves - 1) % 600) state.SkipWithError("the last move did not land");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kMoves);
  state.counters["messages"] = benchmark::Counter(messages, benchmark::Counter::kAvgIterations);
  Stop();
}
BENCHMARK(BM_MouseMoveBurst);

}  // namespace

BENCHMARK_MAIN();
