// Direct pixel plotting: the shape calls' common frame (lock, stride, format
// check, bounds, unlock) around the tracers of draw/shapes.h.
//
// Layer: system (drawing primitives). Needs the display's Canvas and its lock,
// and the screen globals. See draw/plot.h for the contract and its limits.
#include "draw/plot.h"


#include "display/display.h"
#include "display/screen.h"
#include "draw/line_walk.h"
#include "draw/shapes.h"

void* PlotMemory = nullptr;
std::int32_t PlotStride = 0;

namespace {

// The part of the canvas a family may store into, or an empty window when the
// canvas's pixels are not `bits` wide: ScreenWidth x ScreenHeight, cut to the
// whole rows of ScreenWidth pixels that the locked memory holds. `desc` is
// the lock's description of the canvas.
TraceWindow WritableWindow(const DDSURFACEDESC2& desc, unsigned bits) {
  if (desc.ddpfPixelFormat.dwRGBBitCount != bits || desc.lPitch <= 0 || PlotStride <= 0 || ScreenHeight <= 0)
    return TraceWindow{0, 0, 0, 0};
  const std::uint64_t bytes = static_cast<std::uint64_t>(desc.lPitch) * desc.dwHeight;
  const std::int64_t rowsInMemory =
      static_cast<std::int64_t>(bytes / (bits / 8) / static_cast<std::uint64_t>(PlotStride));
  const std::int64_t rows = rowsInMemory < ScreenHeight ? rowsInMemory : ScreenHeight;
  return TraceWindow{0, 0, PlotStride, rows};
}

// What a shape call may store into: the window of writable points, the
// pixels, the row stride and the colour. Store(x, y) is PutPixel16's or
// PutPixel32's store with PlotMemory and PlotStride held in registers (a
// 32-bit store through the globals could alias PlotStride, so the compiler
// would reload it for every point).
template <class Pixel>
struct PlotTarget {
  TraceWindow window;
  Pixel* memory;
  std::int64_t stride;
  Pixel colour;

  // The sink for circles and ellipses: the bounds test is one unsigned
  // compare per axis.
  auto Sink() const {
    return [memory = memory, stride = stride, colour = colour,
            width = static_cast<std::uint64_t>(window.right),
            height = static_cast<std::uint64_t>(window.bottom)](std::int64_t x, std::int64_t y) {
      if (static_cast<std::uint64_t>(x) < width && static_cast<std::uint64_t>(y) < height)
        memory[y * stride + x] = colour;
    };
  }
};

// One shape call: lock, set the globals, draw, unlock.
template <class Pixel, class Draw>
void PlotShape(Pixel colour, Draw draw) {
  DDSURFACEDESC2 desc;
  PlotMemory = LockSurface(Canvas, desc);
  if (!PlotMemory) return;
  PlotStride = ScreenWidth;
  const TraceWindow window = WritableWindow(desc, 8 * sizeof(Pixel));
  if (window.right > 0 && window.bottom > 0)
    draw(PlotTarget<Pixel>{window, static_cast<Pixel*>(PlotMemory), PlotStride, colour});
  UnlockSurface(Canvas);
}

// A line's plan holds only points inside the window, so its walk stores
// without a bounds test (draw/line_walk.h).
template <class Pixel>
void PlotLine(const PlotTarget<Pixel>& target, std::int32_t x1, std::int32_t y1, std::int32_t x2,
              std::int32_t y2) {
  StoreLine(LineStores<Pixel>{target.memory, target.stride, target.window.bottom, target.colour},
            PlanLine(x1, y1, x2, y2, target.window));
}

}  // namespace

void DrawLine16(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::uint16_t colour) {
  PlotShape(colour, [&](const auto& target) { PlotLine(target, x1, y1, x2, y2); });
}

void DrawLine32(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::uint32_t colour) {
  PlotShape(colour, [&](const auto& target) { PlotLine(target, x1, y1, x2, y2); });
}

void DrawCircle16(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint16_t colour) {
  PlotShape(colour, [&](const auto& target) {
    TraceCircle(cx, cy, radius, target.window, target.Sink());
  });
}

void DrawCircle32(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour) {
  PlotShape(colour, [&](const auto& target) {
    TraceCircle(cx, cy, radius, target.window, target.Sink());
  });
}

void DrawEllipse16(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                   std::uint16_t colour) {
  PlotShape(colour, [&](const auto& target) {
    TraceEllipse(cx, cy, width, height, target.window, target.Sink());
  });
}

void DrawEllipse32(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                   std::uint32_t colour) {
  PlotShape(colour, [&](const auto& target) {
    TraceEllipse(cx, cy, width, height, target.window, target.Sink());
  });
}
