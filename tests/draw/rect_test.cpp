// Rectangles and frames: each case paints the canvas with a pattern, runs one
// routine and compares the whole canvas with the pattern overpainted by the
// expected boxes, in order. A fill the platform refuses leaves no trace, so
// the cases with no boxes check that nothing at all was drawn.
#include "draw/rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "tests/support/display_fixture.h"

namespace {

using drelk_test::DisplayTest;
using drelk_test::Pixels;

// Two colours are needed where edges overlap: a frame in A alone looks the same whichever edge is
// painted last, but a bevel in A and B shows the order at its corners.
constexpr std::uint32_t A = 0xFFFFFF;
constexpr std::uint32_t B = 0xC80000;

// Pixels left <= x < right, top <= y < bottom, in one colour.
struct Box {
  // The routines take x, y, width and height, so their arguments need adding up: FillBox(10, 20,
  // 30, 40) is the box 10, 20, 40, 60.
  int left, top, right, bottom;
  std::uint32_t colour;
};

struct Case {
  const char* name;
  // Check passes in its own target. The canvas cases ignore it with an unnamed auto parameter, and
  // the On cases hand it to the routine.
  std::function<void(LPDIRECTDRAWSURFACE7)> draw;  // draws on the surface given
  // Kept in painting order, because a later box wins wherever two overlap. An empty list demands
  // an unchanged surface.
  std::vector<Box> expected;
};

// Works on its own copy of the image, so the caller's "before" pixels survive. Boxes are not
// clipped here: each must already lie within the image, or the index y * width + x would reach
// another row or run past the end.
Pixels Expected(Pixels image, const std::vector<Box>& boxes) {
  for (const Box& b : boxes)
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) image.values[static_cast<std::size_t>(y) * image.width + x] = b.colour;
  return image;
}

// Lists the first few differences, so a failing case shows where it drew.
std::string Differences(const Pixels& got, const Pixels& want) {
  std::string out;
  // Both loop conditions test this count, since the inner one alone would only end the current
  // row. Eight positions are listed at most.
  int shown = 0;
  for (int y = 0; y < want.height && shown < 8; ++y)
    for (int x = 0; x < want.width && shown < 8; ++x)
      if (got.At(x, y) != want.At(x, y)) {
        out += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        ++shown;
      }
  return out;
}

class RectTest : public DisplayTest {
 protected:
  void SetUp() override { StartDisplay(32); }

  // Runs one case on a surface at 32 bits, the depth SetUp starts the display with. The pattern is
  // painted anew each time, so no case sees what an earlier one drew.
  void Check(const Case& c, LPDIRECTDRAWSURFACE7 target) {
    drelk_test::PaintPattern(target, 32);
    // The expectation grows from pixels read back from the surface, not from a second calculation
    // of the pattern, so only the change made by the draw is judged.
    const Pixels before = drelk_test::ReadPixels(target);
    c.draw(target);
    const Pixels after = drelk_test::ReadPixels(target);
    const Pixels want = Expected(before, c.expected);
    // The streamed text is evaluated only when the comparison fails, so passing cases don't pay
    // for the pixel search in Differences.
    EXPECT_TRUE(after == want) << c.name << ": differs at" << Differences(after, want);
  }
};

