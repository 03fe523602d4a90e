// The fill-based shapes: nothing while inactive, one 1 x 1 fill per traced
// point in order (refused off the canvas), palette indices on an 8-bit
// canvas, and canvases identical to those of the direct twins.
#include "draw/fill_shapes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/plot.h"
#include "tests/draw/draw_fixture.h"

namespace {

// Keeps only the journal lines that begin with "Blt fill", in the order they were logged. The list
// is rebuilt on each call, so it follows ClearJournal.
std::vector<std::string> Fills() {
  std::vector<std::string> out;
  for (const std::string& line : drelk::testing::Journal())
    if (line.rfind("Blt fill", 0) == 0) out.push_back(line);
  return out;
}

// Builds the journal line expected for a single pixel. Right and bottom are exclusive, so the
// point (7, 9) reads (7,9)-(8,10). The colour is in hex without padding and the result is a signed
// decimal, so an error code appears as a negative number.
std::string Fill(int x, int y, std::uint32_t colour, HRESULT result) {
  char text[96];
  std::snprintf(text, sizeof text, "Blt fill (%d,%d)-(%d,%d) 0x%x = %d", x, y, x + 1, y + 1, colour,
                static_cast<int>(result));
  return text;
}

TEST_F(ShapeCanvasTest, NothingIsFilledWhileInactive) {
  StartDisplay(32);
  drelk::testing::EnableJournal(true);
  AppActive = 0;
  DrawLineFill(0, 0, 799, 599, 0xFFFFFF);
  // With extreme coordinates the inactive check has to come before the tracing, or the call would
  // do a great deal of work for nothing.
  DrawLineFill(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFFFF);
  DrawCircleFill(400, 300, 100, 0xFFFFFF);
  DrawCircleFill(0, 0, INT_MAX, 0xFFFFFF);
  DrawEllipseFill(400, 300, 200, 100, 0xFFFFFF);
  // The whole journal must be empty, not just its fills, and it is checked before the canvas is
  // read.
  EXPECT_TRUE(drelk::testing::Journal().empty());
  EXPECT_TRUE(SetPoints(CanvasPixels()).empty());
}

TEST_F(ShapeCanvasTest, OneFillPerTracedPointInOrder) {
  StartDisplay(32);
  drelk::testing::EnableJournal(true);
  // Radius 2 gives the four axis points first, then the eight mirror images of the offset (1, 2):
  // 12 fills, no pixel twice. Comparing whole lists fixes the order too.
  DrawCircleFill(100, 100, 2, 0xABCDEF);
  const std::vector<std::string> circle{
      Fill(100, 102, 0xABCDEF, DD_OK), Fill(100, 98, 0xABCDEF, DD_OK),
      Fill(102, 100, 0xABCDEF, DD_OK), Fill(98, 100, 0xABCDEF, DD_OK),
      Fill(101, 102, 0xABCDEF, DD_OK), Fill(102, 101, 0xABCDEF, DD_OK),
      Fill(102, 99, 0xABCDEF, DD_OK),  Fill(101, 98, 0xABCDEF, DD_OK),
      Fill(99, 98, 0xABCDEF, DD_OK),   Fill(98, 99, 0xABCDEF, DD_OK),
      Fill(98, 101, 0xABCDEF, DD_OK),  Fill(99, 102, 0xABCDEF, DD_OK)};
  EXPECT_EQ(Fills(), circle);

  drelk::testing::ClearJournal();
  // A line whose ends coincide still fills its one point, and does so once.
  DrawLineFill(7, 9, 7, 9, 1);
  EXPECT_EQ(Fills(), std::vector<std::string>{Fill(7, 9, 1, DD_OK)});

  // The 4 x 2 ellipse fills its 8 pixels 12 times, repeats included.
  drelk::testing::ClearJournal();
  // The last two sizes are full width and height, not radii. Neighbouring entries 1 and 2 are the
  // same fill, which shows that repeated points are passed on and not filtered out.
  DrawEllipseFill(50, 50, 4, 2, 2);
  EXPECT_EQ(Fills().size(), 12u);
  EXPECT_EQ(Fills()[2], Fills()[1]);
}

// About (0, 0) only (0, 2), (2, 0), (1, 2) and (2, 1) are on the canvas; the
// other eight fills are refused whole.
TEST_F(ShapeCanvasTest, FillsOffTheCanvasAreRefused) {
  StartDisplay(32);
  drelk::testing::EnableJournal(true);
  // The same 12 points in the same order as about (100, 100), now with negative coordinates among
  // them. Each point is still issued, and a refused one does not stop those after it.
  DrawCircleFill(0, 0, 2, 5);
  const HRESULT no = DDERR_INVALIDRECT;
  const std::vector<std::string> expected{
      Fill(0, 2, 5, DD_OK), Fill(0, -2, 5, no),  Fill(2, 0, 5, DD_OK),  Fill(-2, 0, 5, no),
      Fill(1, 2, 5, DD_OK), Fill(2, 1, 5, DD_OK), Fill(2, -1, 5, no),   Fill(1, -2, 5, no),
      Fill(-1, -2, 5, no),  Fill(-2, -1, 5, no),  Fill(-2, 1, 5, no),   Fill(-1, 2, 5, no)};
  EXPECT_EQ(Fills(), expected);
  EXPECT_EQ(SetPoints(CanvasPixels()).size(), 4u);
}

TEST_F(ShapeCanvasTest, AnEightBitCanvasTakesThePaletteIndex) {
  StartDisplay(8);
  DrawCircleFill(400, 300, 50, 0x5A);
  DrawLineFill(10, 10, 200, 40, 0x5A);
  DrawEllipseFill(600, 200, 80, 30, 0x5A);
  const auto pixels = CanvasPixels();
  const auto points = SetPoints(pixels);
  ASSERT_FALSE(points.empty());
  // Each set pixel must hold the index exactly as passed, with no colour conversion. ASSERT stops
  // at the first wrong one instead of reporting thousands.
  for (auto [x, y] : points) ASSERT_EQ(PixelAt(pixels, x, y), 0x5Au);
  // One known point from each shape proves that all three were drawn: the circle's bottom at 300 +
  // 50, the line's start, and the ellipse's right end at 600 + 80 / 2.
  EXPECT_EQ(PixelAt(pixels, 400, 350), 0x5Au);
  EXPECT_EQ(PixelAt(pixels, 10, 10), 0x5Au);
  EXPECT_EQ(PixelAt(pixels, 640, 200), 0x5Au);
}

// Shapes too large for the classic tracers issue only the fills that can
// land, and still draw the same canvas as the direct plotters.
TEST_F(ShapeCanvasTest, HugeShapesFillOnlyWhatCanLand) {
  StartDisplay(32);
  drelk::testing::EnableJournal(true);
  DrawLineFill(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3);
  // The centre lies far above the canvas, and adding the radius brings the circle's lowest point
  // to y = 300. Its curve is so slight there that it crosses the canvas as a practically flat row.
  DrawCircleFill(400, 300 - INT_MAX, INT_MAX, 3);
  DrawEllipseFill(400, 300, INT_MAX, 11, 3);
  // The diagonal crosses the canvas in 600 points and the flat edges of the other two shapes take
  // about 800 each, so the bound leaves ample room while ruling out a walk over billions of
  // points.
  EXPECT_LT(Fills().size(), 20000u);
  const auto filled = CanvasPixels();
  ASSERT_TRUE(ClearSurface(Canvas));
  DrawLine32(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3);
  DrawCircle32(400, 300 - INT_MAX, INT_MAX, 3);
  DrawEllipse32(400, 300, INT_MAX, 11, 3);
  EXPECT_EQ(filled, CanvasPixels());
  // The line runs along x = y, so this is its last point on the canvas.
  EXPECT_EQ(PixelAt(filled, 599, 599), 3u);
}

// Given the same arguments and pixel value, a fill-based shape and its direct
// twin leave identical canvases, at 16 and at 32 bits.
TEST_F(ShapeCanvasTest, DirectAndFillTwinsLeaveIdenticalCanvases) {
  for (int depth : {16, 32}) {
    StartDisplay(depth);
    // 0xF00D fits in 16 bits, so the cast to c16 loses nothing at that depth; at 32 bits c16 is
    // not used.
    const std::uint32_t colour = depth == 16 ? 0xF00Du : 0x00C0FFEEu;
    const auto c16 = static_cast<std::uint16_t>(colour);
    // Sizes run from 0, where shapes shrink to a point or nearly so, to 420, where they pass the
    // edges. At 420 the line goes from (-20, 440) to (819, 579), leaving the canvas at both sides.
    for (int size = 0; size <= 420; size += 12) {
      const int x = 400 - size, y = 300 + size / 3;
      // Clears before each drawing so that nothing carries over between the twins. A failed ASSERT
      // leaves only this lambda, so the remaining shapes and sizes still run.
      auto both = [&](auto fill, auto direct) {
        ASSERT_TRUE(ClearSurface(Canvas));
        fill();
        const auto filled = CanvasPixels();
        ASSERT_TRUE(ClearSurface(Canvas));
        direct();
        ASSERT_EQ(filled, CanvasPixels()) << depth << " bits, size " << size;
      };
      both([&] { DrawLineFill(x, y, 799 - x, 599 - y + size, colour); },
           [&] {
             depth == 16 ? DrawLine16(x, y, 799 - x, 599 - y + size, c16)
                         : DrawLine32(x, y, 799 - x, 599 - y + size, colour);
           });
      both([&] { DrawCircleFill(400, 300, size, colour); },
           [&] { depth == 16 ? DrawCircle16(400, 300, size, c16) : DrawCircle32(400, 300, size, colour); });
      // Wide and flat with an even width and an odd height: size 120 gives 240 x 61, and size 0
      // gives 0 x 1.
      both([&] { DrawEllipseFill(300, 250, size * 2, size / 2 + 1, colour); },
           [&] {
             depth == 16 ? DrawEllipse16(300, 250, size * 2, size / 2 + 1, c16)
                         : DrawEllipse32(300, 250, size * 2, size / 2 + 1, colour);
           });
      // Tall and narrow, near the bottom edge: size 420 gives 84 x 420 about y = 500, so the lower
      // part falls off the canvas.
      both([&] { DrawEllipseFill(100, 500, size / 5, size, colour); },
           [&] {
             depth == 16 ? DrawEllipse16(100, 500, size / 5, size, c16)
                         : DrawEllipse32(100, 500, size / 5, size, colour);
           });
    }
    // The display is taken down here so that the next pass can start it at the other depth.
    ReleaseDirectDraw();
  }
}

}  // namespace
