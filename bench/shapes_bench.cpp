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
#include <cstring>
#include <immintrin.h>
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

// The filled figure's row spans: for each row it crosses, the first and last
// column, from the outline's own points.
struct RowSpan {
  int y, left, right;  // right inclusive
};
std::vector<RowSpan> FilledRows(bool circle) {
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
  std::vector<RowSpan> out;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].second >= rows[i].first)
      out.push_back({static_cast<int>(i) + kCentreY - 300, static_cast<int>(rows[i].first),
                     static_cast<int>(rows[i].second)});
  return out;
}

double FilledPixels(bool circle) {
  double total = 0;
  for (const RowSpan& r : FilledRows(circle)) total += r.right - r.left + 1;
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

// --- the bound: the filled figures' bytes alone. The same row spans at the
// same addresses of the canvas, each row one store kernel call and nothing
// else (no outline, no checks): kernel 0 memset, 1 rep stosb, 2 AVX2
// 32-byte stores (aligned between unaligned ends), 3 AVX-512 64-byte
// aligned stores with masked ends, 4 the same as non-temporal stores past
// the caches where the line is whole. figure 1 the circle, 0 the ellipse.

struct CanvasMemory {
  std::uint8_t* pixels = nullptr;
  long pitch = 0;
};
CanvasMemory CanvasBytes() {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  CanvasMemory out;
  if (Canvas->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return out;
  out.pixels = static_cast<std::uint8_t*>(desc.lpSurface);
  out.pitch = desc.lPitch;
  Canvas->Unlock(nullptr);
  return out;
}

void StoreRepStosb(std::uint8_t* at, std::size_t bytes) {
  asm volatile("rep stosb" : "+D"(at), "+c"(bytes) : "a"(0xFF) : "memory");
}

__attribute__((target("avx2"))) void StoreAvx2(std::uint8_t* at, std::size_t bytes) {
  const __m256i v = _mm256_set1_epi32(0x00FFFFFF);
  std::uint8_t* const last = at + bytes - 32;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
  for (std::uint8_t* p = at + 32 - (reinterpret_cast<std::uintptr_t>(at) & 31u); p < last; p += 32)
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(last), v);
}

__attribute__((target("avx512f,avx512bw"))) void StoreAvx512(std::uint8_t* at, std::size_t bytes) {
  const __m512i v = _mm512_set1_epi32(0x00FFFFFF);
  std::uint8_t* const end = at + bytes;
  std::uint8_t* p = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{63});
  const unsigned head = static_cast<unsigned>(at - p);
  __mmask64 mask = ~std::uint64_t{0} << head;
  for (; p + 64 <= end; p += 64, mask = ~std::uint64_t{0}) _mm512_mask_storeu_epi8(p, mask, v);
  if (p < end) _mm512_mask_storeu_epi8(p, mask & (~std::uint64_t{0} >> (64 - (end - p))), v);
}

__attribute__((target("avx512f,avx512bw"))) void StoreAvx512Streaming(std::uint8_t* at, std::size_t bytes) {
  const __m512i v = _mm512_set1_epi32(0x00FFFFFF);
  std::uint8_t* const end = at + bytes;
  std::uint8_t* p = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{63});
  if (p < at) {
    _mm512_mask_storeu_epi8(p, (~std::uint64_t{0} << (at - p)) & (~std::uint64_t{0} >> (p + 64 > end ? p + 64 - end : 0)), v);
    p += 64;
  }
  for (; p + 64 <= end; p += 64) _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
  if (p < end) _mm512_mask_storeu_epi8(p, ~std::uint64_t{0} >> (64 - (end - p)), v);
  _mm_sfence();
}

void BM_BoundRowStores(benchmark::State& state) {
  const bool circle = state.range(1) != 0;
  const std::vector<RowSpan> rows = FilledRows(circle);
  const CanvasMemory canvas = CanvasBytes();
  if (!canvas.pixels) {
    state.SkipWithError("no canvas memory");
    return;
  }
  void (*store)(std::uint8_t*, std::size_t) = nullptr;
  switch (state.range(0)) {
    case 0: store = [](std::uint8_t* at, std::size_t bytes) { std::memset(at, 0xFF, bytes); }; break;
    case 1: store = StoreRepStosb; break;
    case 2: store = StoreAvx2; break;
    case 3: store = StoreAvx512; break;
    default: store = StoreAvx512Streaming; break;
  }
  for (auto _ : state) {
    for (const RowSpan& r : rows)
      store(canvas.pixels + r.y * canvas.pitch + r.left * 4, static_cast<std::size_t>(r.right - r.left + 1) * 4);
    benchmark::ClobberMemory();
  }
  Rate(state, FilledPixels(circle));
}

// --- the bound of one call per point: the fill-based circle's and
// ellipse's points laid out as their rectangles in blocks, as the fill-based
// routines lay them, and one out-of-line call of Blt's form per point that
// does nothing. What a fill-based shape costs with a Blt of no work at all.

[[gnu::noinline]] HRESULT NoWorkBlt(IDirectDrawSurface7* surface, LPRECT destRect, LPDIRECTDRAWSURFACE7 source,
                                   LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) {
  asm volatile("" : : "r"(surface), "r"(destRect), "r"(source), "r"(sourceRect), "r"(flags), "r"(fx) : "memory");
  return DD_OK;
}

void BM_BoundCallPerPoint(benchmark::State& state) {
  const bool circle = state.range(0) != 0;
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0xFFFFFF;
  for (auto _ : state) {
    RECT points[256];
    std::size_t count = 0;
    auto flush = [&] {
      for (std::size_t i = 0; i < count; ++i)
        NoWorkBlt(Canvas, &points[i], nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
      count = 0;
    };
    auto sink = [&](std::int64_t x, std::int64_t y) {
      if (x < INT32_MIN || x >= INT32_MAX || y < INT32_MIN || y >= INT32_MAX) return;
      points[count++] = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + 1),
                             static_cast<LONG>(y + 1)};
      if (count == 256) flush();
    };
    if (circle)
      TraceCircle(kCentreX, kCentreY, kRadius, TraceEverywhere, sink);
    else
      TraceEllipse(kCentreX, kCentreY, kEllipseWidth, kEllipseHeight, TraceEverywhere, sink);
    flush();
    benchmark::ClobberMemory();
  }
  Rate(state, circle ? CirclePoints() : EllipsePoints());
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
BENCHMARK(BM_BoundRowStores)->ArgNames({"kernel", "circle"})->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}});
BENCHMARK(BM_BoundCallPerPoint)->ArgName("circle")->Arg(1)->Arg(0);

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