// The canvas forms. V is the viewport 100, 100, 200, 200 (columns and rows
// 100 to 299).
const std::vector<Case>& CanvasCases() {
  // Plain forms refuse a box that leaves the surface instead of trimming it: 795 + 5 reaches 800
  // and draws, 795 + 6 draws nothing. Frames are refused edge by edge: from x = -1 with width 4,
  // only the right column at -1 + 4 - 1 = 2 remains. Clipped frames omit a top or left edge lying
  // on the viewport's first row or column, so a frame at 100, 100 in V shows just its bottom and
  // right edges, while one at 101, 101 shows all four.
  static const std::vector<Case> cases = {
      {"FillBox whole canvas", [](auto) { FillBox(0, 0, 800, 600, A); }, {{0, 0, 800, 600, A}}},
      {"FillBox inside", [](auto) { FillBox(10, 20, 30, 40, A); }, {{10, 20, 40, 60, A}}},
      {"FillBox last pixel", [](auto) { FillBox(795, 595, 5, 5, A); }, {{795, 595, 800, 600, A}}},
      {"FillBox w 0", [](auto) { FillBox(10, 10, 0, 10, A); }, {}},
      {"FillBox h 0", [](auto) { FillBox(10, 10, 10, 0, A); }, {}},
      {"FillBox negative w", [](auto) { FillBox(10, 10, -5, 10, A); }, {}},
      {"FillBox past left edge", [](auto) { FillBox(-1, 0, 10, 10, A); }, {}},
      {"FillBox past right edge", [](auto) { FillBox(795, 0, 6, 10, A); }, {}},
      {"FillBox past bottom", [](auto) { FillBox(0, 595, 10, 6, A); }, {}},
      {"FillBox sum past 32 bits", [](auto) { FillBox(INT_MAX - 5, 0, 10, 10, A); }, {}},
      {"FillBox both extremes", [](auto) { FillBox(INT_MIN, INT_MIN, INT_MIN, INT_MIN, A); }, {}},

      {"DrawFrame outline", [](auto) { DrawFrame(10, 10, 5, 4, A); },
       {{10, 10, 15, 11, A}, {10, 13, 15, 14, A}, {10, 10, 11, 14, A}, {14, 10, 15, 14, A}}},
      {"DrawFrame w 1 is a column", [](auto) { DrawFrame(10, 10, 1, 5, A); }, {{10, 10, 11, 15, A}}},
      {"DrawFrame h 1 is a row", [](auto) { DrawFrame(10, 10, 5, 1, A); }, {{10, 10, 15, 11, A}}},
      {"DrawFrame w 0 colours x - 1 and x", [](auto) { DrawFrame(20, 10, 0, 5, A); }, {{19, 10, 21, 15, A}}},
      {"DrawFrame edges refused one by one", [](auto) { DrawFrame(-1, 10, 4, 4, A); }, {{2, 10, 3, 14, A}}},
      // 32-bit sums would wrap x + w - 1 to column 9 and x + w to 10.
      {"DrawFrame sums past 32 bits", [](auto) { DrawFrame(INT_MIN, 10, INT_MIN + 10, 5, A); }, {}},
      {"DrawBevel", [](auto) { DrawBevel(10, 10, 5, 4, A, B); },
       {{10, 13, 15, 14, B}, {14, 10, 15, 14, B}, {10, 10, 15, 11, A}, {10, 10, 11, 14, A}}},

      {"FillBoxClipped left and top cut", [](auto) { FillBoxClipped(50, 50, 100, 100, 100, 100, 200, 200, A); },
       {{100, 100, 150, 150, A}}},
      {"FillBoxClipped right and bottom cut",
       [](auto) { FillBoxClipped(250, 250, 100, 100, 100, 100, 200, 200, A); }, {{250, 250, 300, 300, A}}},
      {"FillBoxClipped beside the viewport", [](auto) { FillBoxClipped(350, 120, 10, 10, 100, 100, 200, 200, A); },
       {}},
      {"FillBoxClipped wider than the viewport on both sides",
       [](auto) { FillBoxClipped(0, 0, 1000, 10, 100, 0, 200, 600, A); }, {{100, 0, 300, 10, A}}},
      {"FillBoxClipped viewport past the surface", [](auto) { FillBoxClipped(-20, 0, 50, 10, -10, 0, 100, 100, A); },
       {}},
      {"FillBoxClipped sum past 32 bits", [](auto) { FillBoxClipped(10, 10, INT_MAX, 20, 0, 0, 800, 600, A); },
       {{10, 10, 800, 30, A}}},
      {"FillBoxClipped distance past 32 bits",
       [](auto) { FillBoxClipped(INT_MIN, 0, INT_MAX, 10, 0, 0, 800, 600, A); }, {}},
      {"FillBoxClipped extreme viewport",
       [](auto) { FillBoxClipped(10, 10, 100, 100, INT_MIN, INT_MIN, INT_MAX, INT_MAX, A); }, {}},

      {"DrawFrameClipped on the viewport's edges",
       [](auto) { DrawFrameClipped(100, 100, 200, 200, 100, 100, 200, 200, A); },
       {{100, 299, 300, 300, A}, {299, 100, 300, 300, A}}},
      {"DrawFrameClipped just inside", [](auto) { DrawFrameClipped(101, 101, 198, 198, 100, 100, 200, 200, A); },
       {{101, 101, 299, 102, A}, {101, 298, 299, 299, A}, {101, 101, 102, 299, A}, {298, 101, 299, 299, A}}},
      {"DrawFrameClipped top above", [](auto) { DrawFrameClipped(150, 50, 100, 100, 100, 100, 200, 200, A); },
       {{150, 149, 250, 150, A}, {150, 100, 151, 150, A}, {249, 100, 250, 150, A}}},
      {"DrawFrameClipped beside", [](auto) { DrawFrameClipped(400, 150, 50, 50, 100, 100, 200, 200, A); }, {}},
      {"DrawFrameClipped cut at column 0", [](auto) { DrawFrameClipped(-20, 0, 50, 10, -10, 0, 100, 100, A); },
       {{0, 9, 30, 10, A}, {29, 0, 30, 10, A}}},
      {"DrawFrameClipped sums past 32 bits", [](auto) { DrawFrameClipped(10, 10, INT_MAX, 20, 0, 0, 800, 600, A); },
       {{10, 10, 800, 11, A}, {10, 29, 800, 30, A}, {10, 10, 11, 30, A}}},
      {"DrawFrameClipped all extremes",
       [](auto) { DrawFrameClipped(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX, A); }, {}},
      {"DrawFrameClipped far right", [](auto) { DrawFrameClipped(INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0, 800, 600, A); },
       {}},
  };
  return cases;
}

