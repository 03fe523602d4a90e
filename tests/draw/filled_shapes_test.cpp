// Filled circles and ellipses against an oracle of the outline: the outline's
// points, traced as the outline routines trace them, give each row its
// leftmost and rightmost point, and the filled shape is exactly those runs,
// cut to the surface. At 8, 16 and 32 bits, on the canvas and on a smaller
// surface, with shapes inside, across every edge, off the surface, and far
// beyond the sizes the outline walks step by step.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "draw/fill_shapes.h"
#include "draw/plot.h"
#include "draw/shapes.h"
#include "tests/draw/draw_fixture.h"

namespace {

using drelk_test::PaintPattern;
using drelk_test::PatternAt;
using drelk_test::Pixels;

struct Shape {
  const char* name;
  bool circle;
  std::int32_t cx, cy, w, h;  // a circle's radius is w
};

// Row -> leftmost and rightmost outline point on it.
using RowRuns = std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>>;

RowRuns OutlineRuns(const Shape& s) {
  RowRuns runs;
  auto sink = [&](std::int64_t x, std::int64_t y) {
    auto [it, fresh] = runs.try_emplace(y, x, x);
    if (!fresh) {
      it->second.first = std::min(it->second.first, x);
      it->second.second = std::max(it->second.second, x);
    }
  };
  if (s.circle)
    TraceCircle(s.cx, s.cy, s.w, TraceEverywhere, sink);
  else
    TraceEllipse(s.cx, s.cy, s.w, s.h, TraceEverywhere, sink);
  return runs;
}

// The surface as it should be after the fill: its pattern, with the runs cut
// to it in the fill value.
Pixels Expected(const Shape& s, int width, int height, int depth, std::uint32_t colour) {
  Pixels out;
  out.width = width;
  out.height = height;
  out.values.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.values[static_cast<std::size_t>(y) * width + x] = PatternAt(x, y, depth);
  for (const auto& [row, run] : OutlineRuns(s)) {
    if (row < 0 || row >= height) continue;
    for (std::int64_t x = std::max<std::int64_t>(run.first, 0); x <= std::min<std::int64_t>(run.second, width - 1); ++x)
      out.values[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(x)] = colour;
  }
  return out;
}

std::string Describe(const Shape& s) {
  return std::string(s.name) + (s.circle ? " circle (" : " ellipse (") + std::to_string(s.cx) + ", " +
         std::to_string(s.cy) + ", " + std::to_string(s.w) + (s.circle ? "" : ", " + std::to_string(s.h)) + ")";
}

void FillOn(const Shape& s, std::uint32_t colour, LPDIRECTDRAWSURFACE7 surface) {
  if (s.circle)
    FillCircleOn(s.cx, s.cy, s.w, colour, surface);
  else
    FillEllipseOn(s.cx, s.cy, s.w, s.h, colour, surface);
}

// The first differing pixel, for the failure message.
std::string FirstDifference(const Pixels& got, const Pixels& want) {
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      if (got.At(x, y) != want.At(x, y))
        return "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got.At(x, y)) +
               " instead of " + std::to_string(want.At(x, y));
  return "none";
}

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"point", true, 400, 300, 0, 0},
      {"radius 1, the four axis points", true, 400, 300, 1, 0},
      {"radius 2", true, 400, 300, 2, 0},
      {"radius 7, closed at the diagonal", true, 400, 300, 7, 0},
      {"radius 10", true, 400, 300, 10, 0},
      {"negative radius", true, 400, 300, -5, 0},
      {"radius 100", true, 400, 300, 100, 0},
      {"top-left corner", true, 0, 0, 50, 0},
      {"bottom-right corner", true, 799, 599, 30, 0},
      {"centre off the left edge", true, -10, 300, 40, 0},
      {"centre above the top", true, 400, -100, 150, 0},
      {"larger than the canvas", true, 400, 300, 700, 0},
      {"off the canvas", true, 2000, 300, 10, 0},
      {"beyond the walk, its top across the canvas", true, 400, 70300, 70000, 0},
      {"beyond the walk, its left side across the canvas", true, 70400, 300, 70000, 0},
      {"beyond the walk, its diagonal across the canvas", true, -49097, 49797, 70000, 0},
      {"beyond the walk, closed at the diagonal", true, -69605, 70305, 99002, 0},
      {"centre", false, 400, 300, 0, 0},
      {"width 4 height 2", false, 400, 300, 4, 2},
      {"width 5 height 3", false, 400, 300, 5, 3},
      {"negative sizes", false, 400, 300, -4, -2},
      {"width 20 height 10", false, 400, 300, 20, 10},
      {"width 14 height 14", false, 400, 300, 14, 14},
      {"vertical run", false, 400, 300, 0, 6},
      {"horizontal run", false, 400, 300, 6, 0},
      {"a = 1, rounded", false, 400, 300, 2, 9},
      {"a = 4 b^2, rounded", false, 400, 300, 8, 2},
      {"wide", false, 400, 300, 300, 100},
      {"tall", false, 400, 300, 100, 300},
      {"across the side edges", false, 400, 300, 1000, 50},
      {"bottom-left corner", false, 0, 599, 120, 80},
      {"beyond the walk, wide", false, 400, 300, 200000, 100},
      {"beyond the walk, tall", false, 400, 100300, 100, 200000},
      {"beyond the walk, its side across the canvas", false, 100400, 300, 200000, 150000},
      {"beyond the walk, its slope across the canvas", false, -63600, 36300, 160000, 120000},
  };
  return shapes;
}

