// The point sequences of the outline shapes: the Bresenham line, the
// eight-way circle and the two-region ellipse. Each is written once, as a
// template over a point sink, and both drawing families (direct stores in
// draw/plot.cpp, one-pixel fills in draw/fill_shapes.cpp) trace through it, so
// they visit the same points in the same order.
//
// Layer: system (drawing primitives). Needs nothing but the standard library;
// no platform call happens here.
//
// A sink is called as sink(x, y) with 64-bit canvas coordinates (a circle of
// radius INT_MAX about a point near INT_MAX reaches past 32 bits).
//
// The window: a tracer may leave out the steps whose points all lie outside
// the window it is given, and nothing else; every point of every other step is
// passed to the sink, in order, whether it lies inside the window or not. So a
// sink must still test its own bounds (lines alone pass only points inside). With TraceEverywhere nothing is left
// out. Leaving steps out is what lets a line from INT_MIN to INT_MAX, or a
// circle of radius INT_MAX, finish in a few thousand steps.
//
// Arithmetic: decision values are 64-bit (128-bit where a product can pass
// 2^63), so no argument has undefined behaviour. For radii and semi-axes up to
// kTraceWalkLimit the traced points are those of the classic 32-bit tracers
// wherever those stay in range (radius and semi-axes up to 812, line extents
// below 2^30). Beyond kTraceWalkLimit circles and ellipses take each point
// from a closed form, so that any step can be reached without walking to it.
//
// Known limits, by choice:
// - A circle whose octant ends with y = x + 2 gets the four pixels between the
//   octant and its mirror, after the traced points (see TraceCircle).
// - The ellipse sizes that the two-region steps do not trace (a = 1 with
//   b >= 1; b = 0 with a >= 1; a >= 4 b^2) draw the rounded ellipse instead
//   (see TraceRoundedEllipse).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

// A half-open rectangle of canvas coordinates: left <= x < right,
// top <= y < bottom.
struct TraceWindow {
  std::int64_t left;
  std::int64_t top;
  std::int64_t right;
  std::int64_t bottom;
};

// A window no point lies outside; margins keep every offset sum in range.
inline constexpr TraceWindow TraceEverywhere{INT64_MIN / 4, INT64_MIN / 4, INT64_MAX / 4,
                                             INT64_MAX / 4};

// Up to this radius or semi-axis circles and ellipses are walked step by step
// (at most about 2^17 steps); beyond it their points come from closed forms.
inline constexpr std::int64_t kTraceWalkLimit = 65536;

namespace trace_detail {

__extension__ using Wide = __int128;

// n / d for d > 0, by the 64-bit division where both fit (every line of a
// screen's size): the 128-bit one is a library call, several times slower,
// and a line plan takes up to six of them.
inline Wide Quotient(Wide n, Wide d) {
  if (n >= INT64_MIN && n <= INT64_MAX && d <= INT64_MAX)
    return static_cast<std::int64_t>(n) / static_cast<std::int64_t>(d);
  return n / d;
}

// An inclusive range of step indices or offsets; empty when lo > hi.
struct Span {
  std::int64_t lo;
  std::int64_t hi;
};

// The offsets t for which c + t lies in [lo, hi), and those for which c - t
// does.
inline void MirrorSpans(std::int64_t c, std::int64_t lo, std::int64_t hi, Span* out) {
  out[0] = {lo - c, hi - 1 - c};
  out[1] = {c - hi + 1, c - lo};
}

// Calls visit(t) once for every t in [first, last] that lies in at least one
// of the spans, in ascending order (descending when asked). At most 4 spans.
template <class Visit>
void ForEachInSpans(Span* spans, int count, std::int64_t first, std::int64_t last,
                    bool descending, Visit&& visit) {
  Span kept[4];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    Span s{spans[i].lo < first ? first : spans[i].lo, spans[i].hi > last ? last : spans[i].hi};
    if (s.lo > s.hi) continue;
    int at = n++;
    while (at > 0 && kept[at - 1].lo > s.lo) {
      kept[at] = kept[at - 1];
      --at;
    }
    kept[at] = s;
  }
  int merged = 0;
  for (int i = 0; i < n; ++i) {
    if (merged > 0 && kept[i].lo <= kept[merged - 1].hi + 1) {
      if (kept[i].hi > kept[merged - 1].hi) kept[merged - 1].hi = kept[i].hi;
    } else {
      kept[merged++] = kept[i];
    }
  }
  if (!descending) {
    for (int i = 0; i < merged; ++i)
      for (std::int64_t t = kept[i].lo; t <= kept[i].hi; ++t) visit(t);
  } else {
    for (int i = merged - 1; i >= 0; --i)
      for (std::int64_t t = kept[i].hi; t >= kept[i].lo; --t) visit(t);
  }
}

