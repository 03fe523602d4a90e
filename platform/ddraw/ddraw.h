// DirectDraw 7 as Drelk's display code calls it: the device, the display
// mode, surfaces in the display's pixel format, lock, colour fills, copies
// with and without a source colour key, scaled copies and palettes.
//
// Layer: platform, portable core. The pixel work (fills, copies, keyed and
// scaled copies) is done here on plain memory; a backend only shows the
// primary surface after each copy onto it.
//
// What the system relies on, and what this layer guarantees:
// - 0 (DD_OK) for success, a negative DDERR_ code otherwise.
// - Without a clipper a Blt or BltFast whose rectangle is empty, inverted or
//   reaches outside a surface is refused whole with DDERR_INVALIDRECT. A
//   clipper with a clip list, attached to the target, clips Blt's copies to
//   the list: every visible pixel is the one the uncut copy puts there, at
//   the uncut scale. Colour fills and BltFast do not clip (the drawing code
//   relies on their refusal outside the surface).
// - A surface is either locked or has its device context out, never both;
//   blits onto or from a locked surface are refused with DDERR_SURFACEBUSY.
// - Video memory is a budget (see platform/test_support.h); surfaces in it are
//   lost while the window is minimised, and come back on Restore once the
//   display is held again. An off-screen surface keeps its pixels through
//   the loss; the primary surface's are undefined after it (the next frame
//   redraws them).
// - Formats: 8 bits (palette indices), 16 bits (5:6:5), 32 bits (x8r8g8b8).
//   The pitch is the width times the bytes per pixel, rounded up to 4.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/win32/com.h"
#include "platform/win32/win32.h"

extern DRELK_API const GUID IID_IDirectDraw7;

constexpr HRESULT MakeDdResult(unsigned code) {
  return static_cast<HRESULT>(0x88760000u + code);
}

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDMODE = MakeDdResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDdResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDdResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDdResult(150);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDdResult(215);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDdResult(250);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDdResult(225);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDdResult(0x23B);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDdResult(380);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDdResult(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDdResult(450);
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DDERR_WRONGMODE = MakeDdResult(587);
constexpr HRESULT DDERR_NOTLOCKED = MakeDdResult(584);
constexpr HRESULT DDERR_CANTCREATEDC = MakeDdResult(581);
constexpr HRESULT DDERR_NODC = MakeDdResult(586);
constexpr HRESULT DDERR_INVALIDCLIPLIST = MakeDdResult(110);
constexpr HRESULT DDERR_NOCLIPLIST = MakeDdResult(205);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDdResult(208);

// SetCooperativeLevel.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// DDSURFACEDESC2.dwFlags.
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;

// DDSCAPS2.dwCaps.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;

// Lock.
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;

// Blt and BltFast.
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;

// SetColorKey.
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;

// CreatePalette.
constexpr DWORD DDPCAPS_8BIT = 0x00000004;
constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040;

#pragma pack(push, 4)

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};
using LPDDCOLORKEY = DDCOLORKEY*;

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};
using LPDDSCAPS2 = DDSCAPS2*;

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};

// 124 bytes, the size the system puts in dwSize. Our own layout: it holds
// the fields this layer reads or fills, packed so the size holds on 64 bits
// and (the pointer given 8 bytes) on 32.
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  DWORD dwBackBufferCount;
  DWORD dwRefreshRate;
  DWORD dwAlphaBitDepth;
  union {
    LPVOID lpSurface;
    std::uint64_t lpSurfaceRoom;  // 8 bytes wherever pointers are 4 (WebAssembly), so the size holds there too
  };
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};
using LPDDSURFACEDESC2 = DDSURFACEDESC2*;

// 100 bytes, the size the system puts in dwSize; only the fill colour and the
// keys are read by this layer.
struct DDBLTFX {
  DWORD dwSize;
  DWORD dwDDFX;
  DWORD dwROP;
  DWORD dwReserved[17];
  DWORD dwFillColor;
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};
using LPDDBLTFX = DDBLTFX*;

#pragma pack(pop)

static_assert(sizeof(DDSURFACEDESC2) == 124);
static_assert(sizeof(DDBLTFX) == 100);

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY*;

// A region as a list of rectangles, the form a clip list takes: the header,
// then nCount RECTs. dwSize is 32, iType RDH_RECTANGLES; nRgnSize and
// rcBound are not read.
struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};
using LPRGNDATA = RGNDATA*;
constexpr DWORD RDH_RECTANGLES = 1;
static_assert(sizeof(RGNDATAHEADER) == 32);

class IDirectDraw7;
class IDirectDrawSurface7;
class IDirectDrawPalette;
class IDirectDrawClipper;
using LPDIRECTDRAW7 = IDirectDraw7*;
using LPDIRECTDRAWSURFACE7 = IDirectDrawSurface7*;
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;
using LPDIRECTDRAWCLIPPER = IDirectDrawClipper*;

namespace drelk::platform {
struct SurfaceState;
struct PaletteState;
struct DeviceState;
struct ClipperState;
}  // namespace drelk::platform

// The rectangles a target's Blt copies are clipped to. The list's
// rectangles are not to overlap (a pixel in two is drawn twice).
class DRELK_API IDirectDrawClipper {
 public:
  ULONG AddRef();
  ULONG Release();
  // Copies the list (flags 0); null clears it. DDERR_INVALIDCLIPLIST for a
  // header that is not a list of rectangles or an inverted rectangle.
  HRESULT SetClipList(LPRGNDATA clipList, DWORD flags);
  // The list, into clipList when *size holds enough bytes; *size is set to
  // the bytes needed. DDERR_NOCLIPLIST while there is none.
  HRESULT GetClipList(LPRECT clip, LPRGNDATA clipList, LPDWORD size);

  drelk::platform::ClipperState* state_ = nullptr;  // owned; layer-internal
};

// A 256-entry palette for 8-bit surfaces.
class DRELK_API IDirectDrawPalette {
 public:
  ULONG AddRef();
  ULONG Release();

  drelk::platform::PaletteState* state_ = nullptr;  // owned; layer-internal
};

class DRELK_API IDirectDrawSurface7 {
 public:
  ULONG AddRef();
  // The primary surface takes its back buffer with it.
  ULONG Release();
  HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached);
  HRESULT IsLost();
  HRESULT Restore();
  // Only the whole surface can be locked: rect must be null.
  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event);
  HRESULT Unlock(LPRECT rect);
  HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc);
  HRESULT BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags);
  HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
              LPDDBLTFX fx);
  HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key);
  HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key);
  HRESULT SetPalette(LPDIRECTDRAWPALETTE palette);
  HRESULT GetDC(HDC* dc);
  HRESULT ReleaseDC(HDC dc);
  // Attaches the clipper (holding a reference) in place of the one before;
  // null detaches.
  HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper);
  // The clipper attached, with a reference for the caller;
  // DDERR_NOCLIPPERATTACHED when there is none.
  HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper);

  drelk::platform::SurfaceState* state_ = nullptr;  // owned; layer-internal
};

class DRELK_API IDirectDraw7 {
 public:
  ULONG AddRef();
  // The last release gives the display mode back to the desktop.
  ULONG Release();
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                         DWORD flags);
  HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer);
  HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                        IUnknown* outer);
  // A clipper with no clip list (flags 0).
  HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer);

  drelk::platform::DeviceState* state_ = nullptr;  // owned; layer-internal
};

// Only the primary display driver (null GUID) and IID_IDirectDraw7 exist.
DRELK_API HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* object, REFIID iid, IUnknown* outer);
