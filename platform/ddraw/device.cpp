// The DirectDraw device: creation, exclusive mode, display mode, creation of
// surfaces and palettes, and the bookkeeping every surface shares (video
// memory budget, loss on minimise, the frame shown after a copy to the
// primary surface).
//
// Layer: platform, portable core. The backend is asked to start video, to
// take the display, to set the mode and to show frames; everything else is
// done here in memory.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <new>
#include <string>

#include "platform/backend/video.h"
#include "platform/ddraw/ddraw_state.h"
#include "platform/gdi/font_engine.h"
#include "platform/diagnostics.h"
#include "platform/replay/replay.h"
#include "platform/win32/window_state.h"

const GUID IID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

namespace drelk::platform {

namespace {

struct Registry {
  std::vector<SurfaceState*> surfaces;  // every live surface
  std::vector<SurfaceState*> orphans;   // surfaces a reset left without a device
  DeviceState* device = nullptr;        // the live device (one at a time)
  std::size_t budget = kDefaultVideoMemoryBudget;
  bool displayHeld = true;
};

Registry& Reg() {
  static Registry registry;
  return registry;
}

// A backend's reason for refusing a step, on one line of stderr: the SDK
// result the caller gets says only that it failed.
void ReportRefusal(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "drelk: %s\n", why.c_str());
}

}  // namespace

bool DisplayHeld() { return Reg().displayHeld; }

void SetDisplayHeld(bool held) {
  Reg().displayHeld = held;
  if (!held)
    for (SurfaceState* s : Reg().surfaces)
      if (s->videoMemory) {
        s->lost = true;
        SyncDirectFill(s);
      }
}

void LoseSurfaceState(SurfaceState* surface) {
  surface->lost = true;
  SyncDirectFill(surface);
}

std::size_t VideoMemoryBudget() { return Reg().budget; }

std::size_t VideoMemoryUsed() {
  std::size_t used = 0;
  for (const SurfaceState* s : Reg().surfaces)
    if (s->videoMemory) used += s->Bytes();
  return used;
}

void SetVideoMemoryBudgetBytes(std::size_t bytes) { Reg().budget = bytes; }

void RegisterSurface(SurfaceState* surface) { Reg().surfaces.push_back(surface); }

void UnregisterSurface(SurfaceState* surface) {
  for (auto* list : {&Reg().surfaces, &Reg().orphans})
    list->erase(std::remove(list->begin(), list->end(), surface), list->end());
}

// Gives the surface its pixels: the screen's own memory when asked for and
// the backend lends it, else memory of its own. Width, height and depth must
// be set. False when there is no memory at all.
bool TakePixels(SurfaceState* s, bool screen) {
  s->memory.reset();
  s->mapped = false;
  int pitch = 0;
  if (screen && CurrentVideo().MapScreen(s->width, s->height, s->bitsPerPixel, &s->pixels, &pitch)) {
    s->mapped = true;
    s->pitch = pitch;
    SyncDirectFill(s);
    return true;
  }
  s->pitch = PitchFor(s->width, s->bitsPerPixel);
  s->memory.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(s->pitch) * s->height, 1)));
  s->pixels = s->memory.get();
  SyncDirectFill(s);
  return s->pixels != nullptr;
}

// Hands lent screen memory back; the surface has no pixels after it.
void GiveBackScreen(SurfaceState* s) {
  if (!s->mapped) return;
  PresentedMemoryGoing();
  CurrentVideo().UnmapScreen();
  s->mapped = false;
  s->pixels = nullptr;
  SyncDirectFill(s);
}

// Makes a surface of the device's format, or fails with the SDK's code.
HRESULT MakeSurface(DeviceState* device, int width, int height, bool video, DWORD caps,
                    SurfaceState** out, bool screen = false) {
  *out = nullptr;
  const int bpp = device->bitsPerPixel ? device->bitsPerPixel : 32;
  const std::size_t bytes = static_cast<std::size_t>(PitchFor(width, bpp)) * static_cast<std::size_t>(height);
  if (video && VideoMemoryUsed() + bytes > VideoMemoryBudget()) return DDERR_OUTOFVIDEOMEMORY;
  auto* state = new (std::nothrow) SurfaceState;
  if (!state) return DDERR_OUTOFMEMORY;
  state->width = width;
  state->height = height;
  state->bitsPerPixel = bpp;
  if (!TakePixels(state, screen)) {
    delete state;
    return video ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
  }
  state->device = device;
  state->videoMemory = video;
  state->caps = (caps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY)) |
                (video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
  state->self = new (std::nothrow) IDirectDrawSurface7;
  if (!state->self) {
    GiveBackScreen(state);
    delete state;
    return DDERR_OUTOFMEMORY;
  }
  state->self->state_ = state;
  RegisterSurface(state);
  *out = state;
  return DD_OK;
}

