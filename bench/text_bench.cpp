// Text drawing, side by side: the font engine's cached glyph runs against
// SDL2_ttf's solid rendering, and against a blit of the string SDL2_ttf
// rendered once (8-bit keyed and 32-bit keyed), for the status-line string the system draws
// every frame ("32 Fps - 060", 12 pixel bold cell, Arial Cyr).
//
// Layer: benchmark. Needs fontconfig (to give SDL2_ttf the same file the
// engine uses), SDL2 and SDL2_ttf. The engine is asked for its font on every
// iteration, as the system creates its font per string; SDL2_ttf keeps one
// open font and pays for a new surface, the blit and the free per string,
// which is how it is meant to be used for changing text.
//
// Limits: SDL2_ttf sizes by em (whole points at 72 dpi): 11 is the em
// nearest the engine's 12 pixel cell (an em of 10.74 pixels).
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/headless_display.h"
#include "display/text.h"
#include "platform/gdi/font_engine.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr char kStatus[] = "32 Fps - 060";
constexpr int kTtfPoints = 11;

// The file fontconfig gives for Arial bold, and whether it is a bold face.
std::string ArialBoldFile(bool& isBold) {
  std::string path;
  isBold = false;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial:bold"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    int weight = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch) isBold = weight >= FC_WEIGHT_BOLD;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
}

// An 800 x 600 x 32 memory screen and the status string as bytes.
struct EngineScreen {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight * 4);
  drelk::platform::PixelTarget target{pixels.data(), kWidth * 4, kWidth, kHeight, 4};
  const std::uint8_t* text = reinterpret_cast<const std::uint8_t*>(kStatus);
  int length = static_cast<int>(std::strlen(kStatus));

  void DrawStatus(bool opaque) {
    using namespace drelk::platform;
    DrawText(FindFont(12, 700, false, "Arial Cyr"), text, length, 10, 10, target, 0x00FFFF00u, opaque, 0x80u);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
};

// The font is looked up per string, glyphs come from the cache (the first
// string of the run fills it). Arg 1: opaque, TextOutA's default mode.
void EngineStatusLine(benchmark::State& state) {
  EngineScreen screen;
  const bool opaque = state.range(0) != 0;
  drelk::platform::ResetFontEngine();
  screen.DrawStatus(opaque);
  for (auto _ : state) screen.DrawStatus(opaque);
  drelk::platform::ResetFontEngine();
}
BENCHMARK(EngineStatusLine)->ArgName("opaque")->Arg(0)->Arg(1);

// The first string after a reset: fontconfig set-up and match, face, size
// and glyphs.
void EngineStatusLineCold(benchmark::State& state) {
  EngineScreen screen;
  for (auto _ : state) {
    drelk::platform::ResetFontEngine();
    screen.DrawStatus(false);
  }
  drelk::platform::ResetFontEngine();
}
BENCHMARK(EngineStatusLineCold)->Unit(benchmark::kMillisecond);

// SDL2_ttf with the status line's face (bold where the file is not) and an
// 800 x 600 32-bit screen to blit onto; ok false, with the benchmark told
// why, when any of them could not be had.
struct TtfPeer {
  TTF_Font* font = nullptr;
  SDL_Surface* screen = nullptr;
  bool started = false;
  bool ok = false;

  explicit TtfPeer(benchmark::State& state) {
    bool isBold = false;
    const std::string file = ArialBoldFile(isBold);
    if (file.empty() || TTF_Init() != 0) {
      state.SkipWithError("no font file or TTF_Init failed");
      return;
    }
    started = true;
    font = TTF_OpenFont(file.c_str(), kTtfPoints);
    screen = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (!font || !screen) {
      state.SkipWithError("TTF_OpenFont or SDL_CreateRGBSurfaceWithFormat failed");
      return;
    }
    if (!isBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    ok = true;
  }
  ~TtfPeer() {
    if (screen) SDL_FreeSurface(screen);
    if (font) TTF_CloseFont(font);
    if (started) TTF_Quit();
  }
  TtfPeer(const TtfPeer&) = delete;
  TtfPeer& operator=(const TtfPeer&) = delete;
};

void SdlTtfSolidStatusLine(benchmark::State& state) {
  TtfPeer peer(state);
  if (!peer.ok) return;
  const SDL_Color colour{255, 255, 0, 255};
  for (auto _ : state) {
    SDL_Surface* line = TTF_RenderUTF8_Solid(peer.font, kStatus, colour);
    SDL_Rect where{10, 10, 0, 0};
    if (line) SDL_BlitSurface(line, nullptr, peer.screen, &where);
    SDL_FreeSurface(line);
    benchmark::DoNotOptimize(peer.screen->pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SdlTtfSolidStatusLine);

// The same string rendered once by SDL2_ttf and then only blitted, keyed, per
// iteration: what a game that caches its rendered strings pays. Arg 8: the
// solid rendering's own 8-bit surface (its index 0 keyed); arg 32: that
// surface converted once to the screen's 32-bit format, its background keyed.
void SdlTtfPrerenderedBlit(benchmark::State& state) {
  TtfPeer peer(state);
  if (!peer.ok) return;
  SDL_Surface* line = TTF_RenderUTF8_Solid(peer.font, kStatus, SDL_Color{255, 255, 0, 255});
  if (line && state.range(0) == 32) {
    SDL_Surface* wide = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(line);
    line = wide;
    if (line) SDL_SetColorKey(line, SDL_TRUE, SDL_MapRGB(line->format, 0, 0, 0));
  }
  if (!line) {
    state.SkipWithError("the string could not be rendered");
    return;
  }
  for (auto _ : state) {
    SDL_Rect where{10, 10, 0, 0};
    SDL_BlitSurface(line, nullptr, peer.screen, &where);
    benchmark::DoNotOptimize(peer.screen->pixels);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(line);
}
BENCHMARK(SdlTtfPrerenderedBlit)->ArgName("bits")->Arg(8)->Arg(32);

// The whole system path the demonstration takes per string: PrintText takes
// the canvas's device context, creates and selects its font, draws, gives
// the context back and deletes the font.
void PrintTextAtDepth(benchmark::State& state, int depth) {
  if (!StartHeadlessDisplay(depth)) {
    state.SkipWithError("the headless display did not start");
    return;
  }
  for (auto _ : state) {
    PrintText(30, 15, 12, 0x0028FFFF, kStatus);
    benchmark::ClobberMemory();
  }
  ReleaseDirectDraw();
}

void PrintTextStatusLine(benchmark::State& state) { PrintTextAtDepth(state, 32); }
BENCHMARK(PrintTextStatusLine);

// The same on an 8-bit (palette) and a 16-bit canvas, where a glyph row is
// one store of bytes or of 16-bit words.
void PrintTextStatusLineDepth(benchmark::State& state) { PrintTextAtDepth(state, static_cast<int>(state.range(0))); }
BENCHMARK(PrintTextStatusLineDepth)->ArgName("bits")->Arg(8)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
