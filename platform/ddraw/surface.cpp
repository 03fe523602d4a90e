// DirectDraw surfaces: reference counts, loss and restore, lock, colour
// fills, copies with and without a source colour key, scaled copies.
//
// Layer: platform, portable core. Without a clipper a rectangle that is
// empty, inverted or reaches outside a surface is refused whole; a clipper
// with a clip list on the target clips Blt's copies (ClippedCopy). A copy onto
// the primary surface completes a frame, which the backend then shows.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ddraw/ddraw_state.h"
#include "platform/ddraw/pixels.h"
#include "platform/ddraw/rect_fill.h"
#include "platform/diagnostics.h"

using namespace drelk::platform;

namespace {

bool RectInside(const RECT& r, const SurfaceState* s) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= s->width &&
         r.bottom <= s->height;
}

RECT WholeOf(const SurfaceState* s) { return RECT{0, 0, s->width, s->height}; }

PixelSpan SpanOf(const SurfaceState* s, const RECT& r) {
  const int bytes = s->bitsPerPixel >> 3;
  return PixelSpan{s->pixels + static_cast<std::ptrdiff_t>(r.top) * s->pitch +
                       static_cast<std::ptrdiff_t>(r.left) * bytes,
                   s->pitch, r.right - r.left, r.bottom - r.top};
}

// A surface that blits may touch: alive, not lost, neither locked nor lent out.
HRESULT UsableForBlit(const SurfaceState* s) {
  if (!s || !s->pixels) return DDERR_SURFACELOST;
  if (s->lost) return DDERR_SURFACELOST;
  if (s->locked || s->dc) return DDERR_SURFACEBUSY;
  return DD_OK;
}

const char* PlaceOf(const SurfaceState* s) {
  if (s->primary) return "primary";
  if (s->backBuffer) return "backbuffer";
  return s->videoMemory ? "video" : "system";
}

// Points `in` at a copy of its pixels, held by `copy`; false when there is
// no memory for it.
bool ReadFromACopy(PixelSpan& in, int bytes, std::unique_ptr<std::uint8_t[]>& copy) {
  const int rowBytes = in.width * bytes;
  copy.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(rowBytes) * in.height]);
  if (!copy) return false;
  for (int y = 0; y < in.height; ++y)
    std::memcpy(copy.get() + static_cast<std::size_t>(y) * rowBytes, RowOf<std::uint8_t>(in, y), rowBytes);
  in = PixelSpan{copy.get(), rowBytes, in.width, in.height};
  return true;
}

// Copies src (sourceRect) onto dest (destRect), stretching when the sizes
// differ. Both rectangles are validated by the caller.
HRESULT CopyRect(SurfaceState* dest, const RECT& d, SurfaceState* src, const RECT& s, bool keyed) {
  if (dest->bitsPerPixel != src->bitsPerPixel) return DDERR_INVALIDPIXELFORMAT;
  if (keyed && !src->hasSourceKey) return DDERR_NOCOLORKEY;
  const PixelSpan out = SpanOf(dest, d);
  PixelSpan in = SpanOf(src, s);
  const std::uint32_t low = src->sourceKey.dwColorSpaceLowValue;
  const std::uint32_t high = src->sourceKey.dwColorSpaceHighValue;
  const bool scaled = out.width != in.width || out.height != in.height;
  std::unique_ptr<std::uint8_t[]> copy;
  // A stretch or keyed copy within one surface reads what it writes: read
  // from a copy.
  if ((scaled || keyed) && dest == src && !ReadFromACopy(in, src->bitsPerPixel / 8, copy)) return DDERR_OUTOFMEMORY;
  if (scaled) {
    // The column table grows to the widest stretch made and is kept.
    static std::vector<std::int32_t> columns;
    if (columns.size() < static_cast<std::size_t>(out.width)) columns.resize(static_cast<std::size_t>(out.width));
    const int factor = StretchColumns(in.width, out.width, columns.data());
    DispatchByDepth(dest->bitsPerPixel, [&]<typename Pixel>() {
      if (keyed)
        ScaledCopyPixels<Pixel, true>(out, in, low, high, columns.data(), factor);
      else
        ScaledCopyPixels<Pixel, false>(out, in, low, high, columns.data(), factor);
    });
  } else {
    DispatchByDepth(dest->bitsPerPixel, [&]<typename Pixel>() {
      if (keyed)
        KeyedCopyPixels<Pixel>(out, in, low, high);
      else
        CopyPixels(out, in, static_cast<int>(sizeof(Pixel)));
    });
  }
  if (dest->primary) PresentPrimary(dest);
  return DD_OK;
}


