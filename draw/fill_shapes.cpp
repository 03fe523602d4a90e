// Fill-based outlines: one prepared DDBLTFX per call and one 1 x 1 colour
// fill of the Canvas per traced point.
//
// Layer: system (drawing primitives). Needs the display's Canvas and the
// screen globals. See draw/fill_shapes.h for the contract and its limits.
#include "draw/fill_shapes.h"

#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "display/screen.h"
#include "draw/shapes.h"

namespace {

// The classic 32-bit tracers' range: inside it every point gets its fill.
constexpr std::int64_t kClassicLineExtent = std::int64_t{1} << 30;
constexpr std::int64_t kClassicRadius = 812;

// Beyond the classic range, only the steps that can reach the canvas matter.
TraceWindow FillWindow(bool classic) {
  if (classic) return TraceEverywhere;
  return TraceWindow{0, 0, ScreenWidth > 0 ? ScreenWidth : 0, ScreenHeight > 0 ? ScreenHeight : 0};
}

template <class Trace>
void FillShape(std::uint32_t colour, bool classic, Trace trace) {
  if (!AppActive) return;
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  fx.dwFillColor = colour;
  IDirectDrawSurface7* const canvas = Canvas;
  if (!canvas) return;
  trace(FillWindow(classic), [&](std::int64_t x, std::int64_t y) {
    // x + 1 and y + 1 must fit a LONG; such points lie off every canvas.
    if (x < INT32_MIN || x >= INT32_MAX || y < INT32_MIN || y >= INT32_MAX) return;
    RECT point{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + 1),
               static_cast<LONG>(y + 1)};
    canvas->Blt(&point, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  });
}

}  // namespace

void DrawLineFill(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::uint32_t colour) {
  const bool classic = std::llabs(std::int64_t{x2} - x1) < kClassicLineExtent &&
                       std::llabs(std::int64_t{y2} - y1) < kClassicLineExtent;
  FillShape(colour, classic, [&](const TraceWindow& w, auto sink) {
    TraceLine(x1, y1, x2, y2, w, sink);
  });
}

void DrawCircleFill(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour) {
  const bool classic = std::llabs(std::int64_t{radius}) <= kClassicRadius;
  FillShape(colour, classic, [&](const TraceWindow& w, auto sink) {
    TraceCircle(cx, cy, radius, w, sink);
  });
}

void DrawEllipseFill(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                     std::uint32_t colour) {
  const bool classic = std::llabs(std::int64_t{width / 2}) <= kClassicRadius &&
                       std::llabs(std::int64_t{height / 2}) <= kClassicRadius;
  FillShape(colour, classic, [&](const TraceWindow& w, auto sink) {
    TraceEllipse(cx, cy, width, height, w, sink);
  });
}