inline bool BoxMeetsWindow(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry,
                           const TraceWindow& w) {
  return cx - rx < w.right && cx + rx >= w.left && cy - ry < w.bottom && cy + ry >= w.top;
}

// The circle's row at column x as the midpoint rule leaves it: the largest y
// with x^2 + y(y - 1) < r^2. Exact; the square root only gives the start.
inline std::int64_t CircleRow(std::int64_t r, std::int64_t x) {
  const std::int64_t m = r * r - x * x;
  std::int64_t y = static_cast<std::int64_t>(0.5 + std::sqrt(static_cast<double>(m) + 0.25));
  while (y > 0 && y * (y - 1) >= m) --y;
  while ((y + 1) * y < m) ++y;
  return y;
}

// The largest t >= 1 with q2 (2t - 1)^2 <= 4 p2 (q2 - s^2), or 0 when there
// is none: the half-up rounding of p sqrt(1 - s^2 / q^2). q > 0.
inline std::int64_t RoundedOffset(std::int64_t p, std::int64_t q, std::int64_t s) {
  const Wide p2 = static_cast<Wide>(p) * p;
  const Wide q2 = static_cast<Wide>(q) * q;
  const Wide room = 4 * p2 * (q2 - static_cast<Wide>(s) * s);
  const double ratio = static_cast<double>(s) / static_cast<double>(q);
  const double exact = static_cast<double>(p) * std::sqrt(std::fmax(0.0, 1.0 - ratio * ratio));
  std::int64_t t = static_cast<std::int64_t>(0.5 + exact);
  auto fits = [&](std::int64_t v) {
    const Wide odd = 2 * static_cast<Wide>(v) - 1;
    return q2 * odd * odd <= room;
  };
  while (t > 0 && !fits(t)) --t;
  while (t < p && fits(t + 1)) ++t;
  return t;
}

}  // namespace trace_detail

// The line from (x1, y1) to (x2, y2), both ends included: 1 + max(|dx|, |dy|)
// points. The minor coordinate moves only when the decision value is strictly
// positive, so the two directions of a line need not share their pixels.
//
// A line is planned, then walked. The plan is the stretch of steps whose
// points lie inside the window on both axes (for a line the window is exact:
// no point outside it is passed on) and the tracer's state at its first step,
// in closed form. The walk is the one Bresenham loop, driving a cursor: a
// point cursor hands (x, y) to a sink (TraceLine), and the direct plotters
// drive a pixel-address cursor with no bounds test.
struct LinePlan {
  std::int64_t x, y;            // the first point of the stretch
  std::int64_t steps;           // steps after it; -1 when no point is inside
  std::int64_t decision;        // D at the first point
  std::int64_t keep, shift;     // D's updates: minor coordinate kept, moved
  std::int64_t majorX, majorY;  // each step: the major axis move...
  std::int64_t minorX, minorY;  // ...and the minor axis move when D > 0
};

