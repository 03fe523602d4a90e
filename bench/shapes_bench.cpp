// Outline shapes side by side: Drelk's direct plotters (DrawLine32,
// DrawCircle32, DrawEllipse32) against Allegro 4's line, circle and ellipse on
// a 32-bit memory bitmap and SDL2_gfx's lineColor, circleColor and
// ellipseColor on an 800 x 600 ARGB8888 surface through a software renderer;
// and the fill-based twins against the direct ones; FillCircle and
// FillEllipse against Allegro 4's circlefill and ellipsefill and SDL2_gfx's
// filled forms (target: at least 3 times Allegro). All on 800 x 600 at 32
// bits; Drelk's canvas is the headless display's.
//
// Layer: benchmarks. Needs the peers (Allegro 4, SDL2, SDL2_gfx) and Google
// Benchmark. Rates are in points per second, where a shape's points are the
// distinct pixels of Drelk's figure for it, the same count for every peer.
#include <benchmark/benchmark.h>

#include "bench/headless_display.h"

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

// Drelk's headers come before the peers': Allegro defines TRUE and FALSE as
// macros.
#include "app/winmain.h"
#include "display/display.h"
#include "draw/fill_shapes.h"
#include "draw/line_walk.h"
#include "draw/plot.h"
#include "draw/shapes.h"
#include "platform/test_support.h"

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL2_gfxPrimitives.h>