// A copy of s onto d cut to the clip list of dest's clipper (and to dest):
// each visible pixel takes the source pixel the uncut copy gives it, so a
// stretched sprite sliding across an edge keeps its scale and phase. Both
// rectangles are validated by the caller, except that d may reach outside
// dest. A copy wholly clipped away draws nothing and succeeds.
HRESULT ClippedCopy(SurfaceState* dest, const RECT& d, SurfaceState* src, const RECT& s, bool keyed) {
  if (dest->bitsPerPixel != src->bitsPerPixel) return DDERR_INVALIDPIXELFORMAT;
  if (keyed && !src->hasSourceKey) return DDERR_NOCOLORKEY;
  const ClipperState* clip = dest->clipper->state_;
  const std::int64_t dw = d.right - std::int64_t{d.left}, dh = d.bottom - std::int64_t{d.top};
  const int sw = s.right - s.left, sh = s.bottom - s.top;
  const bool scaled = dw != sw || dh != sh;
  // The uncut copy's steps (ScaledCopyPixels), in 16.16 source pixels.
  const std::int64_t stepX = (std::int64_t{sw} << 16) / dw;
  const std::int64_t stepY = (std::int64_t{sh} << 16) / dh;
  PixelSpan in = SpanOf(src, s);
  std::unique_ptr<std::uint8_t[]> copy;
  if (scaled && dest == src && !ReadFromACopy(in, src->bitsPerPixel / 8, copy)) return DDERR_OUTOFMEMORY;
  static std::vector<std::int32_t> columns;
  const std::uint32_t low = src->sourceKey.dwColorSpaceLowValue;
  const std::uint32_t high = src->sourceKey.dwColorSpaceHighValue;
  HRESULT r = DD_OK;
  for (const RECT& c : clip->list) {
    const RECT v{std::max({d.left, c.left, LONG{0}}), std::max({d.top, c.top, LONG{0}}),
                 std::min({d.right, c.right, static_cast<LONG>(dest->width)}),
                 std::min({d.bottom, c.bottom, static_cast<LONG>(dest->height)})};
    if (v.left >= v.right || v.top >= v.bottom) continue;
    // Nothing cut: the uncut copy itself, with its fast forms (whole rows
    // repeated, whole-factor columns). The list's rectangles do not overlap,
    // so no other one reaches into this destination.
    if (v.left == d.left && v.top == d.top && v.right == d.right && v.bottom == d.bottom)
      return CopyRect(dest, d, src, s, keyed);
    if (!scaled) {
      const RECT part{s.left + (v.left - d.left), s.top + (v.top - d.top), s.left + (v.right - d.left),
                      s.top + (v.bottom - d.top)};
      if ((r = CopyRect(dest, v, src, part, keyed)) != DD_OK) return r;
      continue;
    }
    const int width = v.right - v.left;
    if (columns.size() < static_cast<std::size_t>(width)) columns.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      const std::int64_t at = stepX / 2 + (std::int64_t{v.left} - d.left + x) * stepX;
      columns[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(std::min<std::int64_t>(at >> 16, sw - 1));
    }
    // Row by row: a one-row stretch takes its one source row.
    for (LONG y = v.top; y < v.bottom; ++y) {
      const std::int64_t at = stepY / 2 + (std::int64_t{y} - d.top) * stepY;
      const int row = static_cast<int>(std::min<std::int64_t>(at >> 16, sh - 1));
      const PixelSpan out = SpanOf(dest, RECT{v.left, y, v.right, y + 1});
      const PixelSpan from{RowOf<std::uint8_t>(in, row), in.pitch, in.width, 1};
      DispatchByDepth(dest->bitsPerPixel, [&]<typename Pixel>() {
        if (keyed)
          ScaledCopyPixels<Pixel, true>(out, from, low, high, columns.data(), 0);
        else
          ScaledCopyPixels<Pixel, false>(out, from, low, high, columns.data(), 0);
      });
    }
    if (dest->primary) PresentPrimary(dest);
  }
  return r;
}

}  // namespace