inline LinePlan PlanLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         const TraceWindow& window) {
  using trace_detail::Wide;
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(x2) - x1);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(y2) - y1);
  const std::int64_t sx = x2 < x1 ? -1 : 1;
  const std::int64_t sy = y2 < y1 ? -1 : 1;
  const bool xMajor = dy <= dx;
  const std::int64_t major = xMajor ? dx : dy;
  const std::int64_t minor = xMajor ? dy : dx;
  const std::int64_t majorStart = xMajor ? x1 : y1;
  const std::int64_t minorStart = xMajor ? y1 : x1;
  const std::int64_t majorStep = xMajor ? sx : sy;
  const std::int64_t minorStep = xMajor ? sy : sx;
  LinePlan plan{};
  plan.steps = -1;
  plan.keep = 2 * minor;
  plan.shift = 2 * (minor - major);
  plan.majorX = xMajor ? sx : 0;
  plan.majorY = xMajor ? 0 : sy;
  plan.minorX = xMajor ? 0 : sx;
  plan.minorY = xMajor ? sy : 0;

  // Step j lies on major coordinate majorStart + majorStep j.
  const std::int64_t lo = xMajor ? window.left : window.top;
  const std::int64_t hi = xMajor ? window.right : window.bottom;
  std::int64_t first = majorStep > 0 ? lo - majorStart : majorStart - hi + 1;
  std::int64_t last = majorStep > 0 ? hi - 1 - majorStart : majorStart - lo;
  if (first < 0) first = 0;
  if (last > major) last = major;
  if (first > last) return plan;

  // After j steps the minor coordinate has moved m(j) = floor((2 j minor +
  // major - 1) / (2 major)) times, and D = 2 (j + 1) minor - major - 2 major
  // m(j). m never falls, so the steps whose minor coordinate lies inside the
  // window form one stretch: m(j) >= k from j = ceil((2 major k - major + 1)
  // / (2 minor)), and m(j) <= k up to j = floor((2 major k + major) /
  // (2 minor)).
  const std::int64_t minorLo = xMajor ? window.top : window.left;
  const std::int64_t minorHi = xMajor ? window.bottom : window.right;
  Wide fewest = minorStep > 0 ? Wide{minorLo} - minorStart : Wide{minorStart} - (minorHi - 1);
  Wide most = minorStep > 0 ? Wide{minorHi} - 1 - minorStart : Wide{minorStart} - minorLo;
  if (fewest < 0) fewest = 0;
  if (most < fewest) return plan;
  if (minor == 0) {
    if (fewest > 0) return plan;
  } else {
    const Wide twoMajor = 2 * Wide{major};
    const Wide twoMinor = 2 * Wide{minor};
    if (fewest > 0) {
      const Wide from = trace_detail::Quotient(twoMajor * fewest - major + 1 + twoMinor - 1, twoMinor);
      if (from > first) first = from > last ? last + 1 : static_cast<std::int64_t>(from);
    }
    // m(major) = minor: when the window holds the last minor coordinate it
    // holds every step's, and the division is not needed.
    if (most < minor) {
      const Wide upTo = trace_detail::Quotient(twoMajor * most + major, twoMinor);
      if (upTo < last) last = static_cast<std::int64_t>(upTo);
    }
    if (first > last) return plan;
  }

  std::int64_t moved = 0;
  plan.decision = 2 * minor - major;
  if (first > 0) {
    const Wide twoMinorJ = 2 * static_cast<Wide>(first) * minor;
    moved = static_cast<std::int64_t>(trace_detail::Quotient(twoMinorJ + major - 1, 2 * static_cast<Wide>(major)));
    plan.decision = static_cast<std::int64_t>(twoMinorJ + 2 * minor - major -
                                              2 * static_cast<Wide>(major) * moved);
  }
  const std::int64_t a = majorStart + majorStep * first;
  const std::int64_t b = minorStart + minorStep * moved;
  plan.x = xMajor ? a : b;
  plan.y = xMajor ? b : a;
  plan.steps = last - first;
  return plan;
}

