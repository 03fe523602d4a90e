// SDL2 presentation: the finished frame goes to the window surface (X11
// shared-memory image) and on to the screen.
//
// Layer: platform backend (SDL2). Needs SDL2 video.
// Path chosen by measurement under Xvfb, 800 x 600 x 32 (bench/bare_sdl_program):
// the window surface without SDL's texture framebuffer starts in 0.25 s and
// presents ~1800 frames a second; the software, opengl and opengles2
// renderers need 0.55-0.6 s to the first frame and give 270-540 frames a
// second. When the window surface has the frame's size and format, each
// frame is copied row by row; otherwise SDL converts (16-bit frames) and
// scales with the aspect kept (desktop full screen) into a centred viewport
// with black bars. Where the desktop's format has no window surface (a
// 30-bit desktop) frames go through a renderer (sdl2_present_renderer.cpp);
// where it has neither (an 8-bit desktop) the display mode is refused. Every
// SDL result is looked at: the first failure to show a frame is said on
// stderr. No vsync. Known limits: nearest-pixel scaling.
#include <cstdio>
#include <cstring>

#include "platform/backend/sdl2/sdl2_audio.h"
#include "platform/backend/sdl2/sdl2_video.h"
#include "platform/ddraw/pixels.h"

namespace drelk::platform {

void Sdl2FitViewport(Sdl2State& state, int screenW, int screenH) {
  state.viewport = Sdl2Letterbox(state.modeWidth, state.modeHeight, screenW, screenH);
  state.viewportScreenW = screenW;
  state.viewportScreenH = screenH;
  state.barsDrawnOn = nullptr;
}

static Uint32 Sdl2FrameFormat(int bitsPerPixel) {
  return bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
}

// A surface header over the frame's memory. The primary surface keeps its
// memory for the display's life, so this is made once per display mode.
static SDL_Surface* Sdl2FrameSurface(Sdl2State& state, const FrameView& frame) {
  if (state.frameSurface && state.frameSurfacePixels == frame.pixels &&
      state.frameSurfacePitch == frame.pitch && state.frameSurfaceBits == frame.bitsPerPixel &&
      state.frameSurface->w == frame.width && state.frameSurface->h == frame.height) {
    return state.frameSurface;
  }
  if (state.frameSurface) SDL_FreeSurface(state.frameSurface);
  state.frameSurface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<void*>(frame.pixels), frame.width, frame.height, frame.bitsPerPixel, frame.pitch,
      Sdl2FrameFormat(frame.bitsPerPixel));
  state.frameSurfacePixels = frame.pixels;
  state.frameSurfacePitch = frame.pitch;
  state.frameSurfaceBits = frame.bitsPerPixel;
  return state.frameSurface;
}

static void Sdl2CopyRows(const FrameView& frame, SDL_Surface* screen) {
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * (frame.bitsPerPixel / 8);
  auto* to = static_cast<std::uint8_t*>(screen->pixels);
  const auto* from = static_cast<const std::uint8_t*>(frame.pixels);
  if (screen->pitch == frame.pitch && rowBytes == static_cast<std::size_t>(frame.pitch)) {
    std::memcpy(to, from, rowBytes * static_cast<std::size_t>(frame.height));
    return;
  }
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(to + static_cast<std::ptrdiff_t>(y) * screen->pitch,
                from + static_cast<std::ptrdiff_t>(y) * frame.pitch, rowBytes);
  }
}

// The frame in the window surface's format, for a plain stretch.
static SDL_Surface* Sdl2InScreenFormat(Sdl2State& state, SDL_Surface* source, SDL_Surface* screen) {
  const Uint32 format = screen->format->format;
  if (source->format->format == format) return source;
  SDL_Surface*& wide = state.wideFrame;
  if (!wide || wide->w != source->w || wide->h != source->h || wide->format->format != format) {
    if (wide) SDL_FreeSurface(wide);
    wide = SDL_CreateRGBSurfaceWithFormat(0, source->w, source->h, screen->format->BitsPerPixel, format);
    if (!wide) return nullptr;
  }
  if (SDL_BlitSurface(source, nullptr, wide, nullptr) != 0) return nullptr;
  return wide;
}

// Black in the parts of the window surface the viewport leaves uncovered.
static bool Sdl2FillBars(SDL_Surface* screen, const Sdl2Box& view) {
  const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
  const SDL_Rect bars[4] = {
      {0, 0, screen->w, view.y},
      {0, view.y + view.h, screen->w, screen->h - view.y - view.h},
      {0, view.y, view.x, view.h},
      {view.x + view.w, view.y, screen->w - view.x - view.w, view.h},
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0 && SDL_FillRect(screen, &bar, black) != 0) return false;
  }
  return true;
}

