// Fill-based outlines: one prepared DDBLTFX per call and one 1 x 1 colour
// fill of the Canvas per traced point. Filled circles and ellipses: the
// outline's extent on every row, then one fill of the runs of rows.
//
// Layer: system (drawing primitives). Needs the display's Canvas and the
// screen globals. See draw/fill_shapes.h for the contract and its limits.
#include "draw/fill_shapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/screen.h"
#include "draw/shapes.h"
#include "platform/ddraw/rect_fill.h"

namespace {

// The classic 32-bit tracers' range: inside it every point gets its fill.
constexpr std::int64_t kClassicLineExtent = std::int64_t{1} << 30;
constexpr std::int64_t kClassicRadius = 812;

// Beyond the classic range, only the steps that can reach the canvas matter.
TraceWindow FillWindow(bool classic) {
  if (classic) return TraceEverywhere;
  return TraceWindow{0, 0, ScreenWidth > 0 ? ScreenWidth : 0, ScreenHeight > 0 ? ScreenHeight : 0};
}

// The points go to the platform in batches: the tracer lays a block of
// point rectangles, then each gets its Blt, in the tracer's order. The
// tracer's state then stays out of the way of the calls, and each call is
// set up from a rectangle already in memory.
// Flattened: the tracer and its mirror steps inlined whatever the
// optimisation level, so the points are laid without a call per step.
template <class Trace>
[[gnu::flatten]] void FillShape(std::uint32_t colour, bool classic, Trace trace) {
  if (!AppActive) return;
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  fx.dwFillColor = colour;
  IDirectDrawSurface7* const canvas = Canvas;
  if (!canvas) return;
  constexpr std::size_t kBatch = 256;
  RECT points[kBatch];
  std::size_t count = 0;
  auto flush = [&] {
    for (std::size_t i = 0; i < count; ++i)
      canvas->Blt(&points[i], nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    count = 0;
  };
  trace(FillWindow(classic), [&](std::int64_t x, std::int64_t y) {
    // x + 1 and y + 1 must fit a LONG; such points lie off every canvas.
    if (x < INT32_MIN || x >= INT32_MAX || y < INT32_MIN || y >= INT32_MAX) return;
    points[count++] = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + 1),
                           static_cast<LONG>(y + 1)};
    if (count == kBatch) flush();
  });
  flush();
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

// --- filled circles and ellipses

namespace {

// The outline's half-width on each row: for a row v rows from the centre,
// the largest |X| among the outline's points with |Y| = v, or -1 where the
// outline has no point on that row. Every outline is mirrored about both
// axes, so a row's area inside it is the run from -hw to +hw.
//
// Outlines up to kTraceWalkLimit are traced once, the extents kept in a
// table that grows to the largest made (no allocation per call after that).
// Beyond it only the visible rows are asked for, each from the same closed
// forms the tracer takes its points from there, by a binary search over the
// one monotone family of points and one direct look-up in the other.
class OutlineRows {
 public:
  // Extent(): the outline's largest |Y|.
  std::int64_t Extent() const { return extent_; }

  static OutlineRows Circle(std::int32_t radius) {
    OutlineRows rows;
    const std::int64_t r = std::llabs(std::int64_t{radius});
    rows.extent_ = r;
    rows.radius_ = radius;
    rows.steps_ = static_cast<std::int64_t>(static_cast<double>(radius) / 1.414213562373);
    if (rows.steps_ <= 0) {
      rows.kind_ = Kind::kCross;  // the four axis points only
    } else if (r <= kTraceWalkLimit) {
      rows.Walk(Key{true, radius, 0}, r, [&](auto sink) { TraceCircle(0, 0, radius, TraceEverywhere, sink); });
    } else {
      rows.kind_ = Kind::kCircleForm;
      rows.lastRow_ = trace_detail::CircleRow(r, rows.steps_);
    }
    return rows;
  }

  static OutlineRows Ellipse(std::int32_t width, std::int32_t height) {
    OutlineRows rows;
    const std::int64_t a = std::llabs(static_cast<std::int64_t>(width / 2));
    const std::int64_t b = std::llabs(static_cast<std::int64_t>(height / 2));
    rows.extent_ = b;
    if (a <= kTraceWalkLimit && b <= kTraceWalkLimit) {
      rows.Walk(Key{false, width, height}, b,
                [&](auto sink) { TraceEllipse(0, 0, width, height, TraceEverywhere, sink); });
    } else {
      rows.kind_ = Kind::kRoundedForm;
      rows.rounded_ = RoundedEllipseForm{a, b};
      rows.steps_ = rows.rounded_.LastColumn();
      rows.lastRow_ = rows.rounded_.RowAt(rows.steps_);
    }
    return rows;
  }