namespace {

constexpr int kCentreX = 400;
constexpr int kCentreY = 300;
constexpr int kRadius = 100;
constexpr int kEllipseWidth = 200;
constexpr int kEllipseHeight = 100;

struct Segment {
  int x1, y1, x2, y2;
};

// Sixteen long lines through the centre, two in each octant, both directions.
std::vector<Segment> CentreLines() {
  std::vector<Segment> out;
  for (int k = 0; k < 16; ++k) {
    const double angle = (k * 22.5 + 5.0) * 3.14159265358979 / 180.0;
    const int dx = static_cast<int>(std::lround(380 * std::cos(angle)));
    const int dy = static_cast<int>(std::lround(280 * std::sin(angle)));
    out.push_back({kCentreX - dx, kCentreY - dy, kCentreX + dx, kCentreY + dy});
  }
  return out;
}

// Lines with both ends at random on the canvas, from a fixed seed.
std::vector<Segment> RandomLines(int count) {
  std::vector<Segment> out;
  std::uint32_t state = 12345u;
  auto next = [&](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
  };
  for (int i = 0; i < count; ++i) out.push_back({next(800), next(600), next(800), next(600)});
  return out;
}

// The line sets by benchmark argument: 0 the sixteen through the centre,
// else that many random lines.
std::vector<Segment> Lines(std::int64_t set) {
  return set == 0 ? CentreLines() : RandomLines(static_cast<int>(set));
}

template <class Trace>
double DistinctPoints(Trace trace) {
  std::set<std::pair<std::int64_t, std::int64_t>> points;
  trace([&](std::int64_t x, std::int64_t y) { points.emplace(x, y); });
  return static_cast<double>(points.size());
}

double LinePoints(std::int64_t set) {
  double total = 0;
  for (const Segment& s : Lines(set))
    total += DistinctPoints([&](auto sink) { TraceLine(s.x1, s.y1, s.x2, s.y2, TraceEverywhere, sink); });
  return total;
}
double CirclePoints() {
  return DistinctPoints([](auto sink) { TraceCircle(kCentreX, kCentreY, kRadius, TraceEverywhere, sink); });
}
double EllipsePoints() {
  return DistinctPoints([](auto sink) {
    TraceEllipse(kCentreX, kCentreY, kEllipseWidth, kEllipseHeight, TraceEverywhere, sink);
  });
}

void Rate(benchmark::State& state, double pointsPerIteration) {
  state.counters["points/s"] = benchmark::Counter(
      pointsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The peers' canvases, made once.
BITMAP* AllegroCanvas = nullptr;
SDL_Surface* SdlSurface = nullptr;
SDL_Renderer* SdlRenderer = nullptr;

// --- lines

void BM_DrelkDrawLine32(benchmark::State& state) {
  const auto lines = Lines(state.range(0));
  for (auto _ : state) {
    for (const Segment& s : lines) DrawLine32(s.x1, s.y1, s.x2, s.y2, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, LinePoints(state.range(0)));
}
void BM_AllegroLine(benchmark::State& state) {
  const auto lines = Lines(state.range(0));
  for (auto _ : state) {
    for (const Segment& s : lines) line(AllegroCanvas, s.x1, s.y1, s.x2, s.y2, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, LinePoints(state.range(0)));
}
void BM_Sdl2GfxLineColor(benchmark::State& state) {
  const auto lines = Lines(state.range(0));
  for (auto _ : state) {
    for (const Segment& s : lines)
      lineColor(SdlRenderer, static_cast<Sint16>(s.x1), static_cast<Sint16>(s.y1),
                static_cast<Sint16>(s.x2), static_cast<Sint16>(s.y2), 0xFFFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, LinePoints(state.range(0)));
}
void BM_DrelkDrawLineFill(benchmark::State& state) {
  const auto lines = Lines(state.range(0));
  for (auto _ : state) {
    for (const Segment& s : lines) DrawLineFill(s.x1, s.y1, s.x2, s.y2, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, LinePoints(state.range(0)));
}

// The line walk's forms alone on plain 800 x 600 x 32 memory, without the
// shape call's lock and checks: 0 the portable walk, 8 and 16 the lane walks
// (a row for a form the processor lacks reports an error and no time).
void BM_LineWalkForm(benchmark::State& state) {
  const auto lines = Lines(state.range(0));
  const std::int64_t form = state.range(1);
  std::vector<std::uint32_t> memory(800 * 600);
  const LineStores<std::uint32_t> to{memory.data(), 800, 600, 0xFFFFFF};
  const TraceWindow window{0, 0, 800, 600};
#if DRELK_X86_KERNELS
  if ((form == 8 && !HasLaneWalk8()) || (form == 16 && !HasLaneWalk16())) {
    state.SkipWithError("this processor lacks the form");
    return;
  }
#else
  if (form != 0) {
    state.SkipWithError("no lane walk on this processor");
    return;
  }
#endif
  for (auto _ : state) {
    for (const Segment& s : lines) {
      const LinePlan plan = PlanLine(s.x1, s.y1, s.x2, s.y2, window);
#if DRELK_X86_KERNELS
      if (form == 16 && LaneWalkFits(to, plan)) {
        StoreLineLanes16(to, plan);
        continue;
      }
      if (form == 8 && LaneWalkFits(to, plan)) {
        StoreLineLanes8(to, plan);
        continue;
      }
#endif
      StoreLinePortable(to, plan);
    }
    benchmark::ClobberMemory();
  }
  Rate(state, LinePoints(state.range(0)));
}

// --- circles

void BM_DrelkDrawCircle32(benchmark::State& state) {
  for (auto _ : state) {
    DrawCircle32(kCentreX, kCentreY, kRadius, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, CirclePoints());
}
void BM_AllegroCircle(benchmark::State& state) {
  for (auto _ : state) {
    circle(AllegroCanvas, kCentreX, kCentreY, kRadius, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, CirclePoints());
}
void BM_Sdl2GfxCircleColor(benchmark::State& state) {
  for (auto _ : state) {
    circleColor(SdlRenderer, kCentreX, kCentreY, kRadius, 0xFFFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, CirclePoints());
}
void BM_DrelkDrawCircleFill(benchmark::State& state) {
  for (auto _ : state) {
    DrawCircleFill(kCentreX, kCentreY, kRadius, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, CirclePoints());
}

// --- ellipses (200 x 100: semi-axes 100 and 50)

void BM_DrelkDrawEllipse32(benchmark::State& state) {
  for (auto _ : state) {
    DrawEllipse32(kCentreX, kCentreY, kEllipseWidth, kEllipseHeight, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, EllipsePoints());
}
void BM_AllegroEllipse(benchmark::State& state) {
  for (auto _ : state) {
    ellipse(AllegroCanvas, kCentreX, kCentreY, kEllipseWidth / 2, kEllipseHeight / 2, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, EllipsePoints());
}
void BM_Sdl2GfxEllipseColor(benchmark::State& state) {
  for (auto _ : state) {
    ellipseColor(SdlRenderer, kCentreX, kCentreY, kEllipseWidth / 2, kEllipseHeight / 2, 0xFFFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, EllipsePoints());
}
void BM_DrelkDrawEllipseFill(benchmark::State& state) {
  for (auto _ : state) {
    DrawEllipseFill(kCentreX, kCentreY, kEllipseWidth, kEllipseHeight, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, EllipsePoints());
}

// --- filled circles and ellipses, against Allegro 4's circlefill and
// ellipsefill and SDL2_gfx's filledCircleColor and filledEllipseColor. Rates
// in pixels per second, the pixels of Drelk's filled figure.

double FilledPixels(bool circle) {
  std::vector<std::pair<std::int64_t, std::int64_t>> rows(601, {1 << 30, -(1 << 30)});
  auto sink = [&](std::int64_t x, std::int64_t y) {
    auto& r = rows[static_cast<std::size_t>(y - kCentreY + 300)];
    r.first = std::min(r.first, x);
    r.second = std::max(r.second, x);
  };
  if (circle)
    TraceCircle(kCentreX, kCentreY, kRadius, TraceEverywhere, sink);
  else
    TraceEllipse(kCentreX, kCentreY, kEllipseWidth, kEllipseHeight, TraceEverywhere, sink);
  double total = 0;
  for (const auto& r : rows)
    if (r.second >= r.first) total += static_cast<double>(r.second - r.first + 1);
  return total;
}

void BM_DrelkFillCircle(benchmark::State& state) {
  for (auto _ : state) {
    FillCircle(kCentreX, kCentreY, kRadius, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, FilledPixels(true));
}
void BM_AllegroCircleFill(benchmark::State& state) {
  for (auto _ : state) {
    circlefill(AllegroCanvas, kCentreX, kCentreY, kRadius, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, FilledPixels(true));
}
void BM_Sdl2GfxFilledCircleColor(benchmark::State& state) {
  for (auto _ : state) {
    filledCircleColor(SdlRenderer, kCentreX, kCentreY, kRadius, 0xFFFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, FilledPixels(true));
}
void BM_DrelkFillEllipse(benchmark::State& state) {
  for (auto _ : state) {
    FillEllipse(kCentreX, kCentreY, kEllipseWidth, kEllipseHeight, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, FilledPixels(false));
}
void BM_AllegroEllipseFill(benchmark::State& state) {
  for (auto _ : state) {
    ellipsefill(AllegroCanvas, kCentreX, kCentreY, kEllipseWidth / 2, kEllipseHeight / 2, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, FilledPixels(false));
}
void BM_Sdl2GfxFilledEllipseColor(benchmark::State& state) {
  for (auto _ : state) {
    filledEllipseColor(SdlRenderer, kCentreX, kCentreY, kEllipseWidth / 2, kEllipseHeight / 2, 0xFFFFFFFF);
    benchmark::ClobberMemory();
  }
  Rate(state, FilledPixels(false));
}

BENCHMARK(BM_DrelkDrawLine32)->ArgName("lines")->Arg(0)->Arg(100)->Arg(2000);
BENCHMARK(BM_AllegroLine)->ArgName("lines")->Arg(0)->Arg(100)->Arg(2000);
BENCHMARK(BM_Sdl2GfxLineColor)->ArgName("lines")->Arg(0)->Arg(100)->Arg(2000);
BENCHMARK(BM_DrelkDrawLineFill)->ArgName("lines")->Arg(0)->Arg(100)->Arg(2000);
BENCHMARK(BM_LineWalkForm)->ArgNames({"lines", "form"})->ArgsProduct({{0, 100, 2000}, {0, 8, 16}});
BENCHMARK(BM_DrelkDrawCircle32);
BENCHMARK(BM_AllegroCircle);
BENCHMARK(BM_Sdl2GfxCircleColor);
BENCHMARK(BM_DrelkDrawCircleFill);
BENCHMARK(BM_DrelkDrawEllipse32);
BENCHMARK(BM_AllegroEllipse);
BENCHMARK(BM_Sdl2GfxEllipseColor);
BENCHMARK(BM_DrelkDrawEllipseFill);
BENCHMARK(BM_DrelkFillCircle);
BENCHMARK(BM_AllegroCircleFill);
BENCHMARK(BM_Sdl2GfxFilledCircleColor);
BENCHMARK(BM_DrelkFillEllipse);
BENCHMARK(BM_AllegroEllipseFill);
BENCHMARK(BM_Sdl2GfxFilledEllipseColor);

bool StartDrelk() { return StartHeadlessDisplay(32); }

bool StartPeers() {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return false;
  set_color_depth(32);
  AllegroCanvas = create_bitmap_ex(32, 800, 600);
  SdlSurface = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
  if (SdlSurface) SdlRenderer = SDL_CreateSoftwareRenderer(SdlSurface);
  return AllegroCanvas && SdlRenderer;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!StartDrelk() || !StartPeers()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_DestroyRenderer(SdlRenderer);
  SDL_FreeSurface(SdlSurface);
  destroy_bitmap(AllegroCanvas);
  ReleaseDirectDraw();
  return 0;
}
