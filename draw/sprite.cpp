// Sprite blits; see sprite.h.
//
// Layer: system (drawing primitives). Every copy goes through Copy or
// ScaledCopy below, which bring back lost surfaces (RestoreIfLost, the
// display's own restoring) and issue one request; their results are not
// looked at.
#include "draw/sprite.h"


#include "display/display.h"
#include "display/screen.h"

namespace {

using Wide = std::int64_t;

bool FitsLong(Wide v) { return v >= INT32_MIN && v <= INT32_MAX; }

// One unscaled copy of {sx, sy, sx + w, sy + h} to (dx, dy).
void Copy(LPDIRECTDRAWSURFACE7 target, Wide dx, Wide dy, Wide sx, Wide sy, Wide w, Wide h,
          LPDIRECTDRAWSURFACE7 source, DWORD flags) {
  if (!target || !source) return;
  // BltFast takes unsigned positions: a negative one lies outside every
  // surface and is left to the platform's refusal as a huge one.
  if (!FitsLong(dx) || !FitsLong(dy) || !FitsLong(sx) || !FitsLong(sy) || !FitsLong(sx + w) || !FitsLong(sy + h))
    return;
  RestoreIfLost(source);
  RestoreIfLost(target);
  RECT rect{static_cast<LONG>(sx), static_cast<LONG>(sy), static_cast<LONG>(sx + w), static_cast<LONG>(sy + h)};
  target->BltFast(static_cast<DWORD>(static_cast<std::uint32_t>(static_cast<std::int32_t>(dx))),
                  static_cast<DWORD>(static_cast<std::uint32_t>(static_cast<std::int32_t>(dy))), source, &rect,
                  flags);
}

void ScaledCopy(LPDIRECTDRAWSURFACE7 target, Wide dl, Wide dt, Wide dr, Wide db, Wide sl, Wide st, Wide sr,
                Wide sb, LPDIRECTDRAWSURFACE7 source) {
  if (!target || !source) return;
  for (Wide v : {dl, dt, dr, db, sl, st, sr, sb})
    if (!FitsLong(v)) return;
  RestoreIfLost(source);
  RestoreIfLost(target);
  RECT destination{static_cast<LONG>(dl), static_cast<LONG>(dt), static_cast<LONG>(dr), static_cast<LONG>(db)};
  RECT from{static_cast<LONG>(sl), static_cast<LONG>(st), static_cast<LONG>(sr), static_cast<LONG>(sb)};
  target->Blt(&destination, source, &from, DDBLT_WAIT, nullptr);
}

// The keyed copy clipped to the screen, shared by DrawSprite and DrawSpriteOn.
void KeyedClipped(Wide dx, Wide dy, Wide sx, Wide sy, Wide w, Wide h, LPDIRECTDRAWSURFACE7 source,
                  LPDIRECTDRAWSURFACE7 target) {
  if (!AppActive) return;
  // Wholly off the screen; touching an edge from outside passes and clips
  // to an empty rectangle, which the platform refuses.
  if (dx + w < 0 || dx > ScreenWidth || dy + h < 0 || dy > ScreenHeight) return;
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  if (dx + w > ScreenWidth) w = ScreenWidth - dx;
  if (dy + h > ScreenHeight) h = ScreenHeight - dy;
  Copy(target, dx, dy, sx, sy, w, h, source, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

}  // namespace

void DrawSpriteOpaque(std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy, std::int32_t w,
                      std::int32_t h, LPDIRECTDRAWSURFACE7 source) {
  if (!AppActive) return;
  Copy(Canvas, dx, dy, sx, sy, w, h, source, DDBLTFAST_WAIT);
}

void DrawSpriteStretched(std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                         std::int32_t sh, std::int32_t dw, std::int32_t dh, LPDIRECTDRAWSURFACE7 source) {
  if (!AppActive) return;
  // The canvas's clipper cuts the copy at the screen's edges at the copy's
  // own scale (display/display.cpp).
  ScaledCopy(Canvas, dx, dy, Wide{dx} + dw, Wide{dy} + dh, sx, sy, Wide{sx} + sw, Wide{sy} + sh, source);
}

void DrawSprite(std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy, std::int32_t w,
                std::int32_t h, LPDIRECTDRAWSURFACE7 source) {
  KeyedClipped(dx, dy, sx, sy, w, h, source, Canvas);
}

void DrawSpriteOn(std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy, std::int32_t w,
                  std::int32_t h, LPDIRECTDRAWSURFACE7 source, LPDIRECTDRAWSURFACE7 target) {
  KeyedClipped(dx, dy, sx, sy, w, h, source, target);
}
