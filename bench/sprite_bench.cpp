// Sprite blits and bitmap loading side by side: Drelk's DrawSprite,
// DrawSpriteOpaque, DrawSpriteStretched and LoadBitmapSurface against SDL2
// (SDL_BlitSurface with a colour key, with and without RLE acceleration;
// SDL_BlitScaled; SDL_LoadBMP) and Allegro 4 (masked_blit, blit,
// stretch_blit), and the opaque copy against memcpy of the same bytes.
//
// Layer: benchmarks. Needs the peers (SDL2, Allegro 4) and Google Benchmark.
// Every peer draws onto an 800 x 600 memory surface of the same depth and
// channel layout as Drelk's canvas (5:6:5 or x8r8g8b8), from a sprite of the
// same pixels with the same key (magenta). Rates are in pixels per second:
// the sprite's pixels, key pixels included; for loading, the file's pixels.
// Two key layouts: a quarter of the pixels keyed at random (where run-length
// schemes lose), and a quarter keyed in solid blocks (the top-left 8 x 8 of
// every 16 x 16 tile), and, as the peers' own benchmarks key their sprites,
// one central block of a quarter of the pixels (layout 2).
#include <benchmark/benchmark.h>

#include "bench/headless_display.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

// Drelk's headers come before the peers': Allegro defines TRUE and FALSE as
// macros.
#include "display/bitmap.h"
#include "display/display.h"
#include "display/screen.h"
#include "draw/sprite.h"
#include "platform/test_support.h"

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <SDL2/SDL.h>

namespace {

enum Layout { kRandom = 0, kBlocks = 1, kCentral = 2 };

std::uint32_t KeyOf(int depth) { return depth == 16 ? 0xF81Fu : 0xFF00FFu; }

// The sprite's pixels, row by row, in the depth's layout.
std::vector<std::uint32_t> SpritePixels(int w, int h, int depth, Layout layout) {
  std::mt19937 random(12345);
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
  const std::uint32_t mask = depth == 16 ? 0xFFFFu : 0xFFFFFFu;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t r = random();
      const bool keyed = layout == kRandom   ? (r & 3) == 0
                         : layout == kBlocks ? (x % 16 < 8 && y % 16 < 8)
                                             : (x >= w / 4 && x < w - w / 4 && y >= h / 4 && y < h - h / 4);
      std::uint32_t v = (r >> 8) & mask;
      if (v == KeyOf(depth)) v ^= 1;
      p[static_cast<std::size_t>(y) * w + x] = keyed ? KeyOf(depth) : v;
    }
  return p;
}

