// The point sequences of draw/shapes.h, traced into a recording sink: exact
// points and order for the known cases, the shape properties over sweeps of
// sizes, and the window-skipping against the full trace.
#include "draw/shapes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<std::int64_t, std::int64_t>;
using Points = std::vector<Point>;

struct Recorder {
  Points* out;
  void operator()(std::int64_t x, std::int64_t y) const { out->emplace_back(x, y); }
};

Points Line(int x1, int y1, int x2, int y2, const TraceWindow& w = TraceEverywhere) {
  Points p;
  TraceLine(x1, y1, x2, y2, w, Recorder{&p});
  return p;
}
Points Circle(int cx, int cy, int r, const TraceWindow& w = TraceEverywhere) {
  Points p;
  TraceCircle(cx, cy, r, w, Recorder{&p});
  return p;
}
Points Ellipse(int cx, int cy, int width, int height, const TraceWindow& w = TraceEverywhere) {
  Points p;
  TraceEllipse(cx, cy, width, height, w, Recorder{&p});
  return p;
}

// The four-way mirror sets of quadrant offsets, in the tracer's order.
Points Mirror4(int cx, int cy, const Points& offsets) {
  Points p;
  for (auto [x, y] : offsets) {
    p.insert(p.end(), {{cx + x, cy + y}, {cx + x, cy - y}, {cx - x, cy - y}, {cx - x, cy + y}});
  }
  return p;
}

// The circle's axis points and the eight-way sets of its octant offsets.
Points Mirror8(int cx, int cy, int r, const Points& octant) {
  Points p{{cx, cy + r}, {cx, cy - r}, {cx + r, cy}, {cx - r, cy}};
  for (auto [x, y] : octant) {
    p.insert(p.end(), {{cx + x, cy + y}, {cx + y, cy + x}, {cx + y, cy - x}, {cx + x, cy - y},
                       {cx - x, cy - y}, {cx - y, cy - x}, {cx - y, cy + x}, {cx - x, cy + y}});
  }
  return p;
}

std::size_t Distinct(const Points& p) { return std::set<Point>(p.begin(), p.end()).size(); }

// True when the points form one 8-connected set.
bool Connected(const Points& points) {
  std::set<Point> all(points.begin(), points.end());
  if (all.empty()) return true;
  std::set<Point> seen{*all.begin()};
  Points stack{*all.begin()};
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        Point q{x + dx, y + dy};
        if (all.count(q) && seen.insert(q).second) stack.push_back(q);
      }
  }
  return seen.size() == all.size();
}

Points Inside(const Points& points, const TraceWindow& w) {
  Points out;
  for (auto [x, y] : points)
    if (x >= w.left && x < w.right && y >= w.top && y < w.bottom) out.emplace_back(x, y);
  return out;
}

struct SequenceCase {
  const char* name;
  Points traced;
  Points expected;
};

