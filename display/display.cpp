// The display device and its surfaces: start-up in exclusive full screen,
// the primary chain, the canvas and the colour probe, placement of
// off-screen surfaces, restoring lost surfaces, locking, the copy of the
// canvas to the screen, and the release of it all.
//
// Layer: system (display). Needs the screen globals (display/screen.h)
// and the fatal report (app/fatal.h). Failures of start-up steps are reported through
// ShowFatalError with the step's label; everything else fails silently.
#include "display/display.h"

#include <cstring>

#include "app/fatal.h"
#include "display/bitmap.h"
#include "display/screen.h"
#include "display/surface_desc.h"

LPDIRECTDRAW7 DirectDraw = nullptr;
LPDIRECTDRAWSURFACE7 PrimarySurface = nullptr;
LPDIRECTDRAWSURFACE7 FlipBuffer = nullptr;
LPDIRECTDRAWSURFACE7 Canvas = nullptr;
LPDIRECTDRAWSURFACE7 ColorProbe = nullptr;
LPDIRECTDRAWPALETTE Palette = nullptr;
std::uint32_t ColorKey = 0;
LPDIRECTDRAWSURFACE7 SpriteSurfaces[kSpriteSlots] = {};
std::int32_t SpriteCount = 0;
std::int32_t SurfaceMemory = 3;

namespace {

// A surface that stays lost (the display is held by someone else) is given
// up after this many restore-and-lock rounds.
constexpr int kLockTries = 4;

bool Report(HWND window, const char* label) {
  ShowFatalError(window, label);
  return false;
}

LPDIRECTDRAWSURFACE7 TryCreate(int width, int height, DWORD caps) {
  DDSURFACEDESC2 desc;
  ZeroSurfaceDesc(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = caps;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  LPDIRECTDRAWSURFACE7 surface = nullptr;
  return DirectDraw->CreateSurface(&desc, &surface, nullptr) >= 0 ? surface : nullptr;
}

// Off-screen surface under the SurfaceMemory policy: video first, system
// memory second, as the policy allows.
LPDIRECTDRAWSURFACE7 CreateOffscreen(int width, int height, DWORD videoCaps, DWORD systemCaps) {
  if (!DirectDraw) return nullptr;
  if (SurfaceMemory == 3 || SurfaceMemory == 2) {
    if (LPDIRECTDRAWSURFACE7 surface = TryCreate(width, height, videoCaps)) return surface;
    if (SurfaceMemory == 2) return nullptr;
  }
  if (SurfaceMemory == 3 || SurfaceMemory == 1) return TryCreate(width, height, systemCaps);
  return nullptr;
}

template <typename T>
void ReleaseAndClear(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

}  // namespace

bool InitDirectDraw(HWND window, int depth) {
  PrimarySurface = nullptr;
  FlipBuffer = nullptr;
  Canvas = nullptr;
  Palette = nullptr;
  if (DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&DirectDraw), IID_IDirectDraw7, nullptr) != DD_OK)
    return Report(window, "DirectDrawCreate");
  if (DirectDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK)
    return Report(window, "SetCooperativeLevel");
  ColorDepth = static_cast<std::uint16_t>(depth == 8 || depth == 16 || depth == 32 ? depth : 16);
  switch (ColorDepth) {
    case 8: ColorKey = 254; break;
    case 16: ColorKey = 0xF81F; break;
    default: ColorKey = 0xFF00FF; break;
  }
  if (DirectDraw->SetDisplayMode(static_cast<DWORD>(ScreenWidth), static_cast<DWORD>(ScreenHeight), ColorDepth,
                                 0, 0) != DD_OK)
    return Report(window, "SetDisplayMode");
  if (!CreateMainSurfaces()) return Report(window, "CreateMainSurfaces");
  if (ColorDepth == 8) {
    Palette = CreateDirectDrawPalette(DirectDraw, "data\\palette.bmp");
    if (!Palette) return Report(window, "CreateDirectDrawPalette");
    PrimarySurface->SetPalette(Palette);
  }
  return true;
}