void Rate(benchmark::State& state, double pixels) {
  state.counters["pixels/s"] =
      benchmark::Counter(pixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- Drelk: one display at a time, sprites made for it ----------------------

std::map<std::tuple<int, int, int>, LPDIRECTDRAWSURFACE7> g_drelkSprites;

bool DrelkAt(int depth) {
  if (Canvas && ColorDepth == depth) return true;
  for (auto& [k, s] : g_drelkSprites) s->Release();
  g_drelkSprites.clear();
  if (MainWindow) DestroyWindow(MainWindow);
  ReleaseDirectDraw();
  return StartHeadlessDisplay(depth) && ColorDepth == depth;
}

LPDIRECTDRAWSURFACE7 DrelkSprite(int w, int h, int depth, Layout layout) {
  auto& slot = g_drelkSprites[{w * 100000 + h, depth, layout}];
  if (slot) return slot;
  slot = CreateSpriteSurface(w, h);
  if (!slot) return nullptr;
  SetSurfaceColorKey(slot);
  const std::vector<std::uint32_t> p = SpritePixels(w, h, depth, layout);
  auto* base = static_cast<std::uint8_t*>(LockSurface(slot));
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  slot->GetSurfaceDesc(&desc);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(base + static_cast<std::size_t>(y) * desc.lPitch + static_cast<std::size_t>(x) * (depth / 8),
                  &p[static_cast<std::size_t>(y) * w + x], static_cast<std::size_t>(depth / 8));
  UnlockSurface(slot);
  return slot;
}

// ---- SDL2 ---------------------------------------------------------------------

SDL_Surface* SdlSurface(int w, int h, int depth) {
  return SDL_CreateRGBSurfaceWithFormat(0, w, h, depth,
                                        depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888);
}

SDL_Surface* SdlSprite(int w, int h, int depth, Layout layout, bool keyed, bool rle) {
  SDL_Surface* s = SdlSurface(w, h, depth);
  if (!s) return nullptr;
  const std::vector<std::uint32_t> p = SpritePixels(w, h, depth, layout);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(static_cast<std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch +
                      static_cast<std::size_t>(x) * (depth / 8),
                  &p[static_cast<std::size_t>(y) * w + x], static_cast<std::size_t>(depth / 8));
  if (keyed) SDL_SetColorKey(s, SDL_TRUE, KeyOf(depth));
  SDL_SetSurfaceRLE(s, rle ? 1 : 0);
  return s;
}

// ---- Allegro 4 ----------------------------------------------------------------

BITMAP* AllegroSprite(int w, int h, int depth, Layout layout) {
  BITMAP* b = create_bitmap_ex(depth, w, h);
  if (!b) return nullptr;
  const std::vector<std::uint32_t> p = SpritePixels(w, h, depth, layout);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(b->line[y] + static_cast<std::size_t>(x) * (depth / 8), &p[static_cast<std::size_t>(y) * w + x],
                  static_cast<std::size_t>(depth / 8));
  return b;
}

// ---- Keyed sprites: args are size (64 or 800), depth, layout -------------------

int HeightOf(int size) { return size == 800 ? 600 : size; }

void BM_DrelkDrawSprite(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = HeightOf(w), depth = static_cast<int>(state.range(1));
  if (!DrelkAt(depth)) return state.SkipWithError("no display");
  LPDIRECTDRAWSURFACE7 sprite = DrelkSprite(w, h, depth, static_cast<Layout>(state.range(2)));
  if (!sprite) return state.SkipWithError("no sprite");
  for (auto _ : state) {
    DrawSprite(0, 0, 0, 0, w, h, sprite);
    benchmark::ClobberMemory();
  }
  Rate(state, static_cast<double>(w) * h);
}

void SdlKeyed(benchmark::State& state, bool rle) {
  const int w = static_cast<int>(state.range(0)), h = HeightOf(w), depth = static_cast<int>(state.range(1));
  SDL_Surface* sprite = SdlSprite(w, h, depth, static_cast<Layout>(state.range(2)), true, rle);
  SDL_Surface* canvas = SdlSurface(800, 600, depth);
  if (!sprite || !canvas) return state.SkipWithError("no SDL surface");
  SDL_Rect at{0, 0, w, h};
  SDL_BlitSurface(sprite, nullptr, canvas, &at);  // RLE encodes on the first blit
  for (auto _ : state) {
    at = SDL_Rect{0, 0, w, h};
    SDL_BlitSurface(sprite, nullptr, canvas, &at);
    benchmark::ClobberMemory();
  }
  Rate(state, static_cast<double>(w) * h);
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(canvas);
}
void BM_SdlBlitKeyed(benchmark::State& state) { SdlKeyed(state, false); }
void BM_SdlBlitKeyedRle(benchmark::State& state) { SdlKeyed(state, true); }

void BM_AllegroMaskedBlit(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = HeightOf(w), depth = static_cast<int>(state.range(1));
  BITMAP* sprite = AllegroSprite(w, h, depth, static_cast<Layout>(state.range(2)));
  BITMAP* canvas = create_bitmap_ex(depth, 800, 600);
  if (!sprite || !canvas) return state.SkipWithError("no Allegro bitmap");
  for (auto _ : state) {
    masked_blit(sprite, canvas, 0, 0, 0, 0, w, h);
    benchmark::ClobberMemory();
  }
  Rate(state, static_cast<double>(w) * h);
  destroy_bitmap(sprite);
  destroy_bitmap(canvas);
}

void KeyedArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"size", "depth", "blocks"});
  for (int depth : {16, 32})
    for (int size : {64, 800})
      for (int layout : {kRandom, kBlocks, kCentral}) b->Args({size, depth, layout});
}

BENCHMARK(BM_DrelkDrawSprite)->Apply(KeyedArgs);
BENCHMARK(BM_SdlBlitKeyed)->Apply(KeyedArgs);
BENCHMARK(BM_SdlBlitKeyedRle)->Apply(KeyedArgs);
BENCHMARK(BM_AllegroMaskedBlit)->Apply(KeyedArgs);

// ---- Opaque 800 x 600 at 32 bits -------------------------------------------------