// The Bresenham loop over a plan. The cursor gives Emit() for the current
// point and Step(mask) for one step: the major move always, the minor move
// when mask is all ones.
template <class Cursor>
void WalkLine(const LinePlan& plan, Cursor&& cursor) {
  if (plan.steps < 0) return;
  // Branch-free, on the negated decision value E = -D: D > 0 exactly when
  // E is negative, so the cursor's mask is E's sign filled across the word by
  // an arithmetic shift, and E's update is a select between two subtractions
  // (|D| stays below 2^35). A branch on D's sign would follow the slope's
  // fraction and be mispredicted on most lines.
  std::int64_t e = -plan.decision;
  cursor.Emit();
  for (std::int64_t i = 0; i < plan.steps; ++i) {
    const std::int64_t mask = e >> 63;
    e = e < 0 ? e - plan.shift : e - plan.keep;
    cursor.Step(mask);
    cursor.Emit();
  }
}

// The plan k steps in (0 <= k <= plan.steps): its point and decision value
// there, in closed form, and the steps left. The decision value stays in
// (keep + shift, keep] (that is (2 minor - 2 major, 2 minor]) and grows by
// keep each step, less 2 major each time the minor coordinate moves, so
// after k steps it is the one value of that range congruent to D + k keep,
// and the moves are the difference over 2 major.
inline LinePlan AdvancePlan(const LinePlan& plan, std::int64_t k) {
  using trace_detail::Wide;
  LinePlan out = plan;
  if (k <= 0 || plan.steps < 0) return out;
  const Wide twoMajor = Wide{plan.keep} - plan.shift;  // 2 major
  const Wide reached = Wide{plan.decision} + Wide{k} * plan.keep;
  Wide moves = 0;
  if (reached > plan.keep) moves = trace_detail::Quotient(reached - plan.keep + twoMajor - 1, twoMajor);
  out.decision = static_cast<std::int64_t>(reached - moves * twoMajor);
  const auto m = static_cast<std::int64_t>(moves);
  out.x = plan.x + k * plan.majorX + m * plan.minorX;
  out.y = plan.y + k * plan.majorY + m * plan.minorY;
  out.steps = plan.steps - k;
  return out;
}

template <class Sink>
void TraceLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
               const TraceWindow& window, Sink&& sink) {
  const LinePlan plan = PlanLine(x1, y1, x2, y2, window);
  struct PointCursor {
    std::int64_t x, y;
    const LinePlan& plan;
    Sink& sink;
    void Emit() { sink(x, y); }
    void Step(std::int64_t mask) {
      x += plan.majorX + (plan.minorX & mask);
      y += plan.majorY + (plan.minorY & mask);
    }
  };
  WalkLine(plan, PointCursor{plan.x, plan.y, plan, sink});
}