TEST_F(RectTest, CanvasTable) {
  // Check reports with EXPECT, which doesn't end the test, so one failing case still lets the rest
  // of the table run.
  for (const Case& c : CanvasCases()) Check(c, Canvas);
}

// The bevel spans columns 10 to 14 and rows 10 to 13. The A edges, top and left, are painted after
// the B edges and so take the two corners they share with them.
TEST_F(RectTest, BevelCornersFollowTheOrderOfTheEdges) {
  drelk_test::PaintPattern(Canvas, 32);
  const Pixels before = CanvasPixels();
  DrawBevel(10, 10, 5, 4, A, B);
  const Pixels p = CanvasPixels();
  EXPECT_EQ(p.At(10, 10), A);
  EXPECT_EQ(p.At(14, 10), A);
  EXPECT_EQ(p.At(10, 13), A);
  // Only this corner keeps B, because neither the top row nor the left column reaches it.
  EXPECT_EQ(p.At(14, 13), B);
  // Columns 11 to 13 of rows 11 and 12 are the inside of the bevel, which must still show the
  // pattern.
  for (int y = 11; y <= 12; ++y)
    for (int x = 11; x <= 13; ++x) EXPECT_EQ(p.At(x, y), before.At(x, y)) << x << "," << y;
}

// The On forms draw on the surface they are given, bounded by its own size,
// and leave the canvas alone.
TEST_F(RectTest, OnFormsDrawOnTheirSurface) {
  // Much smaller than the canvas, so a bound taken from the wrong surface shows up: 60 + 5 = 65
  // would fit 800 columns but not these 64.
  LPDIRECTDRAWSURFACE7 sprite = CreateSpriteSurface(64, 32);
  ASSERT_NE(sprite, nullptr);
  // A viewport doesn't replace the surface's own bounds. Clipping to columns 10 to 69 leaves a box
  // that passes column 63, and the fill is then refused whole.
  const std::vector<Case> cases = {
      {"FillBoxOn", [](auto s) { FillBoxOn(60, 28, 4, 4, A, s); }, {{60, 28, 64, 32, A}}},
      {"FillBoxOn past the sprite", [](auto s) { FillBoxOn(60, 0, 5, 4, A, s); }, {}},
      {"DrawFrameOn", [](auto s) { DrawFrameOn(1, 1, 3, 3, A, s); },
       {{1, 1, 4, 2, A}, {1, 3, 4, 4, A}, {1, 1, 2, 4, A}, {3, 1, 4, 4, A}}},
      {"DrawBevelOn", [](auto s) { DrawBevelOn(1, 1, 3, 3, A, B, s); },
       {{1, 3, 4, 4, B}, {3, 1, 4, 4, B}, {1, 1, 4, 2, A}, {1, 1, 2, 4, A}}},
      {"FillBoxClippedOn", [](auto s) { FillBoxClippedOn(0, 0, 100, 100, 10, 10, 20, 5, A, s); },
       {{10, 10, 30, 15, A}}},
      {"FillBoxClippedOn viewport past the sprite",
       [](auto s) { FillBoxClippedOn(0, 0, 100, 100, 10, 10, 60, 5, A, s); }, {}},
      {"DrawFrameClippedOn", [](auto s) { DrawFrameClippedOn(5, 5, 10, 10, 0, 0, 64, 32, A, s); },
       {{5, 5, 15, 6, A}, {5, 14, 15, 15, A}, {5, 5, 6, 15, A}, {14, 5, 15, 15, A}}},
  };
  // Painted once, before the loop. Check repaints only the sprite, so a stray write to the canvas
  // by any of the cases is still there for the final comparison.
  drelk_test::PaintPattern(Canvas, 32);
  const Pixels canvasBefore = CanvasPixels();
  for (const Case& c : cases) Check(c, sprite);
  EXPECT_TRUE(CanvasPixels() == canvasBefore);
  // The test holds the reference that CreateSpriteSurface returned and has to give it back itself.
  sprite->Release();
}