ULONG IDirectDrawSurface7::AddRef() { return ++state_->refs; }

ULONG IDirectDrawSurface7::Release() {
  SurfaceState* s = state_;
  if (--s->refs > 0) return s->refs;
  Journalf("Release surface %dx%d %s", s->width, s->height, PlaceOf(s));
  if (s->device && s->device->primary == this) PresentedMemoryGoing();
  if (s->dc) OrphanContext(s->dc);
  if (s->attached) {
    // The back buffer of a flipping chain goes with its primary surface.
    SurfaceState* back = s->attached->state_;
    UnregisterSurface(back);
    delete back->self;
    delete back;
  }
  if (s->device && s->device->primary == this) s->device->primary = nullptr;
  GiveBackScreen(s);
  if (s->palette) s->palette->Release();
  if (s->clipper) s->clipper->Release();
  UnregisterSurface(s);
  delete s;
  delete this;
  return 0;
}

HRESULT IDirectDrawSurface7::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached) {
  if (!attached) return DDERR_INVALIDPARAMS;
  *attached = nullptr;
  if (!caps) return DDERR_INVALIDPARAMS;
  if (ShouldFail("GetAttachedSurface")) return DDERR_GENERIC;
  // The chain owns its back buffer, so no reference is added here.
  if ((caps->dwCaps & DDSCAPS_BACKBUFFER) && state_->attached) {
    *attached = state_->attached;
    return DD_OK;
  }
  return DDERR_INVALIDPARAMS;
}

HRESULT IDirectDrawSurface7::IsLost() { return state_->lost ? DDERR_SURFACELOST : DD_OK; }