// The circle of the given radius about (cx, cy): the four axis points, then N
// = radius / 1.414213562373 steps of one octant from the top toward the
// diagonal, each mirrored eight ways: 4 + 8 N points. A negative radius takes
// no steps and gives its axis points in the mirrored order.
//
// The classic tracer scales its decision value by r^2 (it starts at 2 r^3 - 3
// r^2 and every update is a multiple of r^2); r^2 > 0 whenever there are
// steps, so its sign, which is all the tracer looks at, is that of the
// unscaled value kept here, which never passes a few times r.
//
// Closing: when the octant ends with y = x + 2, the diagonal pixels at offset
// x + 1 lie between the octant and its mirror and no step sets them; they are
// added last, as (+,+), (+,-), (-,-), (-,+).
template <class Sink>
void TraceCircle(std::int32_t cx, std::int32_t cy, std::int32_t radius, const TraceWindow& window,
                 Sink&& sink) {
  const std::int64_t r = radius;
  const std::int64_t mx = cx;
  const std::int64_t my = cy;
  if (!trace_detail::BoxMeetsWindow(mx, my, std::llabs(r), std::llabs(r), window)) return;
  sink(mx, my + r);
  sink(mx, my - r);
  sink(mx + r, my);
  sink(mx - r, my);
  const std::int64_t steps = static_cast<std::int64_t>(static_cast<double>(radius) / 1.414213562373);
  if (steps <= 0) return;

  auto emit8 = [&](std::int64_t x, std::int64_t y) {
    sink(mx + x, my + y);
    sink(mx + y, my + x);
    sink(mx + y, my - x);
    sink(mx + x, my - y);
    sink(mx - x, my - y);
    sink(mx - y, my - x);
    sink(mx - y, my + x);
    sink(mx - x, my + y);
  };
  std::int64_t x = 0;
  std::int64_t y = r;
  if (r <= kTraceWalkLimit) {
    std::int64_t d = 2 * r - 3;
    for (std::int64_t i = 0; i < steps; ++i) {
      if (d >= 0) {
        d += -4 * x - 6;
      } else {
        d += -4 * x + 4 * y - 10;
        --y;
      }
      ++x;
      emit8(x, y);
    }
  } else {
    // Step x's points have x as an offset from cx (first four) or from cy
    // (last four); only steps with one of them in the window are visited.
    trace_detail::Span spans[4];
    trace_detail::MirrorSpans(mx, window.left, window.right, spans);
    trace_detail::MirrorSpans(my, window.top, window.bottom, spans + 2);
    trace_detail::ForEachInSpans(spans, 4, 1, steps, false, [&](std::int64_t step) {
      emit8(step, trace_detail::CircleRow(r, step));
    });
    x = steps;
    y = trace_detail::CircleRow(r, steps);
  }
  if (y == x + 2) {
    const std::int64_t c = x + 1;
    sink(mx + c, my + c);
    sink(mx + c, my - c);
    sink(mx - c, my - c);
    sink(mx - c, my + c);
  }
}

// The rounded ellipse's samples in closed form: the row of column x (0 <= x
// <= a) and the column of row y (0 <= y <= b), and the last column sampled
// by rows.
struct RoundedEllipseForm {
  std::int64_t a, b;
  std::int64_t RowAt(std::int64_t x) const {
    return b == 0 ? 0 : a == 0 ? b : trace_detail::RoundedOffset(b, a, x);
  }
  std::int64_t ColumnAt(std::int64_t y) const {
    return a == 0 ? 0 : b == 0 ? a : trace_detail::RoundedOffset(a, b, y);
  }
  std::int64_t LastColumn() const {
    if (a == 0) return 0;
    const double a2 = static_cast<double>(a) * static_cast<double>(a);
    const double b2 = static_cast<double>(b) * static_cast<double>(b);
    const std::int64_t last = static_cast<std::int64_t>(a2 / std::sqrt(a2 + b2));
    return last > a ? a : last;
  }
};

// The rounded ellipse with semi-axes a and b: a monotone figure from (0, b) to
// (a, 0) in each quadrant, mirrored four ways like the two-region steps. The
// columns 0 .. min(a, N1 + 1) take the row nearest the curve, then the rows
// from there down to 0 take the column nearest it (N1 = a^2 / sqrt(a^2 + b^2)
// is where the slope passes 1). Each row sample sits within one pixel of its
// neighbours, and of the last column sample, so every quadrant is 8-connected;
// it spans exactly 2a + 1 columns and 2b + 1 rows and never crosses the centre
// row. Every point is in closed form, so steps outside the window are skipped.
template <class Sink>
void TraceRoundedEllipse(std::int64_t mx, std::int64_t my, std::int64_t a, std::int64_t b,
                         const TraceWindow& window, Sink&& sink) {
  auto emit4 = [&](std::int64_t x, std::int64_t y) {
    sink(mx + x, my + y);
    sink(mx + x, my - y);
    sink(mx - x, my - y);
    sink(mx - x, my + y);
  };
  const RoundedEllipseForm form{a, b};
  const std::int64_t lastColumn = form.LastColumn();

  trace_detail::Span spans[2];
  trace_detail::MirrorSpans(mx, window.left, window.right, spans);
  trace_detail::ForEachInSpans(spans, 2, 0, lastColumn, false,
                               [&](std::int64_t x) { emit4(x, form.RowAt(x)); });
  trace_detail::MirrorSpans(my, window.top, window.bottom, spans);
  trace_detail::ForEachInSpans(spans, 2, 0, form.RowAt(lastColumn), true,
                               [&](std::int64_t y) { emit4(form.ColumnAt(y), y); });
}