class FilledShapes : public ShapeCanvasTest, public ::testing::WithParamInterface<int> {};

TEST_P(FilledShapes, EveryRunInsideTheOutlineAndNothingElse) {
  const int depth = GetParam();
  StartDisplay(depth);
  if (HasFatalFailure()) return;
  const std::uint32_t colour = depth == 8 ? 0xC7 : depth == 16 ? 0xFFE0 : 0xC0FFEE;
  for (const Shape& s : Shapes()) {
    PaintPattern(Canvas, depth);
    FillOn(s, colour, Canvas);
    const Pixels got = drelk_test::ReadPixels(Canvas);
    const Pixels want = Expected(s, 800, 600, depth, colour);
    EXPECT_TRUE(got == want) << Describe(s) << " at " << depth << " bits: " << FirstDifference(got, want);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, FilledShapes, ::testing::Values(8, 16, 32),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Bits" + std::to_string(param.param);
                         });

// Every small size, each at a centre near a corner so that the cut to the
// surface meets every part of the outline, on a surface smaller than the
// canvas.
TEST_F(ShapeCanvasTest, EverySmallSizeOnASmallSurfaceNearItsCorners) {
  StartDisplay(32);
  LPDIRECTDRAWSURFACE7 sprite = CreateSpriteSurface(37, 23);
  ASSERT_NE(sprite, nullptr);
  for (int size = -3; size <= 40; ++size) {
    for (const auto& [cx, cy] : {std::pair{18, 11}, std::pair{2, 3}, std::pair{35, 20}}) {
      const Shape shapes[] = {{"small", true, cx, cy, size, 0},
                              {"small", false, cx, cy, size, size / 2},
                              {"small", false, cx, cy, size / 3, size}};
      for (const Shape& s : shapes) {
        PaintPattern(sprite, 32);
        FillOn(s, 0xC0FFEE, sprite);
        const Pixels got = drelk_test::ReadPixels(sprite);
        const Pixels want = Expected(s, 37, 23, 32, 0xC0FFEE);
        ASSERT_TRUE(got == want) << Describe(s) << " on 37 x 23: " << FirstDifference(got, want);
      }
    }
  }
  sprite->Release();
}