void BM_DrelkDrawSpriteOpaque(benchmark::State& state) {
  if (!DrelkAt(32)) return state.SkipWithError("no display");
  LPDIRECTDRAWSURFACE7 sprite = DrelkSprite(800, 600, 32, kRandom);
  for (auto _ : state) {
    DrawSpriteOpaque(0, 0, 0, 0, 800, 600, sprite);
    benchmark::ClobberMemory();
  }
  Rate(state, 800.0 * 600);
}
void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(800 * 600 * 4, 1), to(800 * 600 * 4);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  }
  Rate(state, 800.0 * 600);
}
void BM_SdlBlitOpaque(benchmark::State& state) {
  SDL_Surface* sprite = SdlSprite(800, 600, 32, kRandom, false, false);
  SDL_Surface* canvas = SdlSurface(800, 600, 32);
  for (auto _ : state) {
    SDL_Rect at{0, 0, 800, 600};
    SDL_BlitSurface(sprite, nullptr, canvas, &at);
    benchmark::ClobberMemory();
  }
  Rate(state, 800.0 * 600);
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(canvas);
}
void BM_AllegroBlit(benchmark::State& state) {
  BITMAP* sprite = AllegroSprite(800, 600, 32, kRandom);
  BITMAP* canvas = create_bitmap_ex(32, 800, 600);
  for (auto _ : state) {
    blit(sprite, canvas, 0, 0, 0, 0, 800, 600);
    benchmark::ClobberMemory();
  }
  Rate(state, 800.0 * 600);
  destroy_bitmap(sprite);
  destroy_bitmap(canvas);
}
BENCHMARK(BM_DrelkDrawSpriteOpaque);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_SdlBlitOpaque);
BENCHMARK(BM_AllegroBlit);

// ---- Stretched 64 x 64 at 32 bits onto 128 x 128 (a whole factor, which
// Drelk copies as doubled pixels) and onto 100 x 100 (not a whole multiple);
// rate in destination pixels ----

void BM_DrelkDrawSpriteStretched(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  if (!DrelkAt(32)) return state.SkipWithError("no display");
  LPDIRECTDRAWSURFACE7 sprite = DrelkSprite(64, 64, 32, kRandom);
  for (auto _ : state) {
    DrawSpriteStretched(10, 10, 0, 0, 64, 64, size, size, sprite);
    benchmark::ClobberMemory();
  }
  Rate(state, static_cast<double>(size) * size);
}
void BM_SdlBlitScaled(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  SDL_Surface* sprite = SdlSprite(64, 64, 32, kRandom, false, false);
  SDL_Surface* canvas = SdlSurface(800, 600, 32);
  for (auto _ : state) {
    SDL_Rect at{10, 10, size, size};
    SDL_BlitScaled(sprite, nullptr, canvas, &at);
    benchmark::ClobberMemory();
  }
  Rate(state, static_cast<double>(size) * size);
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(canvas);
}
void BM_AllegroStretchBlit(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  BITMAP* sprite = AllegroSprite(64, 64, 32, kRandom);
  BITMAP* canvas = create_bitmap_ex(32, 800, 600);
  for (auto _ : state) {
    stretch_blit(sprite, canvas, 0, 0, 64, 64, 10, 10, size, size);
    benchmark::ClobberMemory();
  }
  Rate(state, static_cast<double>(size) * size);
  destroy_bitmap(sprite);
  destroy_bitmap(canvas);
}
BENCHMARK(BM_DrelkDrawSpriteStretched)->ArgName("to")->Arg(128)->Arg(100);
BENCHMARK(BM_SdlBlitScaled)->ArgName("to")->Arg(128)->Arg(100);
BENCHMARK(BM_AllegroStretchBlit)->ArgName("to")->Arg(128)->Arg(100);

// ---- Loading a 1024 x 1024 24-bit file -------------------------------------------

std::string g_bigFile;

void BM_DrelkLoadBitmapSurface(benchmark::State& state) {
  if (!DrelkAt(32)) return state.SkipWithError("no display");
  for (auto _ : state) {
    LPDIRECTDRAWSURFACE7 s = LoadBitmapSurface(g_bigFile.c_str());
    if (!s) return state.SkipWithError("not loaded");
    s->Release();
  }
  Rate(state, 1024.0 * 1024);
}
void BM_SdlLoadBMP(benchmark::State& state) {
  for (auto _ : state) {
    SDL_Surface* s = SDL_LoadBMP(g_bigFile.c_str());
    if (!s) return state.SkipWithError("not loaded");
    SDL_FreeSurface(s);
  }
  Rate(state, 1024.0 * 1024);
}
BENCHMARK(BM_DrelkLoadBitmapSurface);
BENCHMARK(BM_SdlLoadBMP);

// A 1024 x 1024 24-bit bottom-up file of random pixels.
bool WriteBigFile() {
  g_bigFile = "/tmp/drelk-sprite-bench-" + std::to_string(getpid()) + ".bmp";
  const std::uint32_t stride = 1024 * 3, image = stride * 1024;
  std::vector<std::uint8_t> b(54 + image);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<std::uint32_t>(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 1024, 4);
  put(22, 1024, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, image, 4);
  std::mt19937 random(7);
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(random());
  std::ofstream out(g_bigFile, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0 || !WriteBigFile()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& [k, s] : g_drelkSprites) s->Release();
  ReleaseDirectDraw();
  std::remove(g_bigFile.c_str());
  return 0;
}