// A restored primary surface whose pixels were the screen's: the backend may
// hand out other memory now; without any, the surface takes its own.
bool RemapScreen(SurfaceState* primary) { return !primary->mapped || TakePixels(primary, true); }

void ResetDirectDraw() {
  // Objects that the system still points to must stay safe to call: they
  // lose their memory and their device, and every call on them then fails.
  Registry& reg = Reg();
  PresentedMemoryGoing();
  for (SurfaceState* s : reg.surfaces) {
    if (s->dc) OrphanContext(s->dc);
    s->dc = nullptr;
    GiveBackScreen(s);
    s->pixels = nullptr;
    s->memory.reset();
    s->device = nullptr;
    s->lost = true;
    s->videoMemory = false;
    SyncDirectFill(s);
    reg.orphans.push_back(s);
  }
  reg.surfaces.clear();
  if (reg.device) reg.device->primary = nullptr;
  reg.device = nullptr;
  reg.budget = kDefaultVideoMemoryBudget;
  reg.displayHeld = true;
}

// Shows the primary surface: called after every copy onto it.
void PresentPrimary(SurfaceState* primary) {
  DeviceState* device = primary->device;
  if (!device || device->primary != primary->self) return;
  FrameView frame;
  frame.width = primary->width;
  frame.height = primary->height;
  if (primary->bitsPerPixel == 8) {
    const PaletteState* palette = EffectivePalette(primary);
    const PALETTEENTRY* entries = palette ? palette->entries : DefaultPalette();
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
      lut[i] = (static_cast<std::uint32_t>(entries[i].peRed) << 16) |
               (static_cast<std::uint32_t>(entries[i].peGreen) << 8) | entries[i].peBlue;
    auto& scratch = device->convertScratch;
    scratch.resize(static_cast<std::size_t>(primary->width) * primary->height);
    for (int y = 0; y < primary->height; ++y) {
      const std::uint8_t* in = primary->pixels + static_cast<std::size_t>(y) * primary->pitch;
      std::uint32_t* out = scratch.data() + static_cast<std::size_t>(y) * primary->width;
      for (int x = 0; x < primary->width; ++x) out[x] = lut[in[x]];
    }
    frame.pixels = scratch.data();
    frame.pitch = primary->width * 4;
    frame.bitsPerPixel = 32;
  } else {
    frame.pixels = primary->pixels;
    frame.pitch = primary->pitch;
    frame.bitsPerPixel = primary->bitsPerPixel;
  }
  CurrentVideo().Present(frame);
  ReplayFramePresented(frame);
}

void (*g_presentedMemoryGoing)() = nullptr;

bool PresentedFrameHeld(const FrameView& frame) {
  const DeviceState* device = Reg().device;
  if (!device || !device->primary || !frame.pixels) return false;
  for (const SurfaceState* s : Reg().surfaces) {
    if (s->self != device->primary) continue;
    if (!s->pixels || s->width != frame.width || s->height != frame.height) return false;
    return s->bitsPerPixel == 8 ? frame.pixels == device->convertScratch.data() : frame.pixels == s->pixels;
  }
  return false;
}

}  // namespace drelk::platform

using namespace drelk::platform;

HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* object, REFIID iid, IUnknown* outer) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (driver || outer || !IsEqualGUID(iid, IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;
  if (ShouldFail("DirectDrawCreateEx")) return DDERR_NODIRECTDRAWHW;
  if (Reg().device) return DDERR_GENERIC;  // one device at a time, as one display
  std::string why;
  if (!CurrentVideo().StartVideo(&why)) {
    ReportRefusal(why);
    return DDERR_NODIRECTDRAWHW;
  }
  auto* dd = new (std::nothrow) IDirectDraw7;
  auto* state = new (std::nothrow) DeviceState;
  if (!dd || !state) {
    delete dd;
    delete state;
    return DDERR_OUTOFMEMORY;
  }
  dd->state_ = state;
  Reg().device = state;
  Reg().displayHeld = true;
  *object = dd;
  return DD_OK;
}

ULONG IDirectDraw7::AddRef() { return ++state_->refs; }

ULONG IDirectDraw7::Release() {
  if (--state_->refs > 0) return state_->refs;
  Journalf("Release DirectDraw");
  PresentedMemoryGoing();
  // Surfaces that outlive their device keep their memory until released,
  // but are lost for good: nothing can be drawn through them any more.
  for (SurfaceState* s : Reg().surfaces)
    if (s->device == state_) {
      s->device = nullptr;
      s->lost = true;
      GiveBackScreen(s);  // the screen's memory goes with the display
      SyncDirectFill(s);
    }
  if (Reg().device == state_) {
    Reg().device = nullptr;
    CurrentVideo().ReleaseDisplay();
  }
  delete state_;
  delete this;
  return 0;
}

HRESULT IDirectDraw7::SetCooperativeLevel(HWND window, DWORD flags) {
  if (ShouldFail("SetCooperativeLevel")) return DDERR_NOEXCLUSIVEMODE;
  if ((flags & DDSCL_EXCLUSIVE) && !(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
  if (flags & DDSCL_EXCLUSIVE) {
    if (!IsWindow(window)) return DDERR_INVALIDPARAMS;
    WindowLook look = LookOfWindow(window);
    std::string why;
    if (!CurrentVideo().TakeDisplay(look, &why)) {
      ReportRefusal(why);
      return DDERR_NOEXCLUSIVEMODE;
    }
    state_->exclusive = true;
  }
  return DD_OK;
}

HRESULT IDirectDraw7::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD, DWORD flags) {
  if (ShouldFail("SetDisplayMode")) return DDERR_INVALIDMODE;
  if (!state_->exclusive) return DDERR_NOEXCLUSIVEMODE;
  if (flags != 0 || width == 0 || height == 0 || width > 8192 || height > 8192) return DDERR_INVALIDPARAMS;
  if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) return DDERR_INVALIDMODE;
  // A display mode means frames, and frames mostly text. Setting it waits
  // on the desktop (the window shown and placed: up to 100 ms inside SDL's
  // X11 code where no window manager answers), so fontconfig's first load
  // runs in that wait rather than on the first frame; started earlier, at
  // the window, it took time from the joystick's and the video's start-up.
  LoadFontsAhead();
  std::string why;
  if (!CurrentVideo().SetDisplayMode(static_cast<int>(width), static_cast<int>(height),
                                       static_cast<int>(bitsPerPixel), &why)) {
    ReportRefusal(why);
    return DDERR_INVALIDMODE;
  }
  state_->width = static_cast<int>(width);
  state_->height = static_cast<int>(height);
  state_->bitsPerPixel = static_cast<int>(bitsPerPixel);
  return DD_OK;
}

HRESULT IDirectDraw7::CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2) || outer) return DDERR_INVALIDPARAMS;
  if (ShouldFail("CreateSurface")) return DDERR_OUTOFVIDEOMEMORY;
  const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
  const bool wantVideo = caps & DDSCAPS_VIDEOMEMORY;
  const bool wantSystem = caps & DDSCAPS_SYSTEMMEMORY;
  if (wantVideo && wantSystem) return DDERR_INVALIDPARAMS;

  if (caps & DDSCAPS_PRIMARYSURFACE) {
    if (!state_->exclusive || !state_->bitsPerPixel) return DDERR_NOEXCLUSIVEMODE;
    if (state_->primary) return DDERR_GENERIC;  // one primary surface per device
    const DWORD backBuffers = (desc->dwFlags & DDSD_BACKBUFFERCOUNT) ? desc->dwBackBufferCount : 0;
    const bool chain = (caps & DDSCAPS_FLIP) && (caps & DDSCAPS_COMPLEX);
    if (backBuffers > 1 || (backBuffers == 1) != chain) return DDERR_INVALIDPARAMS;
    // The whole chain lives in video memory: make sure it fits before any of it exists.
    const std::size_t one = static_cast<std::size_t>(PitchFor(state_->width, state_->bitsPerPixel)) * state_->height;
    if (VideoMemoryUsed() + one * (1 + backBuffers) > VideoMemoryBudget()) return DDERR_OUTOFVIDEOMEMORY;
    SurfaceState* front = nullptr;
    HRESULT r = MakeSurface(state_, state_->width, state_->height, true,
                            caps | (chain ? DDSCAPS_FRONTBUFFER : 0), &front, true);
    if (r != DD_OK) return r;
    front->primary = true;
    SyncDirectFill(front);
    if (backBuffers == 1) {
      SurfaceState* back = nullptr;
      r = MakeSurface(state_, state_->width, state_->height, true,
                      DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX, &back);
      if (r != DD_OK) {
        front->self->Release();
        return r;
      }
      back->backBuffer = true;
      front->attached = back->self;
    }
    state_->primary = front->self;
    *surface = front->self;
    return DD_OK;
  }

  if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > 16384 || desc->dwHeight > 16384)
    return DDERR_INVALIDPARAMS;
  const int w = static_cast<int>(desc->dwWidth);
  const int h = static_cast<int>(desc->dwHeight);
  SurfaceState* made = nullptr;
  HRESULT r;
  if (wantSystem) {
    r = MakeSurface(state_, w, h, false, caps, &made);
  } else {
    r = MakeSurface(state_, w, h, true, caps, &made);
    if (r == DDERR_OUTOFVIDEOMEMORY && !wantVideo) r = MakeSurface(state_, w, h, false, caps, &made);
  }
  if (r != DD_OK) return r;
  *surface = made->self;
  return DD_OK;
}
