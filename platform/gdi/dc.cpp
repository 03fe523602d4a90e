// Device contexts on DirectDraw surfaces and the GDI calls made on them:
// background colour and mode, text colour, fonts, TextOutA.
//
// Layer: platform, portable core. A context is lent by GetDC and given back
// by ReleaseDC; while it is out the surface refuses locks and blits, and a
// locked or lost surface refuses GetDC. Colours are converted with the same
// routine the fills and the colour probe use (ColorRefToPixel).
#include <new>
#include <vector>

#include "platform/ddraw/ddraw_state.h"
#include "platform/diagnostics.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi.h"

struct HFONT__ {
  bool live = false;
  const drelk::platform::SizedFont* font = nullptr;
};

struct HDC__ {
  bool live = false;
  drelk::platform::SurfaceState* surface = nullptr;
  COLORREF background = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  int mode = OPAQUE;
  HFONT selected = nullptr;  // null: the default font
  // The font text is drawn in; null: the default font, looked up only when
  // text is drawn without one selected.
  const drelk::platform::SizedFont* font = nullptr;
};

namespace {

// Contexts and font handles are taken and given back several times a frame
// (a font per string). Every object ever made stays in its pool, so a stale
// handle is still memory of ours that says it is not live, and a frame
// allocates nothing once the first has run.
template <typename T>
struct Pool {
  std::vector<T*> all;
  std::vector<T*> free;
};

// Never destroyed: its objects live to the end of the process, reachable.
template <typename T>
Pool<T>& PoolOf() {
  static Pool<T>* pool = new Pool<T>;
  return *pool;
}

template <typename T>
T* Take() {
  Pool<T>& pool = PoolOf<T>();
  T* object = nullptr;
  if (!pool.free.empty()) {
    object = pool.free.back();
    pool.free.pop_back();
    *object = T{};
  } else {
    object = new (std::nothrow) T;
    if (!object) return nullptr;
    pool.all.push_back(object);
    pool.free.reserve(pool.all.size());
  }
  object->live = true;
  return object;
}

template <typename T>
void GiveBack(T* object) {
  object->live = false;
  PoolOf<T>().free.push_back(object);
}

template <typename T>
bool IsLive(const T* object) {
  if (!object) return false;
  for (const T* o : PoolOf<T>().all)
    if (o == object) return o->live;
  return false;
}

bool LiveContext(HDC dc) { return IsLive(dc) && dc->surface && dc->surface->pixels; }

}  // namespace

using namespace drelk::platform;

HRESULT IDirectDrawSurface7::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  SurfaceState* s = state_;
  if (ShouldFail("GetDC")) return DDERR_CANTCREATEDC;
  if (!s->pixels || s->lost) return DDERR_SURFACELOST;
  if (s->locked || s->dc) return DDERR_SURFACEBUSY;
  HDC context = Take<HDC__>();
  if (!context) return DDERR_OUTOFMEMORY;
  context->surface = s;
  s->dc = context;
  SyncDirectFill(s);
  *dc = context;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::ReleaseDC(HDC dc) {
  if (!dc || state_->dc != dc) return DDERR_INVALIDPARAMS;
  state_->dc = nullptr;
  SyncDirectFill(state_);
  GiveBack(dc);
  return DD_OK;
}

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD, DWORD, LPCSTR faceName) {
  const SizedFont* font = FindFont(height, weight, italic != 0, faceName ? faceName : "");
  if (!font) return nullptr;
  HFONT handle = Take<HFONT__>();
  if (!handle) return nullptr;
  handle->font = font;
  return handle;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!LiveContext(dc) || !object) return nullptr;
  auto* font = static_cast<HFONT>(object);
  if (!IsLive(font)) return nullptr;  // brushes and pens draw nothing here
  HFONT previous = dc->selected;
  dc->selected = font;
  dc->font = font->font;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto* font = static_cast<HFONT>(object);
  if (!IsLive(font)) return FALSE;
  // A context that still has it selected keeps the engine's font, which the
  // engine owns; only the handle goes.
  for (HDC dc : PoolOf<HDC__>().all)
    if (dc->live && dc->selected == font) dc->selected = nullptr;
  GiveBack(font);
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
  DrawText(dc->font ? dc->font : DefaultFont(), reinterpret_cast<const std::uint8_t*>(text), length, x, y, target, textPixel,
           dc->mode == OPAQUE, backPixel);
  return TRUE;
}

namespace drelk::platform {

// A surface released with its context still out: the context stays a valid
// handle that draws nothing.
void OrphanContext(HDC dc) {
  if (dc) dc->surface = nullptr;
}

SurfaceState* ContextSurface(HDC dc) { return LiveContext(dc) ? dc->surface : nullptr; }

}  // namespace drelk::platform