  // A run of rows of equal half-width, as the rectangle it fills with the
  // centre at (0, 0): the shape's rectangles are these moved to its centre.
  struct Run {
    std::int32_t left, top, right, bottom;
  };

  // The outline's rows, top to bottom, as runs of equal half-width, rows
  // without a point left out; made once for each outline the table holds
  // and kept with it. Null for outlines without a table. `widest` is set
  // to the largest half-width.
  const std::vector<Run>* Runs(std::int64_t& widest) const {
    if (kind_ != Kind::kTable) return nullptr;
    static std::vector<Run> runs;
    static std::int64_t most = 0;
    Held& held = Holds();
    if (!held.runs) {
      runs.clear();
      most = 0;
      const std::vector<std::int64_t>& table = Table();
      for (std::int64_t v = -extent_; v <= extent_; ++v) {
        const std::int64_t half = table[static_cast<std::size_t>(v < 0 ? -v : v)];
        if (half < 0) continue;
        most = std::max(most, half);
        // The table is made for outlines of at most kTraceWalkLimit rows.
        const auto left = static_cast<std::int32_t>(-half);
        const auto row = static_cast<std::int32_t>(v);
        if (!runs.empty() && runs.back().bottom == row && runs.back().left == left)
          runs.back().bottom = row + 1;
        else
          runs.push_back(Run{left, row, -left + 1, row + 1});
      }
      held.runs = true;
    }
    widest = most;
    return &runs;
  }

  // The half-width at row offset v (0 <= v <= Extent()), or -1.
  std::int64_t HalfWidth(std::int64_t v) const {
    switch (kind_) {
      case Kind::kTable: return Table()[static_cast<std::size_t>(v)];
      case Kind::kCross: return v == 0 ? extent_ : v == extent_ ? 0 : -1;
      case Kind::kCircleForm: return CircleHalfWidth(v);
      case Kind::kRoundedForm: return RoundedHalfWidth(v);
    }
    return -1;
  }

 private:
  enum class Kind { kTable, kCross, kCircleForm, kRoundedForm };

  static std::vector<std::int64_t>& Table() {
    static std::vector<std::int64_t> table;
    return table;
  }

  // Which outline the table holds: the routine and its own arguments.
  struct Key {
    bool circle = false;
    std::int32_t first = 0;
    std::int32_t second = 0;
    bool operator==(const Key&) const = default;
  };
  struct Held {
    bool table = false;  // the table holds the outline `key`
    bool runs = false;   // and the runs are made from it
    Key key;
  };
  static Held& Holds() {
    static Held held;
    return held;
  }

  // The table for the outline `key`, traced unless it holds it already.
  template <class Trace>
  void Walk(const Key& key, std::int64_t extent, Trace trace) {
    kind_ = Kind::kTable;
    Held& held = Holds();
    if (held.table && held.key == key) return;
    held = Held{false, false, key};
    std::vector<std::int64_t>& table = Table();
    if (table.size() < static_cast<std::size_t>(extent) + 1) table.resize(static_cast<std::size_t>(extent) + 1);
    std::fill_n(table.begin(), extent + 1, std::int64_t{-1});
    trace([&](std::int64_t x, std::int64_t y) {
      const std::int64_t v = y < 0 ? -y : y;
      const std::int64_t h = x < 0 ? -x : x;
      if (v <= extent && h > table[static_cast<std::size_t>(v)]) table[static_cast<std::size_t>(v)] = h;
    });
    held.table = true;
  }

  // The largest t in [lo, hi] with row(t) >= v, for a row that does not
  // grow with t; lo - 1 when there is none.
  template <class Row>
  static std::int64_t LastReaching(std::int64_t lo, std::int64_t hi, std::int64_t v, Row row) {
    if (row(lo) < v) return lo - 1;
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo + 1) / 2;
      if (row(mid) >= v) lo = mid; else hi = mid - 1;
    }
    return lo;
  }

  // The circle beyond the walk: the axis points, the octant (x, row(x)) for
  // x = 1 .. N and its mirror (row(x), x), and the closing pixel at N + 1
  // when the octant ends two rows above the diagonal.
  std::int64_t CircleHalfWidth(std::int64_t v) const {
    const std::int64_t r = radius_;
    auto row = [r](std::int64_t x) { return x == 0 ? r : trace_detail::CircleRow(r, x); };
    std::int64_t best = v == 0 ? r : -1;
    const std::int64_t x = LastReaching(0, steps_, v, row);
    if (x >= 0 && row(x) == v && x > best) best = x;
    if (v >= 1 && v <= steps_) best = std::max(best, trace_detail::CircleRow(r, v));
    if (lastRow_ == steps_ + 2 && v == steps_ + 1) best = std::max(best, v);
    return best;
  }

