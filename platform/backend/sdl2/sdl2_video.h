// The SDL2 video part's shared state and the routines its files give each
// other.
//
// Layer: platform backend (SDL2). Included only by platform/backend/sdl2/*.cpp;
// nothing outside this folder sees SDL. One Sdl2State lives in the video
// driver's object; every routine here takes it explicitly.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/keys.h"
#include "platform/backend/video.h"
#include "platform/intake.h"
#include "platform/backend/sdl2/sdl2_mapping.h"

namespace drelk::platform {

struct Sdl2Overlap;

struct Sdl2State {
  bool videoStarted = false;
  bool cursorVisible = true;  // applied whenever SDL may have reset it

  // The window and what it was asked to show.
  SDL_Window* window = nullptr;
  WindowLook look;
  bool haveLook = false;
  int modeWidth = 0;  // the display mode the core set (800 x 600)
  int modeHeight = 0;
  int modeBitsPerPixel = 32;

  // Where the frame lands in the window surface; the rest is black bars.
  Sdl2Box viewport;
  int viewportScreenW = 0;  // the window surface size the viewport was made for
  int viewportScreenH = 0;

  // A surface header over the core's frame memory, for SDL's converting and
  // scaling blits. Made again only when the frame's memory or shape changes.
  SDL_Surface* frameSurface = nullptr;
  const void* frameSurfacePixels = nullptr;
  int frameSurfacePitch = 0;
  int frameSurfaceBits = 0;
  // A frame to be scaled whose format is not the window surface's (16-bit
  // frames) is first converted here with SDL's fast converter, so that the
  // scaling is a same-format stretch rather than SDL's slow general blitter.
  SDL_Surface* wideFrame = nullptr;
  // The scaled path's column table (source column of each viewport column)
  // and its whole repeat factor, for the viewport it was made for.
  std::vector<std::int32_t> stretchColumns;
  int stretchFactor = 0;
  int stretchFromW = 0;
  int stretchToW = 0;
  // The window surface whose bars are black already: until the surface or
  // the viewport changes, or the window is exposed again, a scaled frame
  // draws only the viewport and sends only its rows to the desktop.
  SDL_Surface* barsDrawnOn = nullptr;

  // The window surface's pixels, lent to the core as the primary surface's
  // memory (see Sdl2MapScreen); null when not lent.
  void* mappedPixels = nullptr;

  // The X11 present that does not wait for the server's copy
  // (sdl2_overlap.cpp); refused once it cannot be had for this window.
  Sdl2Overlap* overlap = nullptr;
  bool overlapRefused = false;

  // Where the desktop's format has no window surface (a 30-bit desktop):
  // frames go through a renderer and a texture instead.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // A failure to show a frame is said once on stderr, not once a frame.
  bool presentFailureSaid = false;
  // The first frame has been shown (the sound device opens then).
  bool frameShown = false;

  // Event bookkeeping.
  bool fullScreen = false;  // the window's, from its creation (never toggled)
  bool minimised = false;
  HeldModifiers modifiers;
};

// sdl2_video.cpp
// Starts SDL's video and events subsystems (once); Sdl2StopVideo stops them.
bool Sdl2StartVideo(Sdl2State& state, std::string* why);
void Sdl2StopVideo(Sdl2State& state);
bool Sdl2SetDisplayMode(Sdl2State& state, int width, int height, int bitsPerPixel, std::string* why);
void Sdl2ReleaseDisplay(Sdl2State& state);
void Sdl2ApplyCursor(const Sdl2State& state);

// sdl2_present.cpp
// Makes ready the way frames reach the new window: its surface, else a
// renderer. False (with SDL's reasons) when the desktop offers neither, as
// on an 8-bit desktop.
bool Sdl2PrepareScreen(Sdl2State& state, std::string* why);
void Sdl2Present(Sdl2State& state, const FrameView& frame);
// One line on stderr, the first time showing a frame fails.
void Sdl2PresentFailed(Sdl2State& state, const char* what);

// sdl2_overlap.cpp: an unscaled frame of the window's size and format is
// copied into a shared-memory image of our own and put without waiting for
// the X server; false (nothing done) where that cannot be had. Settle waits
// until the server is done with every image put; Stop releases them (before
// the window goes).
bool Sdl2OverlapReady(Sdl2State& state, int width, int height, int bitsPerPixel);
bool Sdl2OverlapPresent(Sdl2State& state, const FrameView& frame);
void Sdl2OverlapSettle(Sdl2State& state);
void Sdl2OverlapStop(Sdl2State& state);

// sdl2_present_renderer.cpp: the renderer way, for desktops without a window
// surface.
bool Sdl2StartRenderer(Sdl2State& state, std::string* why);
void Sdl2PresentRendered(Sdl2State& state, const FrameView& frame);
void Sdl2StopRenderer(Sdl2State& state);
// Lends the window surface's memory when it has the mode's size and format.
bool Sdl2MapScreen(Sdl2State& state, int width, int height, int bitsPerPixel, std::uint8_t** pixels,
                   int* pitch);
void Sdl2UnmapScreen(Sdl2State& state);
// Fits the viewport to a window surface of screenW x screenH.
void Sdl2FitViewport(Sdl2State& state, int screenW, int screenH);

// sdl2_events.cpp
void Sdl2PumpEvents(Sdl2State& state);
// The window surface lent to the primary surface is going away (the window
// changed size, or a new display mode replaces the window): the display
// counts as lost and is taken again at once, so the primary surface is
// refused until it is restored, and maps the new surface then.
void Sdl2LentScreenGoes(Sdl2State& state);

// sdl2_desktop.cpp: while the video runs, the X server going away ends the
// process at once (status 1, one line on stderr) and SIGHUP is taken as
// SIGTERM is.
void Sdl2WatchDesktop();
void Sdl2UnwatchDesktop();

// sdl2_messagebox.cpp
bool Sdl2ShowMessageBox(Sdl2State& state, const char* text, const char* caption);

}  // namespace drelk::platform
