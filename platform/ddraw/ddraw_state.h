// The state behind the DirectDraw objects, shared by the ddraw and gdi cores.
//
// Layer: platform, portable core (internal). Game code never sees these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/backend/video.h"
#include "platform/ddraw/ddraw.h"

namespace drelk::platform {

struct DeviceState {
  ULONG refs = 1;
  bool exclusive = false;
  int width = 0;  // the display mode; 0 until SetDisplayMode succeeds
  int height = 0;
  int bitsPerPixel = 0;
  IDirectDrawSurface7* primary = nullptr;
  std::vector<std::uint32_t> convertScratch;  // 8-bit frames turned into x8r8g8b8
};

// Nearest entries found for colour references, by the colour's low bits:
// text converts its colour on every string, and a search of 256 entries
// costs more than drawing the string. Valid because a palette's entries are
// set once, when it is made.
struct NearestMemo {
  std::uint32_t keys[16] = {};  // colour + 1; 0: empty
  std::uint8_t pixels[16] = {};
};

struct PaletteState {
  ULONG refs = 1;
  PALETTEENTRY entries[256] = {};
  mutable NearestMemo nearest;
};

struct ClipperState {
  ULONG refs = 1;
  bool hasList = false;
  std::vector<RECT> list;  // the clip list, when there is one
};

// Surface memory comes from calloc: large blocks arrive as fresh zero pages,
// so a new surface is zero without a pass over it.
struct FreeMemory {
  void operator()(std::uint8_t* p) const { std::free(p); }
};

struct SurfaceState {
  ULONG refs = 1;
  IDirectDrawSurface7* self = nullptr;
  DeviceState* device = nullptr;  // null once the device is gone
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  int pitch = 0;
  // Set while a colour fill may store into the pixels straight away: the
  // surface has pixels, is not lost, locked, lent out as a device context,
  // nor the primary (whose fills are shown). The one-pixel fill reads this
  // one field instead of five; whoever writes one of the five calls
  // SyncDirectFill after it.
  bool directFill = false;
  std::uint8_t* pixels = nullptr;           // the surface's memory; null once it is gone
  std::unique_ptr<std::uint8_t[], FreeMemory> memory;  // owned memory (not for a mapped screen)
  bool mapped = false;                     // pixels are the backend's screen memory
  DWORD caps = 0;
  bool videoMemory = false;
  bool primary = false;
  bool backBuffer = false;
  bool lost = false;
  bool locked = false;
  HDC dc = nullptr;  // the device context that is out, if any
  bool hasSourceKey = false;
  DDCOLORKEY sourceKey = {};
  IDirectDrawPalette* palette = nullptr;
  IDirectDrawClipper* clipper = nullptr;    // held; clips Blt's copies onto the surface
  IDirectDrawSurface7* attached = nullptr;  // the primary's back buffer

  std::size_t Bytes() const { return static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height); }
};

// What directFill is to hold for the surface's present state.
inline bool DirectFillAllowed(const SurfaceState* s) {
  return s->pixels && !s->lost && !s->locked && !s->dc && !s->primary;
}
inline void SyncDirectFill(SurfaceState* s) { s->directFill = DirectFillAllowed(s); }

// Bytes per row for a width at a depth: rounded up to a multiple of 4.
inline int PitchFor(int width, int bitsPerPixel) {
  return ((width * (bitsPerPixel / 8)) + 3) & ~3;
}

// The display: held unless the window is minimised.
bool DisplayHeld();
// Minimising loses every surface in video memory; restoring lets them come back.
void SetDisplayHeld(bool held);
void LoseSurfaceState(SurfaceState* surface);

// What a device starts with (and the test API's kDefaultVideoMemory).
constexpr std::size_t kDefaultVideoMemoryBudget = 32u * 1024u * 1024u;
std::size_t VideoMemoryBudget();
std::size_t VideoMemoryUsed();
void SetVideoMemoryBudgetBytes(std::size_t bytes);

// The bookkeeping of device.cpp that surfaces take part in (surface.cpp).
void UnregisterSurface(SurfaceState* surface);
// The primary surface takes the screen's lent memory again after a restore;
// false when it has no memory at all.
bool RemapScreen(SurfaceState* primary);
// Hands lent screen memory back; the surface has no pixels after it.
void GiveBackScreen(SurfaceState* s);
// Shows the primary surface: called after every copy onto it.
void PresentPrimary(SurfaceState* primary);
// Whether a presented frame's memory still holds it: the live device's
// primary surface (at 8 bits the device's conversion of it) is still the
// memory the frame was read from, not released or handed back since. A
// reader that keeps the frame's pointer instead of a copy asks first.
bool PresentedFrameHeld(const FrameView& frame);
// Set by such a reader (the capture): called just before memory a frame may
// have been read from goes (the primary surface or the device released, lent
// screen memory handed back, the tests' reset), so that it copies the frame
// it still needs first.
extern void (*g_presentedMemoryGoing)();
inline void PresentedMemoryGoing() {
  if (g_presentedMemoryGoing) g_presentedMemoryGoing();
}

// A context whose surface is going away (gdi/dc.cpp).
void OrphanContext(HDC dc);

// Drops every device, surface and palette state (tests' reset).
void ResetDirectDraw();

// A colour reference (0x00BBGGRR) as a pixel of the format: the conversion
// that text, background fills and the colour probe share. At 8 bits: the
// nearest entry of the palette (or of the default palette when null).
std::uint32_t ColorRefToPixel(COLORREF color, int bitsPerPixel, const PaletteState* palette);
// The palette that colours an 8-bit surface: its own, else the primary's.
const PaletteState* EffectivePalette(const SurfaceState* surface);
const PALETTEENTRY* DefaultPalette();

}  // namespace drelk::platform