TEST(ShapeSequences, ExactPointsInOrder) {
  const SequenceCase cases[] = {
      {"line (10,10)-(13,11)", Line(10, 10, 13, 11), {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      {"line (12,11)-(10,10)", Line(12, 11, 10, 10), {{12, 11}, {11, 11}, {10, 10}}},
      {"line (10,10)-(12,11)", Line(10, 10, 12, 11), {{10, 10}, {11, 10}, {12, 11}}},
      {"line (10,10)-(11,13)", Line(10, 10, 11, 13), {{10, 10}, {10, 11}, {11, 12}, {11, 13}}},
      {"line of one point", Line(-7, 42, -7, 42), {{-7, 42}}},
      {"line (20,20)-(16,16)", Line(20, 20, 16, 16),
       {{20, 20}, {19, 19}, {18, 18}, {17, 17}, {16, 16}}},
      {"circle r 0", Circle(100, 50, 0), {{100, 50}, {100, 50}, {100, 50}, {100, 50}}},
      {"circle r 1", Circle(100, 50, 1), {{100, 51}, {100, 49}, {101, 50}, {99, 50}}},
      {"circle r 2", Circle(100, 100, 2),
       {{100, 102}, {100, 98}, {102, 100}, {98, 100}, {101, 102}, {102, 101}, {102, 99},
        {101, 98}, {99, 98}, {98, 99}, {98, 101}, {99, 102}}},
      {"circle r 10", Circle(100, 50, 10),
       Mirror8(100, 50, 10, {{1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}})},
      {"circle r -3", Circle(100, 50, -3), {{100, 47}, {100, 53}, {97, 50}, {103, 50}}},
      {"ellipse 0x0", Ellipse(30, 40, 0, 0), Mirror4(30, 40, {{0, 0}})},
      {"ellipse 1x1", Ellipse(30, 40, 1, 1), Mirror4(30, 40, {{0, 0}})},
      {"ellipse -1x-1", Ellipse(30, 40, -1, -1), Mirror4(30, 40, {{0, 0}})},
      {"ellipse 4x2", Ellipse(30, 40, 4, 2), Mirror4(30, 40, {{0, 1}, {1, 1}, {2, 0}})},
      {"ellipse 5x3", Ellipse(30, 40, 5, 3), Mirror4(30, 40, {{0, 1}, {1, 1}, {2, 0}})},
      {"ellipse -4x-2", Ellipse(30, 40, -4, -2), Mirror4(30, 40, {{0, 1}, {1, 1}, {2, 0}})},
      {"ellipse 20x10", Ellipse(30, 40, 20, 10),
       Mirror4(30, 40,
               {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 4}, {6, 4}, {7, 4}, {8, 3}, {9, 2},
                {10, 1}, {10, 0}})},
      {"ellipse 14x14", Ellipse(30, 40, 14, 14),
       Mirror4(30, 40,
               {{0, 7}, {1, 7}, {2, 7}, {3, 6}, {4, 6}, {5, 5}, {6, 4}, {6, 3}, {7, 2}, {7, 1},
                {7, 0}})},
      {"ellipse 0x6", Ellipse(30, 40, 0, 6), Mirror4(30, 40, {{0, 3}, {0, 2}, {0, 1}, {0, 0}})},
  };
  for (const SequenceCase& c : cases) EXPECT_EQ(c.traced, c.expected) << c.name;
}

TEST(ShapeSequences, CountsOfRepeatedPoints) {
  EXPECT_EQ(Circle(0, 0, 10).size(), 60u);
  EXPECT_EQ(Distinct(Circle(0, 0, 10)), 56u);
  EXPECT_EQ(Ellipse(0, 0, 4, 2).size(), 12u);
  EXPECT_EQ(Distinct(Ellipse(0, 0, 4, 2)), 8u);
  EXPECT_EQ(Ellipse(0, 0, 20, 10).size(), 48u);
  EXPECT_EQ(Distinct(Ellipse(0, 0, 20, 10)), 44u);
  std::set<Point> run;
  for (int y = -3; y <= 3; ++y) run.insert({30, 40 + y});
  const Points vertical = Ellipse(30, 40, 0, 6);
  EXPECT_EQ(std::set<Point>(vertical.begin(), vertical.end()), run);
}

// Radius 7's octant ends at (4, 6): the diagonal pixels at offset 5 come
// after the 4 + 8 * 4 traced points, and nothing else changes.
TEST(ShapeSequences, CircleClosesTheDiagonalAfterItsTracedPoints) {
  const Points traced = Circle(0, 0, 7);
  Points expected = Mirror8(0, 0, 7, {{1, 7}, {2, 7}, {3, 6}, {4, 6}});
  expected.insert(expected.end(), {{5, 5}, {5, -5}, {-5, -5}, {-5, 5}});
  EXPECT_EQ(traced, expected);
}

// Every closed circle is one ring: 8-connected, and no pixel is a dead end.
TEST(ShapeSequences, CirclesOfRadiusOneTo300AreClosedRings) {
  for (int r = 1; r <= 300; ++r) {
    const Points p = Circle(0, 0, r);
    ASSERT_TRUE(Connected(p)) << "radius " << r;
    const std::set<Point> all(p.begin(), p.end());
    for (auto [x, y] : all) {
      int neighbours = 0;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if ((dx || dy) && all.count({x + dx, y + dy})) ++neighbours;
      ASSERT_GE(neighbours, 2) << "radius " << r << " at " << x << "," << y;
    }
  }
}

// Shape checks shared by every ellipse size: the bounding box is exactly
// (2a + 1) x (2b + 1), the (+, +) member of each mirror set stays on or above
// the centre row and right of the centre column, the quadrant is 8-connected.
void ExpectEllipseShape(int width, int height) {
  const std::int64_t a = std::abs(width / 2);
  const std::int64_t b = std::abs(height / 2);
  const Points p = Ellipse(0, 0, width, height);
  ASSERT_EQ(p.size() % 4, 0u);
  std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  Points quadrant;
  for (std::size_t i = 0; i < p.size(); i += 4) {
    auto [x, y] = p[i];
    ASSERT_GE(x, 0) << width << "x" << height;
    ASSERT_GE(y, 0) << width << "x" << height << " crosses the centre row";
    quadrant.push_back(p[i]);
  }
  for (auto [x, y] : p) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  EXPECT_EQ(minX, -a) << width << "x" << height;
  EXPECT_EQ(maxX, a) << width << "x" << height;
  EXPECT_EQ(minY, -b) << width << "x" << height;
  EXPECT_EQ(maxY, b) << width << "x" << height;
  EXPECT_TRUE(Connected(quadrant)) << width << "x" << height;
}

TEST(ShapeSequences, OpenEllipseSizesDrawTheWholeFigure) {
  const std::pair<int, int> sizes[] = {
      {2, 2},  {3, 10},   {-2, 40},  {2, 0},    {6, 0},     {13, 1},      {8, 2},
      {32, 4}, {72, 6},   {100, 2},  {1000, 8}, {-400, -5}, {200000, 3},  {3, 200000},
      {0, 200000}, {200000, 0}, {300000, 250000}};
  for (auto [w, h] : sizes) ExpectEllipseShape(w, h);
}

// The sizes the two-region steps trace: the same shape checks, and the
// step count 4 (1 + N1 + N2) ends on the centre row.
TEST(ShapeSequences, SteppedEllipsesSpanTheirBoxWithoutCrossing) {
  for (int a = 0; a <= 60; ++a) {
    for (int b = 0; b <= 60; ++b) {
      if (!EllipseFollowsSteps(a, b)) continue;
      ExpectEllipseShape(2 * a, 2 * b);
      const Points p = Ellipse(0, 0, 2 * a, 2 * b);
      EXPECT_EQ(p.back().second, 0) << a << "x" << b;
    }
  }
}

// Outside the window a tracer may skip whole steps and nothing else: the
// points inside are those of the full trace, in the same order.
TEST(ShapeSequences, WindowedTracesKeepEveryPointInsideTheWindow) {
  std::mt19937 random(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int i = 0; i < 3000; ++i) {
    TraceWindow w{pick(-40, 40), pick(-40, 40), 0, 0};
    w.right = w.left + pick(0, 50);
    w.bottom = w.top + pick(0, 50);
    const int x1 = pick(-100, 100), y1 = pick(-100, 100), x2 = pick(-100, 100), y2 = pick(-100, 100);
    // Lines pass only the points inside: the direct plotters store them
    // without a bounds test.
    ASSERT_EQ(Line(x1, y1, x2, y2, w), Inside(Line(x1, y1, x2, y2), w))
        << x1 << "," << y1 << " " << x2 << "," << y2;
  }
  const int far[] = {INT_MIN, INT_MIN + 1, -1000000000, 1000000000, INT_MAX - 1, INT_MAX};
  for (int i = 0; i < 2000; ++i) {
    TraceWindow w{pick(-40, 40), pick(-40, 40), 0, 0};
    w.right = w.left + pick(0, 50);
    w.bottom = w.top + pick(0, 50);
    const int x1 = far[pick(0, 5)], y1 = pick(-100, 100), x2 = far[pick(0, 5)], y2 = far[pick(0, 5)];
    const Points p = i % 2 ? Line(x1, y1, x2, y2, w) : Line(y1, x1, y2, x2, w);
    ASSERT_EQ(p, Inside(p, w));
  }
  // Circles and ellipses beyond the walk limit take the closed forms.
  const TraceWindow canvas{0, 0, 800, 600};
  for (int i = 0; i < 16; ++i) {
    const int cx = pick(-3000, 3000), cy = pick(-3000, 3000);
    const int r = pick(65000, 300000);
    ASSERT_EQ(Inside(Circle(cx, cy, r, canvas), canvas), Inside(Circle(cx, cy, r), canvas)) << r;
    const int w = pick(0, 400000), h = i % 2 ? pick(0, 40) : pick(0, 400000);
    ASSERT_EQ(Inside(Ellipse(cx, cy, w, h, canvas), canvas), Inside(Ellipse(cx, cy, w, h), canvas));
  }
}

// The closed form used beyond the walk limit is the walk's own rule.
TEST(ShapeSequences, CircleRowMatchesTheStepwiseOctant) {
  for (std::int64_t r = 1; r <= 2000; ++r) {
    const auto steps = static_cast<std::int64_t>(static_cast<double>(r) / 1.414213562373);
    Points octant = Circle(0, 0, static_cast<int>(r));
    for (std::int64_t x = 1; x <= steps; ++x) {
      const Point walked = octant[static_cast<std::size_t>(4 + 8 * (x - 1))];
      ASSERT_EQ(walked, Point(x, trace_detail::CircleRow(r, x))) << "radius " << r;
    }
  }
}

// Extreme arguments stay defined and give the right figure on the window.
TEST(ShapeSequences, ExtremeArgumentsTraceTheRightShapeInTheWindow) {
  const TraceWindow canvas{0, 0, 800, 600};
  Points diagonal;
  for (int k = 0; k < 600; ++k) diagonal.emplace_back(k, k);
  EXPECT_EQ(Inside(Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, canvas), canvas), diagonal);
  EXPECT_EQ(Inside(Line(INT_MAX, 0, INT_MIN, 0, canvas), canvas).size(), 800u);
  EXPECT_TRUE(Inside(Line(INT_MIN, INT_MAX, INT_MAX, INT_MIN, canvas), canvas).empty());
  // A steep line across the canvas stays within half a pixel of the ideal.
  const Points steep = Inside(Line(-1000000000, INT_MIN, 1000000000, INT_MAX, canvas), canvas);
  ASSERT_FALSE(steep.empty());
  for (auto [x, y] : steep) {
    const double ideal = -1e9 + 2e9 * (static_cast<double>(y) - INT_MIN) / 4294967295.0;
    EXPECT_LE(std::fabs(static_cast<double>(x) - ideal), 0.5 + 1e-6) << x << "," << y;
  }
  // Huge circles about a far centre still reach the canvas exactly where the
  // ring passes: every point lies within a pixel of the ideal circle.
  for (int r : {5000, 100000, INT_MAX - 1, INT_MAX}) {
    const int cx = 400, cy = 300 - r;
    for (auto [x, y] : Inside(Circle(cx, cy, r, canvas), canvas)) {
      const double d = std::hypot(static_cast<double>(x - cx), static_cast<double>(y - cy));
      EXPECT_NEAR(d, r, 1.0) << r;
    }
    EXPECT_FALSE(Inside(Circle(cx, cy, r, canvas), canvas).empty()) << r;
  }
  EXPECT_TRUE(Inside(Circle(INT_MAX, INT_MIN, INT_MAX, canvas), canvas).empty() ||
              Connected(Inside(Circle(INT_MAX, INT_MIN, INT_MAX, canvas), canvas)));
  for (auto [w, h] : {std::pair{INT_MAX, INT_MAX}, std::pair{INT_MIN, INT_MIN}, std::pair{INT_MAX, 7}}) {
    const Points p = Inside(Ellipse(400, 300 - h / 2, w, h, canvas), canvas);
    EXPECT_FALSE(p.empty()) << w << "x" << h;
  }
}

}  // namespace

