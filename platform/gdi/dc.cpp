// Device contexts on DirectDraw surfaces and the GDI calls made on them:
// background colour and mode, text colour, fonts, TextOutA.
//
// Layer: platform, portable core. A context is lent by GetDC and given back
// by ReleaseDC; while it is out the surface refuses locks and blits, and a
// locked or lost surface refuses GetDC. Colours are converted with the same
// routine the fills and the colour probe use (ColorRefToPixel).
#include <new>
#include <unordered_set>

#include "platform/ddraw/ddraw_state.h"
#include "platform/diagnostics.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi.h"

struct HFONT__ {
  const drelk::platform::SizedFont* font;
};

struct HDC__ {
  drelk::platform::SurfaceState* surface;
  COLORREF background = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  int mode = OPAQUE;
  HFONT selected = nullptr;  // null: the default font
  const drelk::platform::SizedFont* font = nullptr;
};

namespace {

std::unordered_set<HDC>& Contexts() {
  static std::unordered_set<HDC> contexts;
  return contexts;
}

std::unordered_set<HFONT>& Fonts() {
  static std::unordered_set<HFONT> fonts;
  return fonts;
}

bool LiveContext(HDC dc) { return dc && Contexts().count(dc) && dc->surface && dc->surface->pixels; }

}  // namespace

using namespace drelk::platform;

HRESULT IDirectDrawSurface7::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  SurfaceState* s = state_;
  if (ShouldFail("GetDC")) return DDERR_CANTCREATEDC;
  if (!s->pixels || s->lost) return DDERR_SURFACELOST;
  if (s->locked || s->dc) return DDERR_SURFACEBUSY;
  HDC context = new (std::nothrow) HDC__;
  if (!context) return DDERR_OUTOFMEMORY;
  context->surface = s;
  context->font = DefaultFont();
  s->dc = context;
  Contexts().insert(context);
  *dc = context;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::ReleaseDC(HDC dc) {
  if (!dc || state_->dc != dc) return DDERR_INVALIDPARAMS;
  state_->dc = nullptr;
  Contexts().erase(dc);
  delete dc;
  return DD_OK;
}

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD, DWORD, LPCSTR faceName) {
  const SizedFont* font = FindFont(height, weight, italic != 0, faceName ? faceName : "");
  if (!font) return nullptr;
  HFONT handle = new (std::nothrow) HFONT__{font};
  if (handle) Fonts().insert(handle);
  return handle;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!LiveContext(dc) || !object) return nullptr;
  auto* font = static_cast<HFONT>(object);
  if (!Fonts().count(font)) return nullptr;  // brushes and pens draw nothing here
  HFONT previous = dc->selected;
  dc->selected = font;
  dc->font = font->font;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto* font = static_cast<HFONT>(object);
  if (!object || !Fonts().erase(font)) return FALSE;
  // A context that still has it selected keeps the engine's font, which the
  // engine owns; only the handle goes.
  for (HDC dc : Contexts())
    if (dc->selected == font) dc->selected = nullptr;
  delete font;
  return TRUE;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (!LiveContext(dc)) return CLR_INVALID;
  const COLORREF previous = dc->background;
  dc->background = color & 0x00FFFFFF;
  return previous;
}

int SetBkMode(HDC dc, int mode) {
  if (!LiveContext(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = dc->mode;
  dc->mode = mode;
  return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (!LiveContext(dc)) return CLR_INVALID;
  const COLORREF previous = dc->text;
  dc->text = color & 0x00FFFFFF;
  return previous;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (!LiveContext(dc) || length < 0 || (length > 0 && !text)) return FALSE;
  if (length == 0) return TRUE;
  SurfaceState* s = dc->surface;
  const PaletteState* palette = s->bitsPerPixel == 8 ? EffectivePalette(s) : nullptr;
  const std::uint32_t textPixel = ColorRefToPixel(dc->text, s->bitsPerPixel, palette);
  const std::uint32_t backPixel =
      dc->mode == OPAQUE ? ColorRefToPixel(dc->background, s->bitsPerPixel, palette) : 0;
  const PixelTarget target{s->pixels, s->pitch, s->width, s->height, s->bitsPerPixel / 8};
  DrawText(dc->font, reinterpret_cast<const std::uint8_t*>(text), length, x, y, target, textPixel,
           dc->mode == OPAQUE, backPixel);
  return TRUE;
}

namespace drelk::platform {

// A surface released with its context still out: the context stays a valid
// handle that draws nothing.
void OrphanContext(HDC dc) {
  if (dc) dc->surface = nullptr;
}

}  // namespace drelk::platform
