// SDL2 video: starting and stopping SDL's video and events subsystems, the
// full-screen window and its display mode, the icon and the cursor, and
// giving the display back.
//
// Layer: platform backend (SDL2). Needs SDL2 video (sdl2_subsystems.h).
// Full screen is exclusive when the desktop offers the mode's exact size;
// otherwise the window covers the whole desktop and frames are letterboxed
// (see sdl2_present.cpp). Known limits: display 0 only; the depth asked for
// does not change the desktop's depth (frames are converted on present).
#include <cstring>

#include "platform/backend/sdl2/sdl2_video.h"

#include "platform/backend/sdl2/sdl2_subsystems.h"

namespace drelk::platform {

static void Sdl2SetWhy(std::string* why, const char* what) {
  if (why) *why = std::string(what) + ": " + SDL_GetError();
}

// The subsystems the video part runs on.
static constexpr Uint32 kSdl2VideoSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

bool Sdl2StartVideo(Sdl2State& state, std::string* why) {
  if (state.videoStarted) return true;
  // Without this SDL backs the window surface with an OpenGL renderer, whose
  // creation costs 300-400 ms on a software GL; the plain X11 shared-memory
  // surface starts at once and presents faster as well.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!Sdl2StartSubsystem(kSdl2VideoSubsystems, why)) return false;
  // With no display SDL quietly falls back to a driver that draws into
  // memory: the program would run unseen, with no way to end it. Only a
  // driver named on purpose through SDL_VIDEODRIVER is taken as it is.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((!asked || !*asked) && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    if (why) *why = std::string("no display: SDL found only its \"") + driver + "\" video driver";
    Sdl2StopSubsystem(kSdl2VideoSubsystems);
    return false;
  }
  state.videoStarted = true;
  Sdl2WatchDesktop();
  // SDL starts its mouse with the cursor shown; the core may have hidden it
  // before the video started.
  Sdl2ApplyCursor(state);
  return true;
}

void Sdl2StopVideo(Sdl2State& state) {
  if (!state.videoStarted) return;
  state.videoStarted = false;
  Sdl2UnwatchDesktop();
  Sdl2StopSubsystem(kSdl2VideoSubsystems);
}

void Sdl2ApplyCursor(const Sdl2State& state) {
  SDL_ShowCursor(state.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
}

static void Sdl2SetIcon(const Sdl2State& state) {
  const WindowLook& look = state.look;
  if (!state.haveLook || !look.iconArgb || look.iconSize <= 0) return;
  // SDL copies the pixels into the window's icon property, so a header over
  // the core's memory is enough.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(look.iconArgb), look.iconSize, look.iconSize, 32,
      look.iconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(state.window, icon);
  SDL_FreeSurface(icon);
}

// Exclusive full screen at width x height, when the display has that mode.
static SDL_Window* Sdl2CreateExclusiveWindow(const char* title, int width, int height) {
  SDL_DisplayMode want{};
  want.w = width;
  want.h = height;
  SDL_DisplayMode closest{};
  if (!SDL_GetClosestDisplayMode(0, &want, &closest)) return nullptr;
  if (closest.w != width || closest.h != height) return nullptr;
  SDL_Window* window =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                       width, height, SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIDDEN);
  if (!window) return nullptr;
  if (SDL_SetWindowDisplayMode(window, &closest) != 0) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return window;
}

// The whole desktop, in its own mode. Made at the desktop's size: with no
// window manager to resize it, a smaller window stays smaller.
static SDL_Window* Sdl2CreateDesktopWindow(const char* title) {
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return nullptr;
  return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                          desktop.w, desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
}

// A window whose pixels are 16-bit or 24-bit colour in 2 or 4 bytes: the
// formats SDL gives an X11 window surface for.
static bool Sdl2WindowSurfaceDoes(SDL_Window* window) {
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) return false;
  const int bits = SDL_BITSPERPIXEL(format);
  return bits == 15 || bits == 16 || bits == 24;
}

bool Sdl2SetDisplayMode(Sdl2State& state, int width, int height, int bitsPerPixel, std::string* why) {
  if (!state.videoStarted) {
    if (why) *why = "SDL video is not started";
    return false;
  }
  if (width <= 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32)) {
    if (why) *why = "no such display mode";
    return false;
  }
  // A new depth at the same size keeps the window: frames are converted to
  // the window's format on present anyway.
  if (state.window && state.modeWidth == width && state.modeHeight == height) {
    state.modeBitsPerPixel = bitsPerPixel;
    return true;
  }
  // The old window's surface goes with it: the primary surface must not
  // draw into it any more.
  Sdl2LentScreenGoes(state);
  Sdl2ReleaseDisplay(state);

  const char* title = state.haveLook ? state.look.title.c_str() : "";
  state.window = Sdl2CreateExclusiveWindow(title, width, height);
  if (!state.window) state.window = Sdl2CreateDesktopWindow(title);
  if (!state.window) {
    Sdl2SetWhy(why, "SDL_CreateWindow");
    return false;
  }
  // On the usual desktops the window is shown before its surface is asked
  // for: a surface made for the hidden window is made again once the shown
  // one is placed (a second shared-memory image on the way to the first
  // frame). Where the window surface may not do (8 or 30 bits), the way to
  // show frames is settled first, so that a desktop offering none never sees
  // the window, which would take the keyboard's focus with it as it goes.
  const bool surfaceDoes = Sdl2WindowSurfaceDoes(state.window);
  if (!surfaceDoes && !Sdl2PrepareScreen(state, why)) {
    Sdl2ReleaseDisplay(state);
    return false;
  }
  Sdl2SetIcon(state);
  SDL_ShowWindow(state.window);
  SDL_RaiseWindow(state.window);
  if (surfaceDoes && !Sdl2PrepareScreen(state, why)) {
    Sdl2ReleaseDisplay(state);
    return false;
  }
  state.fullScreen = (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0;
  state.modeWidth = width;
  state.modeHeight = height;
  state.modeBitsPerPixel = bitsPerPixel;
  // Events may come before the first frame: map the pointer from the start.
  int windowW = 0;
  int windowH = 0;
  SDL_GetWindowSize(state.window, &windowW, &windowH);
  Sdl2FitViewport(state, windowW, windowH);
  Sdl2ApplyCursor(state);
  return true;
}

void Sdl2ReleaseDisplay(Sdl2State& state) {
  if (state.frameSurface) {
    SDL_FreeSurface(state.frameSurface);
    state.frameSurface = nullptr;
  }
  if (state.wideFrame) {
    SDL_FreeSurface(state.wideFrame);
    state.wideFrame = nullptr;
  }
  state.mappedPixels = nullptr;
  state.frameSurfacePixels = nullptr;
  state.frameSurfacePitch = 0;
  state.frameSurfaceBits = 0;
  Sdl2StopRenderer(state);
  Sdl2OverlapStop(state);
  state.overlapRefused = false;
  state.presentFailureSaid = false;
  // Destroying a full-screen window gives the desktop its mode back.
  if (state.window) {
    SDL_DestroyWindow(state.window);
    state.window = nullptr;
  }
  state.modeWidth = 0;
  state.modeHeight = 0;
  state.viewport = Sdl2Box{};
  state.viewportScreenW = 0;
  state.viewportScreenH = 0;
  state.barsDrawnOn = nullptr;
  state.stretchColumns.clear();
  state.stretchFromW = 0;
  state.stretchToW = 0;
  state.fullScreen = false;
  state.minimised = false;
  state.modifiers = HeldModifiers{};
}

}  // namespace drelk::platform