HRESULT IDirectDrawSurface7::Restore() {
  SurfaceState* s = state_;
  if (!s->device || !s->pixels) return DDERR_INVALIDOBJECT;
  if (!s->lost) return DD_OK;
  if (ShouldFail("Restore")) return DDERR_WRONGMODE;
  if (!DisplayHeld()) return DDERR_WRONGMODE;
  // An off-screen surface keeps its memory, so its pixels, through the loss;
  // the primary's may be the screen's new memory, redrawn by the next frame.
  if (s->primary && !RemapScreen(s)) return DDERR_OUTOFMEMORY;
  s->lost = false;
  SyncDirectFill(s);
  if (s->attached) {
    s->attached->state_->lost = false;
    SyncDirectFill(s->attached->state_);
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE) {
  SurfaceState* s = state_;
  if (rect || !desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  if (ShouldFail("Lock")) return DDERR_GENERIC;
  if (!s->pixels || s->lost) return DDERR_SURFACELOST;
  if (s->locked || s->dc) return DDERR_SURFACEBUSY;
  s->locked = true;
  SyncDirectFill(s);
  return GetSurfaceDesc(desc);
}

HRESULT IDirectDrawSurface7::Unlock(LPRECT rect) {
  if (rect) return DDERR_INVALIDPARAMS;
  if (!state_->locked) return DDERR_NOTLOCKED;
  state_->locked = false;
  SyncDirectFill(state_);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
  const SurfaceState* s = state_;
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  std::memset(desc, 0, sizeof *desc);
  desc->dwSize = sizeof(DDSURFACEDESC2);
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT |
                  (s->locked ? DDSD_LPSURFACE : 0);
  desc->dwWidth = static_cast<DWORD>(s->width);
  desc->dwHeight = static_cast<DWORD>(s->height);
  desc->lPitch = s->pitch;
  desc->lpSurface = s->locked ? s->pixels : nullptr;
  desc->ddsCaps.dwCaps = s->caps;
  DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
  pf.dwSize = sizeof(DDPIXELFORMAT);
  pf.dwRGBBitCount = static_cast<DWORD>(s->bitsPerPixel);
  if (s->bitsPerPixel == 16) {
    pf.dwRBitMask = 0xF800;
    pf.dwGBitMask = 0x07E0;
    pf.dwBBitMask = 0x001F;
  } else if (s->bitsPerPixel == 32) {
    pf.dwRBitMask = 0x00FF0000;
    pf.dwGBitMask = 0x0000FF00;
    pf.dwBBitMask = 0x000000FF;
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface7::BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                                     DWORD flags) {
  if (!source) return DDERR_INVALIDPARAMS;
  SurfaceState* dest = state_;
  SurfaceState* src = source->state_;
  HRESULT r = UsableForBlit(dest);
  if (r == DD_OK) r = UsableForBlit(src);
  const RECT s = sourceRect ? *sourceRect : (src->pixels ? WholeOf(src) : RECT{});
  if (r == DD_OK && (!RectInside(s, src) || x > 16384 || y > 16384)) r = DDERR_INVALIDRECT;
  RECT d{};
  if (r == DD_OK) {
    d = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + (s.right - s.left),
             static_cast<LONG>(y) + (s.bottom - s.top)};
    if (!RectInside(d, dest)) r = DDERR_INVALIDRECT;
  }
  if (r == DD_OK) r = CopyRect(dest, d, src, s, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
  if (g_journalOn) Journalf("BltFast (%u,%u) = %d", x, y, static_cast<int>(r));
  return r;
}

// Kept out of line so that Blt itself stays a leaf for the one-pixel fill.
[[gnu::noinline]] static HRESULT BltGeneral(SurfaceState* dest, LPRECT destRect, LPDIRECTDRAWSURFACE7 source,
                                            LPRECT sourceRect, DWORD flags, LPDDBLTFX fx);

// The one-pixel colour fill, the fill-based shapes' unit of work, is checked
// and stored here without the general path's set-up; everything else (other
// rectangles, refusals, the primary surface, the journal) goes on to it.
HRESULT IDirectDrawSurface7::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                                 DWORD flags, LPDDBLTFX fx) {
  SurfaceState* const dest = state_;
  if ((flags & DDBLT_COLORFILL) && destRect && !source && fx && fx->dwSize == sizeof(DDBLTFX)) {
    // The surface's state is one field, kept in step by its writers
    // (checked here in builds with assertions).
    assert(dest->directFill == DirectFillAllowed(dest));
    // Left and top, right and bottom, as two 64-bit words: the rectangle
    // is one pixel when the second is the first plus one in each half
    // (a carry out of the low half would need left = -1, refused below).
    std::uint64_t topLeft;
    std::uint64_t bottomRight;
    std::memcpy(&topLeft, &destRect->left, sizeof topLeft);
    std::memcpy(&bottomRight, &destRect->right, sizeof bottomRight);
    constexpr std::uint64_t kOneEach = (std::uint64_t{1} << 32) | 1u;
    const auto left = static_cast<std::uint32_t>(topLeft);
    const auto top = static_cast<std::uint32_t>(topLeft >> 32);
    // Unsigned, a negative edge fails as too large.
    const bool onePixel = (bottomRight - topLeft == kOneEach) & (left < static_cast<std::uint32_t>(dest->width)) &
                          (top < static_cast<std::uint32_t>(dest->height));
    if (onePixel & dest->directFill & !g_journalOn) {
      std::uint8_t* const row = dest->pixels + static_cast<std::ptrdiff_t>(top) * dest->pitch;
      const DWORD value = fx->dwFillColor;
      if (dest->bitsPerPixel == 32) [[likely]]
        reinterpret_cast<std::uint32_t*>(row)[left] = value;
      else if (dest->bitsPerPixel == 16)
        reinterpret_cast<std::uint16_t*>(row)[left] = static_cast<std::uint16_t>(value);
      else
        row[left] = static_cast<std::uint8_t>(value);
      return DD_OK;
    }
  }
  return BltGeneral(dest, destRect, source, sourceRect, flags, fx);
}

static HRESULT BltGeneral(SurfaceState* dest, LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                          DWORD flags, LPDDBLTFX fx) {
  const RECT d = destRect ? *destRect : (dest->pixels ? WholeOf(dest) : RECT{});
  HRESULT r;
  if (flags & DDBLT_COLORFILL) {
    if (!fx || fx->dwSize != sizeof(DDBLTFX) || source) {
      r = DDERR_INVALIDPARAMS;
    } else if ((r = UsableForBlit(dest)) == DD_OK) {
      if (!RectInside(d, dest)) {
        r = DDERR_INVALIDRECT;
      } else {
        const PixelSpan span = SpanOf(dest, d);
        const std::uint32_t value = fx->dwFillColor;
        DispatchByDepth(dest->bitsPerPixel, [&]<typename Pixel>() { FillPixels<Pixel>(span, value); });
        if (dest->primary) PresentPrimary(dest);
      }
    }
    if (g_journalOn)
      Journalf("Blt fill (%d,%d)-(%d,%d) 0x%x = %d", d.left, d.top, d.right, d.bottom,
               fx ? fx->dwFillColor : 0u, static_cast<int>(r));
    return r;
  }
  if (!source) return DDERR_INVALIDPARAMS;
  SurfaceState* src = source->state_;
  r = UsableForBlit(dest);
  if (r == DD_OK) r = UsableForBlit(src);
  if (r == DD_OK) {
    const RECT s = sourceRect ? *sourceRect : WholeOf(src);
    const bool clipped = dest->clipper && dest->clipper->state_->hasList;
    if (!RectInside(s, src) || (clipped ? d.left >= d.right || d.top >= d.bottom : !RectInside(d, dest)))
      r = DDERR_INVALIDRECT;
    else if (clipped)
      r = ClippedCopy(dest, d, src, s, (flags & DDBLT_KEYSRC) != 0);
    else
      r = CopyRect(dest, d, src, s, (flags & DDBLT_KEYSRC) != 0);
  }
  if (g_journalOn) Journalf("Blt copy (%d,%d)-(%d,%d) = %d", d.left, d.top, d.right, d.bottom, static_cast<int>(r));
  return r;
}

HRESULT drelk::platform::FillRectangles(LPDIRECTDRAWSURFACE7 surface, const RECT* rects, std::size_t count,
                                        DWORD value) {
  if (!surface || (count && !rects)) return DDERR_INVALIDPARAMS;
  SurfaceState* dest = surface->state_;
  HRESULT r = UsableForBlit(dest);
  RECT bounds{0, 0, 0, 0};
  if (r == DD_OK && count) {
    // Every rectangle lies inside when none is empty or inverted and their
    // bounds lie inside: one pass without a branch per rectangle.
    const bool empty = !RectsBounds(rects, count, bounds);
    if (empty || bounds.left < 0 || bounds.top < 0 || bounds.right > dest->width || bounds.bottom > dest->height) {
      // Refused: the journal's bounds are those up to the first rectangle
      // that does not fit.
      r = DDERR_INVALIDRECT;
      bounds = rects[0];
      for (std::size_t i = 0; i < count && RectInside(rects[i], dest); ++i) {
        bounds.left = std::min(bounds.left, rects[i].left);
        bounds.top = std::min(bounds.top, rects[i].top);
        bounds.right = std::max(bounds.right, rects[i].right);
        bounds.bottom = std::max(bounds.bottom, rects[i].bottom);
      }
    }
  }
  if (r == DD_OK && count) {
    DispatchByDepth(dest->bitsPerPixel, [&]<typename Pixel>() {
      FillRects<Pixel>(dest->pixels, dest->pitch, rects, count, static_cast<Pixel>(value));
    });
    if (dest->primary) PresentPrimary(dest);
  }
  if (g_journalOn)
    Journalf("Blt fill %zu rects in (%d,%d)-(%d,%d) 0x%x = %d", count, bounds.left, bounds.top, bounds.right,
             bounds.bottom, value, static_cast<int>(r));
  return r;
}

HRESULT IDirectDrawSurface7::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
  if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;
  if (!key) {
    state_->hasSourceKey = false;
    return DD_OK;
  }
  state_->sourceKey = *key;
  state_->hasSourceKey = true;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetColorKey(DWORD flags, LPDDCOLORKEY key) {
  if (flags != DDCKEY_SRCBLT || !key) return DDERR_INVALIDPARAMS;
  if (!state_->hasSourceKey) return DDERR_NOCOLORKEY;
  *key = state_->sourceKey;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetPalette(LPDIRECTDRAWPALETTE palette) {
  if (state_->bitsPerPixel != 8 && palette) return DDERR_INVALIDPIXELFORMAT;
  if (palette) palette->AddRef();
  if (state_->palette) state_->palette->Release();
  state_->palette = palette;
  if (palette && state_->primary) PresentPrimary(state_);
  return DD_OK;
}