namespace {

// A line's plan advanced k steps in closed form is where its walk is after k
// steps, point and decision value, on every slope, both directions, and with
// a plan that starts inside a window rather than at the line's first end.
TEST(ShapeSequences, AnAdvancedLinePlanIsWhereTheWalkGets) {
  const int ends[][4] = {{0, 0, 1000, 0},    {0, 0, 1000, 1},    {0, 0, 1000, 999}, {0, 0, 1000, 1000},
                         {0, 0, 999, 1000},  {0, 0, 3, 1000},    {0, 0, 0, 1000},   {500, 20, -700, 333},
                         {-3, 900, 41, -80}, {10, 10, 13, 11},   {7, 7, 7, 7},      {-5000, 100, 5000, 437}};
  const TraceWindow windows[] = {TraceEverywhere, TraceWindow{0, 0, 800, 600}};
  for (const auto& e : ends) {
    for (const TraceWindow& window : windows) {
      const LinePlan plan = PlanLine(e[0], e[1], e[2], e[3], window);
      std::int64_t x = plan.x, y = plan.y, d = plan.decision;
      for (std::int64_t k = 0; k <= plan.steps; ++k) {
        const LinePlan at = AdvancePlan(plan, k);
        ASSERT_EQ(at.x, x) << e[0] << "," << e[1] << " to " << e[2] << "," << e[3] << ", step " << k;
        ASSERT_EQ(at.y, y) << e[0] << "," << e[1] << " to " << e[2] << "," << e[3] << ", step " << k;
        ASSERT_EQ(at.decision, d) << e[0] << "," << e[1] << " to " << e[2] << "," << e[3] << ", step " << k;
        ASSERT_EQ(at.steps, plan.steps - k);
        const bool moves = d > 0;
        d += moves ? plan.shift : plan.keep;
        x += plan.majorX + (moves ? plan.minorX : 0);
        y += plan.majorY + (moves ? plan.minorY : 0);
      }
    }
  }
}

}  // namespace