// The rows a shape keeps serve only that shape again: shapes sharing a
// radius, an extent, a size turned round or a centre, in turn, inside the
// surface and across its edges, each against the oracle.
TEST_F(ShapeCanvasTest, ShapesInTurnTakeNoRowsOfAnother) {
  StartDisplay(32);
  const Shape sequence[] = {
      {"radius 50", true, 400, 300, 50, 0},
      {"radius 50 again", true, 400, 300, 50, 0},
      {"100 x 100, the circle's size", false, 400, 300, 100, 100},
      {"100 x 80, the same width", false, 400, 300, 100, 80},
      {"radius 50 once more", true, 400, 300, 50, 0},
      {"101 x 100, the same half axes", false, 400, 300, 101, 100},
      {"100 x 60", false, 400, 300, 100, 60},
      {"60 x 100, turned round", false, 400, 300, 60, 100},
      {"60 x 100 across the left edge", false, 10, 300, 60, 100},
      {"60 x 100 touching the left edge", false, 30, 300, 60, 100},
      {"60 x 100 touching the bottom edge", false, 400, 549, 60, 100},
      {"60 x 100 one row past it", false, 400, 550, 60, 100},
      {"radius 50 touching the top edge", true, 400, 50, 50, 0},
      {"radius 51", true, 400, 300, 51, 0},
      {"radius -50", true, 400, 300, -50, 0},
      {"radius 50 touching the right edge", true, 749, 300, 50, 0},
      {"radius 50 one column past it", true, 750, 300, 50, 0},
  };
  for (const Shape& s : sequence) {
    PaintPattern(Canvas, 32);
    FillOn(s, 0xC0FFEE, Canvas);
    const Pixels got = drelk_test::ReadPixels(Canvas);
    const Pixels want = Expected(s, 800, 600, 32, 0xC0FFEE);
    EXPECT_TRUE(got == want) << Describe(s) << ": " << FirstDifference(got, want);
  }
}

// Radii and semi-axes at the 32-bit limit finish at once and cover what they
// must: the circle of radius INT_MAX - 10 about (400, INT_MAX) has its top
// on row 10, flat there for some 46000 pixels each side, so rows 0 to 9 stay
// and every lower row is filled whole; the ellipse of the largest size about
// the centre fills the whole canvas.
TEST_F(ShapeCanvasTest, ShapesOfTheLargestSizesFillWhatTheyCover) {
  StartDisplay(32);
  FillCircle(400, INT_MAX, INT_MAX - 10, 0xC0FFEE);
  Pixels got = drelk_test::ReadPixels(Canvas);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) ASSERT_EQ(got.At(x, y), y < 10 ? 0u : 0xC0FFEEu) << x << ", " << y;

  ASSERT_TRUE(ClearSurface(Canvas));
  FillEllipse(400, 300, INT_MAX, INT_MIN, 0x123456);
  got = drelk_test::ReadPixels(Canvas);
  for (std::uint32_t v : got.values) ASSERT_EQ(v, 0x123456u);
}

TEST_F(ShapeCanvasTest, FilledShapesDrawNothingWhileInactiveOrWithoutASurface) {
  StartDisplay(32);
  drelk::testing::EnableJournal(true);
  AppActive = 0;
  FillCircle(400, 300, 100, 0xFFFFFF);
  FillEllipse(400, 300, 200, 100, 0xFFFFFF);
  FillCircleOn(400, 300, INT_MAX, 0xFFFFFF, Canvas);
  FillEllipseOn(400, 300, 200, 100, 0xFFFFFF, Canvas);
  AppActive = 1;
  FillCircleOn(400, 300, 100, 0xFFFFFF, nullptr);
  FillEllipseOn(400, 300, 200, 100, 0xFFFFFF, nullptr);
  EXPECT_TRUE(drelk::testing::Journal().empty());
  EXPECT_TRUE(SetPoints(CanvasPixels()).empty());
}

// Each shape is one fill of its rectangles, rows whose runs are the same
// being one rectangle; every fill is accepted, as each rectangle is cut to
// the surface first.
TEST_F(ShapeCanvasTest, FilledShapesFillRunsOfEqualRowsOnceAndAreNeverRefused) {
  StartDisplay(32);
  drelk::testing::EnableJournal(true);
  FillEllipse(400, 300, 0, 100, 0xFFFFFF);  // one column: one rectangle
  FillCircle(5, 5, 300, 0xFFFFFF);          // reaches past two edges
  const std::vector<std::string> journal = drelk::testing::Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal.front(), "Blt fill 1 rects in (400,250)-(401,351) 0xffffff = 0");
  EXPECT_EQ(journal.back().rfind("Blt fill ", 0), 0u) << journal.back();
  EXPECT_NE(journal.back().find(" rects in (0,0)-(306,306) 0xffffff = 0"), std::string::npos) << journal.back();
}

}  // namespace
