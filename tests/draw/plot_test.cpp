// The direct plotters on the headless canvas: the traced points land with the
// colour unchanged and nothing else moves, shapes past the edges keep their
// on-canvas points, a family on a canvas of another width writes nothing,
// rows step by ScreenWidth but never past the locked memory, and extreme
// arguments finish.
#include "draw/plot.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "draw/shapes.h"
#include "tests/draw/draw_fixture.h"

namespace {

using Trace = std::function<void(const TraceWindow&, const std::function<void(std::int64_t, std::int64_t)>&)>;

struct ShapeCase {
  const char* name;
  std::function<void(std::uint32_t)> draw16;
  std::function<void(std::uint32_t)> draw32;
  Trace trace;
};

ShapeCase LineCase(const char* name, int x1, int y1, int x2, int y2) {
  return {name, [=](std::uint32_t c) { DrawLine16(x1, y1, x2, y2, static_cast<std::uint16_t>(c)); },
          [=](std::uint32_t c) { DrawLine32(x1, y1, x2, y2, c); },
          [=](const TraceWindow& w, const auto& sink) { TraceLine(x1, y1, x2, y2, w, sink); }};
}
ShapeCase CircleCase(const char* name, int cx, int cy, int r) {
  return {name, [=](std::uint32_t c) { DrawCircle16(cx, cy, r, static_cast<std::uint16_t>(c)); },
          [=](std::uint32_t c) { DrawCircle32(cx, cy, r, c); },
          [=](const TraceWindow& w, const auto& sink) { TraceCircle(cx, cy, r, w, sink); }};
}
ShapeCase EllipseCase(const char* name, int cx, int cy, int width, int height) {
  return {name,
          [=](std::uint32_t c) { DrawEllipse16(cx, cy, width, height, static_cast<std::uint16_t>(c)); },
          [=](std::uint32_t c) { DrawEllipse32(cx, cy, width, height, c); },
          [=](const TraceWindow& w, const auto& sink) { TraceEllipse(cx, cy, width, height, w, sink); }};
}

// The shapes of both tests below; several reach past one edge or a corner.
std::vector<ShapeCase> Shapes() {
  return {LineCase("line inside", 10, 10, 13, 11),
          LineCase("steep line", 700, 5, 690, 590),
          LineCase("line past the left edge", -50, 100, 30, 120),
          LineCase("line past the right edge", 780, 300, 900, 250),
          LineCase("line through the top-left corner", -20, -20, 20, 20),
          LineCase("line past the bottom edge", 400, 550, 420, 700),
          LineCase("line across from far outside", -100000, 10, 100000, 590),
          LineCase("steep line across from far outside", 795, -100000, 5, 100000),
          LineCase("line along the bottom row", -10, 599, 810, 599),
          CircleCase("circle inside", 400, 300, 100),
          CircleCase("closed circle", 200, 200, 7),
          CircleCase("circle on the left edge", 0, 300, 50),
          CircleCase("circle on the right edge", 799, 300, 50),
          CircleCase("circle on the top edge", 400, 0, 50),
          CircleCase("circle on the bottom edge", 400, 599, 50),
          CircleCase("circle around the canvas", 400, 300, 600),
          EllipseCase("ellipse inside", 400, 300, 200, 100),
          EllipseCase("open ellipse", 300, 300, 72, 6),
          EllipseCase("ellipse past the bottom-right corner", 790, 590, 60, 40),
          EllipseCase("ellipse past the top-left corner", 5, 5, 60, 41)};
}

// The distinct traced points that lie on the 800 x 600 canvas.
std::set<std::pair<int, int>> OnCanvas(const Trace& trace) {
  std::set<std::pair<int, int>> out;
  trace(TraceEverywhere, [&](std::int64_t x, std::int64_t y) {
    if (x >= 0 && x < 800 && y >= 0 && y < 600) out.emplace(static_cast<int>(x), static_cast<int>(y));
  });
  return out;
}

class PlotTest : public ShapeCanvasTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlotTest, SetsExactlyTheOnCanvasPointsWithTheColourUnchanged) {
  const int depth = GetParam();
  StartDisplay(depth);
  const std::uint32_t colour = depth == 16 ? 0xBEEFu : 0xDEADBEEFu;
  for (const ShapeCase& shape : Shapes()) {
    ASSERT_TRUE(ClearSurface(Canvas));
    (depth == 16 ? shape.draw16 : shape.draw32)(colour);
    const std::vector<std::uint32_t> pixels = CanvasPixels();
    const auto expected = OnCanvas(shape.trace);
    std::set<std::pair<int, int>> set;
    for (auto p : SetPoints(pixels)) {
      set.insert(p);
      EXPECT_EQ(PixelAt(pixels, p.first, p.second), colour) << shape.name;
    }
    EXPECT_EQ(set, expected) << shape.name;
  }
  EXPECT_EQ(PlotStride, ScreenWidth);
}