// True for the semi-axes whose figure the two-region steps trace: all but
// a = 1 with b >= 1, b = 0 with a >= 1, and a >= 4 b^2 (there the fixed step
// counts stop short of (a, 0), or carry y past the centre row, or never let x
// grow), and within kTraceWalkLimit.
inline bool EllipseFollowsSteps(std::int64_t a, std::int64_t b) {
  if (a > kTraceWalkLimit || b > kTraceWalkLimit) return false;
  if (b == 0) return a == 0;
  return a != 1 && a < 4 * b * b;
}

// The axis-aligned ellipse about (cx, cy) with semi-axes a = |width / 2| and
// b = |height / 2| (each division truncated toward zero first). Region 1
// steps x N1 = a^2 / sqrt(a^2 + b^2) times and lets y fall when D < 0; region
// 2 steps y N2 = |y - cy| times and lets x grow when D > 0. Each step, and the
// start (cx, cy + b), is mirrored four ways: 4 (1 + N1 + N2) points.
template <class Sink>
void TraceEllipse(std::int32_t cx, std::int32_t cy, std::int32_t width, std::int32_t height,
                  const TraceWindow& window, Sink&& sink) {
  const std::int64_t a = std::llabs(static_cast<std::int64_t>(width / 2));
  const std::int64_t b = std::llabs(static_cast<std::int64_t>(height / 2));
  const std::int64_t mx = cx;
  const std::int64_t my = cy;
  if (!trace_detail::BoxMeetsWindow(mx, my, a, b, window)) return;
  if (!EllipseFollowsSteps(a, b)) {
    TraceRoundedEllipse(mx, my, a, b, window, sink);
    return;
  }
  auto emit4 = [&](std::int64_t x, std::int64_t y) {
    sink(mx + x, my + y);
    sink(mx + x, my - y);
    sink(mx - x, my - y);
    sink(mx - x, my + y);
  };
  // With a, b <= kTraceWalkLimit = 2^16 every value below stays under 2^52.
  const std::int64_t a2 = a * a;
  const std::int64_t b2 = b * b;
  std::int64_t steps1 = 0;
  if (a2 + b2 > 0)
    steps1 = static_cast<std::int64_t>(static_cast<double>(a2) /
                                       std::sqrt(static_cast<double>(a2 + b2)));
  std::int64_t t = 0;
  std::int64_t u = -4 * a2 * b;
  std::int64_t d = 2 * a2 * b - 2 * b2 - a2;
  std::int64_t x = 0;
  std::int64_t y = b;
  emit4(x, y);
  for (std::int64_t i = 0; i < steps1; ++i) {
    ++x;
    if (d >= 0) {
      d += t - 6 * b2;
    } else {
      --y;
      d += t - u - 6 * b2 - 4 * a2;
      u += 4 * a2;
    }
    t -= 4 * b2;
    emit4(x, y);
  }
  const std::int64_t steps2 = y < 0 ? -y : y;
  d -= a2 + b2 + t / 2 + u / 2;
  for (std::int64_t i = 0; i < steps2; ++i) {
    --y;
    if (d > 0) {
      ++x;
      d += t - u - 6 * a2 - 4 * b2;
      t -= 4 * b2;
    } else {
      d += -u - 6 * a2;
    }
    u += 4 * a2;
    emit4(x, y);
  }
}
