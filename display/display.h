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

constexpr int kSpriteSlots = 400;

extern LPDIRECTDRAW7 DirectDraw;
extern LPDIRECTDRAWSURFACE7 PrimarySurface;
extern LPDIRECTDRAWSURFACE7 FlipBuffer;  // back buffer; goes with PrimarySurface
extern LPDIRECTDRAWSURFACE7 Canvas;      // ScreenWidth x ScreenHeight, drawn every frame
extern LPDIRECTDRAWSURFACE7 ColorProbe;  // 16 x 16, for RgbToPixel
extern LPDIRECTDRAWPALETTE Palette;      // 8-bit mode only
extern std::uint32_t ColorKey;           // 254, 0xF81F or 0xFF00FF by depth
extern LPDIRECTDRAWSURFACE7 SpriteSurfaces[kSpriteSlots];
extern std::int32_t SpriteCount;    // leading entries in use; released at shutdown
extern std::int32_t SurfaceMemory;  // 1 system, 2 video, 3 video then system

bool InitDirectDraw(HWND window, int depth);
bool CreateMainSurfaces();
LPDIRECTDRAWSURFACE7 CreateSpriteSurface(int width, int height);
LPDIRECTDRAWSURFACE7 CreateCanvasSurface(int width, int height);
void ReleaseDirectDraw();
bool RestoreSurfaces();
void PresentCanvas();
// The address of the first byte of the surface's pixels, or null; the
// surface stays locked until UnlockSurface. Restores a lost surface and tries
// again a few times.
void* LockSurface(LPDIRECTDRAWSURFACE7 surface);
void UnlockSurface(LPDIRECTDRAWSURFACE7 surface);
// Brings back a surface lost on a minimise (the platform keeps its pixels),
// as LockSurface does before it locks; every copy from a sprite surface asks
// this first. True when the surface is not lost (any more).
bool RestoreIfLost(LPDIRECTDRAWSURFACE7 surface);
bool ClearSurface(LPDIRECTDRAWSURFACE7 surface);
bool SetSurfaceColorKey(LPDIRECTDRAWSURFACE7 surface);