// Gives the canvas a clipper whose list is the screen, so that a scaled copy
// reaching past an edge is cut there at its own scale (the visible pixels
// are the uncut copy's). Without one (no memory for it) such copies are
// refused whole; nothing else on the canvas clips.
static void AttachScreenClipper(LPDIRECTDRAWSURFACE7 surface) {
  LPDIRECTDRAWCLIPPER clipper = nullptr;
  if (DirectDraw->CreateClipper(0, &clipper, nullptr) != DD_OK) return;
  struct {
    RGNDATAHEADER rdh;
    RECT screen;
  } list{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, sizeof(RECT), {0, 0, ScreenWidth, ScreenHeight}},
         {0, 0, ScreenWidth, ScreenHeight}};
  if (clipper->SetClipList(reinterpret_cast<LPRGNDATA>(&list), 0) == DD_OK) surface->SetClipper(clipper);
  clipper->Release();  // the canvas holds it
}

bool CreateMainSurfaces() {
  DDSURFACEDESC2 desc;
  ZeroSurfaceDesc(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  if (DirectDraw->CreateSurface(&desc, &PrimarySurface, nullptr) != DD_OK) return false;
  DDSCAPS2 caps{};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (PrimarySurface->GetAttachedSurface(&caps, &FlipBuffer) != DD_OK) return false;
  Canvas = CreateCanvasSurface(ScreenWidth, ScreenHeight);
  if (!Canvas) return false;
  AttachScreenClipper(Canvas);
  ColorProbe = CreateSpriteSurface(16, 16);
  if (!ColorProbe) return false;
  return true;
}

LPDIRECTDRAWSURFACE7 CreateSpriteSurface(int width, int height) {
  return CreateOffscreen(width, height, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY,
                         DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
}

LPDIRECTDRAWSURFACE7 CreateCanvasSurface(int width, int height) {
  return CreateOffscreen(width, height, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY,
                         DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
}

void ReleaseDirectDraw() {
  if (!DirectDraw) return;
  ReleaseAndClear(PrimarySurface);
  FlipBuffer = nullptr;  // went with the primary surface
  ReleaseAndClear(Canvas);
  ReleaseAndClear(Palette);
  // The count is game code's to keep; the table has room for 400 and no more.
  const int count = SpriteCount < 0 ? 0 : (SpriteCount > kSpriteSlots ? kSpriteSlots : SpriteCount);
  for (int i = 0; i < count; ++i) ReleaseAndClear(SpriteSurfaces[i]);
  ReleaseAndClear(ColorProbe);
  ReleaseAndClear(DirectDraw);
}

bool RestoreSurfaces() {
  if (!PrimarySurface) return false;
  if (PrimarySurface->IsLost() != DD_OK) {
    PrimarySurface->Restore();
    if (Canvas && Canvas->IsLost() != DD_OK) Canvas->Restore();
  }
  return true;
}

void PresentCanvas() {
  if (!AppActive || !PrimarySurface || !Canvas) return;
  RECT source{0, 0, ScreenWidth, ScreenHeight};
  PrimarySurface->BltFast(0, 0, Canvas, &source, DDBLTFAST_WAIT | DDBLTFAST_NOCOLORKEY);
}

void* LockSurface(LPDIRECTDRAWSURFACE7 surface) {
  DDSURFACEDESC2 desc;
  return LockSurface(surface, desc);
}

void* LockSurface(LPDIRECTDRAWSURFACE7 surface, DDSURFACEDESC2& desc) {
  if (!surface) return nullptr;
  ZeroSurfaceDesc(desc);
  HRESULT result = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
  for (int tries = 1; result == DDERR_SURFACELOST && tries < kLockTries; ++tries) {
    RestoreIfLost(surface);
    ZeroSurfaceDesc(desc);
    result = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
  }
  return result == DD_OK ? desc.lpSurface : nullptr;
}

bool RestoreIfLost(LPDIRECTDRAWSURFACE7 surface) {
  if (!surface) return false;
  if (surface->IsLost() == DD_OK) return true;
  return surface->Restore() == DD_OK;
}

void UnlockSurface(LPDIRECTDRAWSURFACE7 surface) {
  if (surface) surface->Unlock(nullptr);
}

bool ClearSurface(LPDIRECTDRAWSURFACE7 surface) {
  if (!surface) return false;
  DDSURFACEDESC2 desc;
  ZeroSurfaceDesc(desc);
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) < 0) return false;
  std::memset(desc.lpSurface, 0, static_cast<std::size_t>(desc.lPitch) * desc.dwHeight);
  surface->Unlock(nullptr);
  return true;
}

bool SetSurfaceColorKey(LPDIRECTDRAWSURFACE7 surface) {
  if (!surface) return false;
  DDCOLORKEY key{ColorKey, ColorKey};
  return surface->SetColorKey(DDCKEY_SRCBLT, &key) == DD_OK;
}