  // The rounded ellipse beyond the walk: (x, RowAt(x)) for x = 0 .. L and
  // (ColumnAt(y), y) for y = 0 .. RowAt(L).
  std::int64_t RoundedHalfWidth(std::int64_t v) const {
    const RoundedEllipseForm& form = rounded_;
    std::int64_t best = -1;
    const std::int64_t x = LastReaching(0, steps_, v, [&](std::int64_t t) { return form.RowAt(t); });
    if (x >= 0 && form.RowAt(x) == v) best = x;
    if (v <= lastRow_) best = std::max(best, form.ColumnAt(v));
    return best;
  }

  Kind kind_ = Kind::kCross;
  std::int64_t extent_ = 0;
  std::int64_t radius_ = 0;
  std::int64_t steps_ = 0;
  std::int64_t lastRow_ = 0;
  RoundedEllipseForm rounded_{0, 0};
};

// The surface's size, or false when it has none to give.
bool SurfaceSize(LPDIRECTDRAWSURFACE7 surface, std::int64_t& width, std::int64_t& height) {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  if (surface->GetSurfaceDesc(&desc) != DD_OK) return false;
  width = desc.dwWidth;
  height = desc.dwHeight;
  return true;
}

// Every row of the shape that crosses the surface, cut to it, as one colour
// fill of many rectangles: one rectangle for each run of rows whose cut spans
// are the same. The rectangles are gathered in a list that grows to the most
// a shape has needed (at most one per row of the surface) and is kept.
void FillRows(std::int32_t cx, std::int32_t cy, const OutlineRows& rows, std::uint32_t colour,
              LPDIRECTDRAWSURFACE7 surface) {
  if (!AppActive || !surface) return;
  std::int64_t width = 0;
  std::int64_t height = 0;
  if (!SurfaceSize(surface, width, height) || width <= 0 || height <= 0) return;
  const std::int64_t extent = rows.Extent();
  const std::int64_t first = std::max<std::int64_t>(std::int64_t{cy} - extent, 0);
  const std::int64_t last = std::min<std::int64_t>(std::int64_t{cy} + extent, height - 1);
  if (first > last) return;
  static std::vector<RECT> runs;
  runs.clear();
  // A shape wholly on the surface: its kept runs moved to the centre, with
  // nothing to cut (the same rectangles the walk below makes).
  std::int64_t widest = 0;
  if (const std::vector<OutlineRows::Run>* kept = rows.Runs(widest);
      kept && std::int64_t{cx} - widest >= 0 && std::int64_t{cx} + widest < width &&
      std::int64_t{cy} - extent >= 0 && std::int64_t{cy} + extent < height) {
    runs.resize(kept->size());
    RECT* out = runs.data();
    for (const OutlineRows::Run& run : *kept)
      *out++ = RECT{cx + run.left, cy + run.top, cx + run.right, cy + run.bottom};
    if (!runs.empty()) drelk::platform::FillRectangles(surface, runs.data(), runs.size(), colour);
    return;
  }
  bool open = false;
  for (std::int64_t y = first; y <= last; ++y) {
    const std::int64_t v = y < cy ? cy - y : y - cy;
    const std::int64_t hw = rows.HalfWidth(v);
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{cx} - hw, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{cx} + hw + 1, width);
    if (hw < 0 || left >= right) {
      open = false;
      continue;
    }
    if (open && runs.back().left == left && runs.back().right == right) {
      runs.back().bottom = static_cast<LONG>(y + 1);
      continue;
    }
    runs.push_back(RECT{static_cast<LONG>(left), static_cast<LONG>(y), static_cast<LONG>(right),
                        static_cast<LONG>(y + 1)});
    open = true;
  }
  if (!runs.empty()) drelk::platform::FillRectangles(surface, runs.data(), runs.size(), colour);
}

}  // namespace

void FillCircle(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour) {
  FillCircleOn(cx, cy, radius, colour, Canvas);
}

void FillCircleOn(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour,
                  LPDIRECTDRAWSURFACE7 surface) {
  FillRows(cx, cy, OutlineRows::Circle(radius), colour, surface);
}

void FillEllipse(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height, std::uint32_t colour) {
  FillEllipseOn(cx, cy, width, height, colour, Canvas);
}

void FillEllipseOn(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height, std::uint32_t colour,
                   LPDIRECTDRAWSURFACE7 surface) {
  FillRows(cx, cy, OutlineRows::Ellipse(width, height), colour, surface);
}
