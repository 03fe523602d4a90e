// The display device and its surfaces: exclusive full screen, the primary
// surface with its back buffer, the canvas every frame is drawn on, the
// colour probe, the sprite table, restoration of lost surfaces, locking, and
// the copy of the canvas to the screen.
//
// Layer: system (display). Every object here is null outside the span from
// InitDirectDraw to ReleaseDirectDraw.
#pragma once

#include <cstdint>

#include "platform/ddraw/ddraw.h"
#include "platform/export.h"

constexpr int kSpriteSlots = 400;

extern DRELK_API LPDIRECTDRAW7 DirectDraw;
extern DRELK_API LPDIRECTDRAWSURFACE7 PrimarySurface;
extern DRELK_API LPDIRECTDRAWSURFACE7 FlipBuffer;  // back buffer; goes with PrimarySurface
extern DRELK_API LPDIRECTDRAWSURFACE7 Canvas;      // ScreenWidth x ScreenHeight, drawn every frame
extern DRELK_API LPDIRECTDRAWSURFACE7 ColorProbe;  // 16 x 16, for RgbToPixel
extern DRELK_API LPDIRECTDRAWPALETTE Palette;      // 8-bit mode only
extern DRELK_API std::uint32_t ColorKey;           // 254, 0xF81F or 0xFF00FF by depth
extern DRELK_API LPDIRECTDRAWSURFACE7 SpriteSurfaces[kSpriteSlots];
extern DRELK_API std::int32_t SpriteCount;    // leading entries in use; released at shutdown
extern DRELK_API std::int32_t SurfaceMemory;  // 1 system, 2 video, 3 video then system

DRELK_API bool InitDirectDraw(HWND window, int depth);
DRELK_API bool CreateMainSurfaces();
DRELK_API LPDIRECTDRAWSURFACE7 CreateSpriteSurface(int width, int height);
DRELK_API LPDIRECTDRAWSURFACE7 CreateCanvasSurface(int width, int height);
DRELK_API void ReleaseDirectDraw();
DRELK_API bool RestoreSurfaces();
DRELK_API void PresentCanvas();
// The address of the first byte of the surface's pixels, or null; the
// surface stays locked until UnlockSurface. Restores a lost surface and tries
// again a few times.
DRELK_API void* LockSurface(LPDIRECTDRAWSURFACE7 surface);
// LockSurface that also gives the lock's description of the surface (pitch,
// height, pixel format), for a caller that needs them with the pixels.
DRELK_API void* LockSurface(LPDIRECTDRAWSURFACE7 surface, DDSURFACEDESC2& desc);
DRELK_API void UnlockSurface(LPDIRECTDRAWSURFACE7 surface);
// Brings back a surface lost on a minimise (the platform keeps its pixels),
// as LockSurface does before it locks; every copy from a sprite surface asks
// this first. True when the surface is not lost (any more).
DRELK_API bool RestoreIfLost(LPDIRECTDRAWSURFACE7 surface);
DRELK_API bool ClearSurface(LPDIRECTDRAWSURFACE7 surface);
DRELK_API bool SetSurfaceColorKey(LPDIRECTDRAWSURFACE7 surface);
