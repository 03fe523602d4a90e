// Direct pixel plotting: the shape calls' common frame (lock, stride, format
// check, bounds, unlock) around the tracers of draw/shapes.h.
//
// Layer: system (drawing primitives). Needs the display's Canvas and its lock,
// and the screen globals. See draw/plot.h for the contract and its limits.
#include "draw/plot.h"

#include <cstring>

#include "app/winmain.h"
#include "display/display.h"
#include "draw/shapes.h"

void* PlotMemory = nullptr;
std::int32_t PlotStride = 0;

namespace {

// The part of the canvas a family may store into, or an empty window when the
// canvas's pixels are not `bits` wide: ScreenWidth x ScreenHeight, cut to the
// whole rows of ScreenWidth pixels that the locked memory holds.
TraceWindow WritableWindow(unsigned bits) {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  if (Canvas->GetSurfaceDesc(&desc) != DD_OK || desc.ddpfPixelFormat.dwRGBBitCount != bits ||
      desc.lPitch <= 0 || PlotStride <= 0 || ScreenHeight <= 0)
    return TraceWindow{0, 0, 0, 0};
  const std::uint64_t bytes = static_cast<std::uint64_t>(desc.lPitch) * desc.dwHeight;
  const std::int64_t rowsInMemory =
      static_cast<std::int64_t>(bytes / (bits / 8) / static_cast<std::uint64_t>(PlotStride));
  const std::int64_t rows = rowsInMemory < ScreenHeight ? rowsInMemory : ScreenHeight;
  return TraceWindow{0, 0, PlotStride, rows};
}

// One shape call: lock, set the globals, trace with a bounds-tested store per
// point, unlock. The bounds test is one unsigned compare per axis.
template <class Pixel, class Trace>
void PlotShape(Pixel colour, Trace trace) {
  PlotMemory = LockSurface(Canvas);
  if (!PlotMemory) return;
  PlotStride = ScreenWidth;
  const TraceWindow window = WritableWindow(8 * sizeof(Pixel));
  if (window.right > 0 && window.bottom > 0) {
    const auto width = static_cast<std::uint64_t>(window.right);
    const auto height = static_cast<std::uint64_t>(window.bottom);
    trace(window, [=](std::int64_t x, std::int64_t y) {
      if (static_cast<std::uint64_t>(x) < width && static_cast<std::uint64_t>(y) < height)
      {
        if constexpr (sizeof(Pixel) == 2)
          PutPixel16(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), colour);
        else
          PutPixel32(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), colour);
      }
    });
  }
  UnlockSurface(Canvas);
}

}  // namespace

void DrawLine16(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::uint16_t colour) {
  PlotShape(colour, [&](const TraceWindow& w, auto sink) {
    TraceLine(x1, y1, x2, y2, w, sink);
  });
}

void DrawLine32(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::uint32_t colour) {
  PlotShape(colour, [&](const TraceWindow& w, auto sink) {
    TraceLine(x1, y1, x2, y2, w, sink);
  });
}

void DrawCircle16(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint16_t colour) {
  PlotShape(colour, [&](const TraceWindow& w, auto sink) {
    TraceCircle(cx, cy, radius, w, sink);
  });
}

void DrawCircle32(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour) {
  PlotShape(colour, [&](const TraceWindow& w, auto sink) {
    TraceCircle(cx, cy, radius, w, sink);
  });
}

void DrawEllipse16(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                   std::uint16_t colour) {
  PlotShape(colour, [&](const TraceWindow& w, auto sink) {
    TraceEllipse(cx, cy, width, height, w, sink);
  });
}

void DrawEllipse32(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                   std::uint32_t colour) {
  PlotShape(colour, [&](const TraceWindow& w, auto sink) {
    TraceEllipse(cx, cy, width, height, w, sink);
  });
}