// The frame (already in the window surface's format) stretched into the
// viewport by the core's nearest-pixel kernel: the same 16.16 steps from the
// middle of the first pixel as SDL_BlitScaled, so the pointer's way back
// (Sdl2ToDisplay) reads what is shown, but rows that repeat the row above
// are copied whole, and whole-factor enlargements lay runs. False when the
// surface's pixel size is not one the kernel has (SDL stretches those).
static bool Sdl2Stretch(Sdl2State& state, SDL_Surface* source, SDL_Surface* screen, const Sdl2Box& view) {
  const int bytes = screen->format->BytesPerPixel;
  if ((bytes != 2 && bytes != 4) || source->format->BytesPerPixel != bytes) return false;
  if (state.stretchFromW != source->w || state.stretchToW != view.w ||
      state.stretchColumns.size() != static_cast<std::size_t>(view.w)) {
    state.stretchColumns.resize(static_cast<std::size_t>(view.w));
    state.stretchFactor = StretchColumns(source->w, view.w, state.stretchColumns.data());
    state.stretchFromW = source->w;
    state.stretchToW = view.w;
  }
  const PixelSpan to{static_cast<std::uint8_t*>(screen->pixels) +
                         static_cast<std::ptrdiff_t>(view.y) * screen->pitch +
                         static_cast<std::ptrdiff_t>(view.x) * bytes,
                     screen->pitch, view.w, view.h};
  const PixelSpan from{static_cast<std::uint8_t*>(source->pixels), source->pitch, source->w, source->h};
  if (bytes == 4) {
    ScaledCopyPixels<std::uint32_t, false>(to, from, 0, 0, state.stretchColumns.data(), state.stretchFactor);
  } else {
    ScaledCopyPixels<std::uint16_t, false>(to, from, 0, 0, state.stretchColumns.data(), state.stretchFactor);
  }
  return true;
}

// A frame of another shape than the window surface: converted where its
// format differs, stretched into the viewport, bars drawn once per surface.
// Returns the part of the window the desktop must be sent (all of it when the
// bars were drawn anew), or false with the failure said.
static bool Sdl2PresentScaled(Sdl2State& state, SDL_Surface* source, SDL_Surface* screen, SDL_Rect* changed) {
  const Sdl2Box& view = state.viewport;
  source = Sdl2InScreenFormat(state, source, screen);
  if (!source) {
    Sdl2PresentFailed(state, "converting the frame to the window's format");
    return false;
  }
  const bool lock = SDL_MUSTLOCK(screen);
  if (lock && SDL_LockSurface(screen) != 0) {
    Sdl2PresentFailed(state, "SDL_LockSurface");
    return false;
  }
  const bool stretched = Sdl2Stretch(state, source, screen, view);
  if (lock) SDL_UnlockSurface(screen);
  SDL_Rect to{view.x, view.y, view.w, view.h};
  if (!stretched && SDL_BlitScaled(source, nullptr, screen, &to) != 0) {
    Sdl2PresentFailed(state, "SDL_BlitScaled");
    return false;
  }
  // Whole rows of the window are sent, side bars and all: the X server puts
  // a shared-memory image whose rows start at its left edge and span its
  // width straight into the window (one copy a row), but a part that starts
  // further in goes through a scratch pixmap and a general copy, which at
  // 1920 x 1080 took it more time than the whole-row copy of a third more
  // bytes.
  *changed = SDL_Rect{0, view.y, screen->w, view.h};
  if (state.barsDrawnOn == screen) return true;
  if (!Sdl2FillBars(screen, view)) {
    Sdl2PresentFailed(state, "SDL_FillRect");
    return false;
  }
  state.barsDrawnOn = screen;
  *changed = SDL_Rect{0, 0, screen->w, screen->h};
  return true;
}

bool Sdl2PrepareScreen(Sdl2State& state, std::string* why) {
  if (SDL_GetWindowSurface(state.window)) return true;
  const std::string surfaceError = SDL_GetError();
  if (Sdl2StartRenderer(state, why)) return true;
  if (why) *why = "the desktop cannot show frames: SDL_GetWindowSurface: " + surfaceError + "; " + *why;
  return false;
}

void Sdl2PresentFailed(Sdl2State& state, const char* what) {
  if (state.presentFailureSaid) return;
  state.presentFailureSaid = true;
  std::fprintf(stderr, "drelk: a frame could not be shown: %s: %s\n", what, SDL_GetError());
}