TEST_F(RectTest, NothingChangesWhileInactive) {
  LPDIRECTDRAWSURFACE7 sprite = CreateSpriteSurface(64, 32);
  ASSERT_NE(sprite, nullptr);
  drelk_test::PaintPattern(Canvas, 32);
  drelk_test::PaintPattern(sprite, 32);
  const Pixels canvasBefore = CanvasPixels();
  const Pixels spriteBefore = drelk_test::ReadPixels(sprite);
  // Every call below has arguments that fit its surface and viewport, so the inactive flag is the
  // only reason left for nothing to be drawn.
  AppActive = 0;
  FillBox(0, 0, 800, 600, A);
  FillBoxOn(0, 0, 64, 32, A, sprite);
  DrawFrame(1, 1, 10, 10, A);
  DrawFrameOn(1, 1, 10, 10, A, sprite);
  DrawBevel(1, 1, 10, 10, A, B);
  DrawBevelOn(1, 1, 10, 10, A, B, sprite);
  FillBoxClipped(0, 0, 100, 100, 0, 0, 50, 50, A);
  FillBoxClippedOn(0, 0, 100, 100, 0, 0, 50, 20, A, sprite);
  DrawFrameClipped(1, 1, 10, 10, 0, 0, 50, 50, A);
  DrawFrameClippedOn(1, 1, 10, 10, 0, 0, 50, 20, A, sprite);
  // Set back before the comparisons, so the flag is 1 again whatever they report.
  AppActive = 1;
  EXPECT_TRUE(CanvasPixels() == canvasBefore);
  EXPECT_TRUE(drelk_test::ReadPixels(sprite) == spriteBefore);
  sprite->Release();
}

}  // namespace