// Lines at random, seeded and printed: every slope and length up to past the
// canvas, short ones among them, ends on and off the canvas; the stores land
// on exactly the traced points, however a long line's walk is cut.
TEST_P(PlotTest, RandomLinesSetExactlyTheirTracedPoints) {
  const int depth = GetParam();
  StartDisplay(depth);
  const std::uint32_t colour = depth == 16 ? 0xBEEFu : 0xDEADBEEFu;
  const unsigned seed = 20261226u;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> across(-300, 1100);
  std::uniform_int_distribution<int> down(-300, 900);
  std::uniform_int_distribution<int> near(-40, 40);
  for (int i = 0; i < 120; ++i) {
    const int x1 = across(random), y1 = down(random);
    const bool shortLine = i % 3 == 0;
    const int x2 = shortLine ? x1 + near(random) : across(random);
    const int y2 = shortLine ? y1 + near(random) : down(random);
    ASSERT_TRUE(ClearSurface(Canvas));
    if (depth == 16)
      DrawLine16(x1, y1, x2, y2, static_cast<std::uint16_t>(colour));
    else
      DrawLine32(x1, y1, x2, y2, colour);
    const std::vector<std::uint32_t> pixels = CanvasPixels();
    std::set<std::pair<int, int>> set;
    for (auto p : SetPoints(pixels)) set.insert(p);
    ASSERT_EQ(set, OnCanvas([=](const TraceWindow& w, const auto& sink) { TraceLine(x1, y1, x2, y2, w, sink); }))
        << "seed " << seed << ", line " << i << ": " << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PlotTest, ::testing::Values(16, 32),
                         [](const auto& p) { return "Bits" + std::to_string(p.param); });

TEST_F(ShapeCanvasTest, AFamilyOnACanvasOfAnotherWidthWritesNothing) {
  for (int depth : {8, 16, 32}) {
    StartDisplay(depth);
    if (depth != 16) {
      DrawLine16(0, 0, 799, 599, 0xFFFF);
      DrawCircle16(400, 300, 200, 0xFFFF);
      DrawEllipse16(400, 300, 700, 500, 0xFFFF);
    }
    if (depth != 32) {
      DrawLine32(0, 0, 799, 599, 0xFFFFFFFF);
      DrawCircle32(400, 300, 200, 0xFFFFFFFF);
      DrawEllipse32(400, 300, 700, 500, 0xFFFFFFFF);
    }
    EXPECT_TRUE(SetPoints(CanvasPixels()).empty()) << depth << " bits";
    ReleaseDirectDraw();
  }
}

TEST_F(ShapeCanvasTest, ALockThatFailsDrawsNothingAndLeavesTheCanvasFree) {
  StartDisplay(32);
  drelk::testing::FailNextCall("Lock");
  DrawCircle32(400, 300, 100, 0xFFFFFF);
  EXPECT_EQ(PlotMemory, nullptr);
  EXPECT_TRUE(SetPoints(CanvasPixels()).empty());
  DrawCircle32(400, 300, 100, 0xFFFFFF);  // and the next call locks again
  EXPECT_FALSE(SetPoints(CanvasPixels()).empty());
}

// Rows lie ScreenWidth pixels apart whatever the canvas is: with ScreenWidth
// 400, (x, y) is element y * 400 + x of the 800-wide canvas.
TEST_F(ShapeCanvasTest, RowsStepByScreenWidth) {
  StartDisplay(32);
  ScreenWidth = 400;
  DrawLine32(0, 3, 0, 3, 7);   // element 1200: canvas pixel (400, 1)
  DrawLine32(399, 0, 399, 0, 9);  // the last column of a row
  DrawLine32(400, 0, 400, 0, 5);  // x >= ScreenWidth: off the canvas
  const auto pixels = CanvasPixels();
  EXPECT_EQ(PixelAt(pixels, 400, 1), 7u);
  EXPECT_EQ(PixelAt(pixels, 399, 0), 9u);
  EXPECT_EQ(SetPoints(pixels).size(), 2u);
}

// A ScreenWidth wider than the canvas's rows would index past the memory:
// only the whole rows of ScreenWidth pixels that fit in it are written.
TEST_F(ShapeCanvasTest, RowsPastTheLockedMemoryAreNotWritten) {
  StartDisplay(16);
  ScreenWidth = 1600;  // 800 x 600 x 2 bytes hold 300 such rows
  DrawCircle16(800, 300, 250, 0x4321);  // its lower half lies past the memory
  DrawLine16(0, 300, 1599, 300, 0x5555);
  DrawLine16(0, 299, 1599, 299, 0x1234);
  const auto pixels = CanvasPixels();
  // Row 299 of 1600 is canvas rows 598 and 599, full.
  for (int x = 0; x < 800; ++x) {
    ASSERT_EQ(PixelAt(pixels, x, 598), 0x1234u);
    ASSERT_EQ(PixelAt(pixels, x, 599), 0x1234u);
  }
  for (std::uint32_t v : pixels) ASSERT_NE(v, 0x5555u);

  // A ScreenHeight taller than the canvas: the rows past its memory are cut.
  ASSERT_TRUE(ClearSurface(Canvas));
  ScreenWidth = 800;
  ScreenHeight = 5000;
  DrawLine16(5, 0, 5, 4999, 0x7777);
  DrawCircle16(400, 1000, 700, 0x7777);
  int column = 0;
  for (std::uint32_t v : CanvasPixels()) column += v == 0x7777u;
  EXPECT_GE(column, 600);
}

TEST_F(ShapeCanvasTest, ExtremeArgumentsFinishAndStayOnTheCanvas) {
  StartDisplay(32);
  const int big[] = {5000, 100000, 1 << 30, INT_MAX - 1, INT_MAX, INT_MIN, -100000};
  for (int r : big) {
    DrawCircle32(400, 300, r, 1);
    DrawCircle32(400, 300 - r / 2, r, 1);
    DrawCircle32(INT_MAX, INT_MIN, r, 1);
    DrawEllipse32(400, 300, r, r, 1);
    DrawEllipse32(400, 300, r, 9, 1);
    DrawEllipse32(INT_MIN, INT_MAX, r, r, 1);
  }
  DrawLine32(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 2);
  DrawLine32(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 2);
  DrawLine32(INT_MIN, 300, INT_MAX, 301, 2);
  DrawLine32(400, INT_MIN, 401, INT_MAX, 2);
  const auto pixels = CanvasPixels();
  EXPECT_EQ(PixelAt(pixels, 123, 123), 2u);  // the main diagonal
  // The near-vertical line moves to column 401 about row 0.
  EXPECT_TRUE(PixelAt(pixels, 400, 0) == 2u || PixelAt(pixels, 401, 0) == 2u);
  EXPECT_EQ(PixelAt(pixels, 401, 599), 2u);
  EXPECT_FALSE(SetPoints(pixels).empty());
}

}  // namespace