bool Sdl2MapScreen(Sdl2State& state, int width, int height, int bitsPerPixel, std::uint8_t** pixels,
                   int* pitch) {
  state.mappedPixels = nullptr;
  if (!state.window || state.renderer || (bitsPerPixel != 16 && bitsPerPixel != 32)) return false;
  int windowW = 0;
  int windowH = 0;
  SDL_GetWindowSize(state.window, &windowW, &windowH);
  if (windowW != width || windowH != height) return false;
  SDL_Surface* screen = SDL_GetWindowSurface(state.window);
  if (!screen || SDL_MUSTLOCK(screen) || screen->w != width || screen->h != height) return false;
  if (screen->format->format != Sdl2FrameFormat(bitsPerPixel)) return false;
  Sdl2FitViewport(state, screen->w, screen->h);
  // Where frames can be put without waiting for the X server, the primary
  // surface keeps memory of its own: the copy out of it into a free image
  // costs less than the wait.
  if (Sdl2OverlapReady(state, width, height, bitsPerPixel)) return false;
  state.mappedPixels = screen->pixels;
  *pixels = static_cast<std::uint8_t*>(screen->pixels);
  *pitch = screen->pitch;
  return true;
}

void Sdl2UnmapScreen(Sdl2State& state) { state.mappedPixels = nullptr; }

static void Sdl2ShowFrame(Sdl2State& state, const FrameView& frame);

void Sdl2Present(Sdl2State& state, const FrameView& frame) {
  Sdl2ShowFrame(state, frame);
  // The sound device waits for the first frame (sdl2_audio.h).
  if (!state.frameShown) {
    state.frameShown = true;
    Sdl2AudioFrameShown();
  }
}

static void Sdl2ShowFrame(Sdl2State& state, const FrameView& frame) {
  if (!state.window || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  if (state.mappedPixels && frame.pixels == state.mappedPixels) {
    // The primary surface is the window surface: it only has to be shown.
    if (SDL_UpdateWindowSurface(state.window) != 0) Sdl2PresentFailed(state, "SDL_UpdateWindowSurface");
    return;
  }
  if (frame.bitsPerPixel != 16 && frame.bitsPerPixel != 32) return;
  if (state.renderer) {
    Sdl2PresentRendered(state, frame);
    return;
  }
  // Cheap once made: SDL hands back the same surface until the window's size
  // changes, and makes a new one then.
  SDL_Surface* screen = SDL_GetWindowSurface(state.window);
  if (!screen) return Sdl2PresentFailed(state, "SDL_GetWindowSurface");
  if (screen->w != state.viewportScreenW || screen->h != state.viewportScreenH) {
    Sdl2FitViewport(state, screen->w, screen->h);
  }
  const Sdl2Box& view = state.viewport;
  const bool sameShape = view.w == frame.width && view.h == frame.height && view.x == 0 &&
                         view.y == 0 && screen->w == frame.width && screen->h == frame.height;
  const bool sameFormat = screen->format->format == Sdl2FrameFormat(frame.bitsPerPixel);
  if (sameShape && sameFormat && Sdl2OverlapPresent(state, frame)) return;
  // SDL's put must not overtake one of ours still on its way.
  Sdl2OverlapSettle(state);
  if (sameShape && sameFormat) {
    const bool lock = SDL_MUSTLOCK(screen);
    if (lock && SDL_LockSurface(screen) != 0) return Sdl2PresentFailed(state, "SDL_LockSurface");
    Sdl2CopyRows(frame, screen);
    if (lock) SDL_UnlockSurface(screen);
  } else {
    SDL_Surface* source = Sdl2FrameSurface(state, frame);
    if (!source) return Sdl2PresentFailed(state, "SDL_CreateRGBSurfaceWithFormatFrom");
    if (!sameShape) {
      SDL_Rect changed{};
      if (!Sdl2PresentScaled(state, source, screen, &changed)) return;
      if (SDL_UpdateWindowSurfaceRects(state.window, &changed, 1) != 0)
        Sdl2PresentFailed(state, "SDL_UpdateWindowSurfaceRects");
      return;
    }
    if (SDL_BlitSurface(source, nullptr, screen, nullptr) != 0) return Sdl2PresentFailed(state, "SDL_BlitSurface");
  }
  if (SDL_UpdateWindowSurface(state.window) != 0) Sdl2PresentFailed(state, "SDL_UpdateWindowSurface");
}

}  // namespace drelk::platform
