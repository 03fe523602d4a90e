// Sprite blits: each case paints the canvas with a pattern, draws one sprite
// and compares the whole canvas with the pattern overpainted by what the
// copy should have put there: the clipping table, the colour key at every
// depth, the refusals, doubling and halving, a stretch across the edges,
// nothing while inactive, and sprites that come back after a minimise.
#include "draw/sprite.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/display_fixture.h"

namespace {

using drelk_test::Pixels;
namespace dt = drelk::testing;

// Sprite pixels: unlike the canvas pattern and the key; the key itself at
// scattered places.
bool KeyAt(int x, int y) { return (x * 7 + y * 3) % 11 == 0; }

// Mixes x and y into the colour so that a shifted copy shows. At x = 3, y = 2, v is 0x80 + 19 =
// 0x93, giving 0x93 at 8 bits, 0x9062 at 16 and 0x930302 at 32. The colours repeat after 64
// columns at 16 bits and after 256 at 32.
std::uint32_t SpriteAt(int x, int y, int depth) {
  const std::uint32_t v = 0x80 + static_cast<std::uint32_t>((x * 3 + y * 5) & 0x3F);
  if (depth == 8) return v;
  // Packed as 5-6-5: the top five bits of v as red, six bits of x as green and five bits of y as
  // blue.
  if (depth == 16) return ((v >> 3) << 11) | ((static_cast<std::uint32_t>(x) & 0x3F) << 5) | (y & 0x1F);
  return (v << 16) | ((static_cast<std::uint32_t>(x) & 0xFF) << 8) | (static_cast<std::uint32_t>(y) & 0xFF);
}

// Writes the pixels through a lock and not with a blit, so the sprite's contents don't depend on
// the kind of copy being tested.
void PaintSprite(LPDIRECTDRAWSURFACE7 s, int depth, bool withKey) {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  // DirectDraw checks this size and rejects the descriptor if it isn't set before Lock.
  desc.dwSize = sizeof desc;
  ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  auto* base = static_cast<std::uint8_t*>(desc.lpSurface);
  const int bytes = depth / 8;
  for (int y = 0; y < static_cast<int>(desc.dwHeight); ++y)
    for (int x = 0; x < static_cast<int>(desc.dwWidth); ++x) {
      const std::uint32_t v = withKey && KeyAt(x, y) ? ColorKey : SpriteAt(x, y, depth);
      // Rows are lPitch bytes apart, which can be more than width * bytes. Copying the first bytes
      // of v takes its low-order part, as Windows is little-endian, so one statement serves 1, 2
      // and 4 bytes per pixel.
      std::memcpy(base + static_cast<std::size_t>(y) * desc.lPitch + static_cast<std::size_t>(x) * bytes, &v,
                  static_cast<std::size_t>(bytes));
    }
  // The surface must be unlocked before it can take part in a blit.
  s->Unlock(nullptr);
}

class SpriteTest : public drelk_test::DisplayTest {
 protected:
  // Called by each test instead of SetUp, because depth and sprite size vary. The display has to
  // exist before the sprite, and the sprite before its key and pixels. The default width of 1000
  // exceeds the screen's 800, which lets a copy be cut on both sides.
  void Start(int depth, int spriteWidth = 1000, int spriteHeight = 64) {
    depth_ = depth;
    StartDisplay(depth);
    sprite_ = CreateSpriteSurface(spriteWidth, spriteHeight);
    ASSERT_NE(sprite_, nullptr);
    ASSERT_TRUE(SetSurfaceColorKey(sprite_));
    PaintSprite(sprite_, depth, true);
    drelk_test::PaintPattern(Canvas, depth);
    // The starting image for the expected canvases. Tests that repaint the canvas later compare
    // with it again, so they must use the same pattern at the same depth.
    before_ = CanvasPixels();
  }
  // Runs even after a failed assertion, so the sprite may be null. It is released before the base
  // class takes the display down.
  void TearDown() override {
    if (sprite_) sprite_->Release();
    sprite_ = nullptr;
    DisplayTest::TearDown();
  }

  // The canvas as it was, with {sx, sy, w, h} of the sprite at (dx, dy).
  Pixels WithCopy(int dx, int dy, int sx, int sy, int w, int h, bool keyed) const {
    // Expects a rectangle that is already clipped: dx and dy must not be negative and the copy
    // must fit the canvas, as nothing is checked here.
    Pixels p = before_;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A keyed copy leaves the canvas pixel showing here. An opaque one goes on and writes the
        // key colour itself.
        if (keyed && KeyAt(sx + x, sy + y)) continue;
        const std::uint32_t v = KeyAt(sx + x, sy + y) ? ColorKey : SpriteAt(sx + x, sy + y, depth_);
        p.values[static_cast<std::size_t>(dy + y) * p.width + dx + x] = v;
      }
    return p;
  }

  int depth_ = 32;
  LPDIRECTDRAWSURFACE7 sprite_ = nullptr;
  Pixels before_;
};

// ---- The clipping table -----------------------------------------------------

struct ClipCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::int32_t dx, dy, sx, sy, w, h;
  bool copies;
  // Cutting the left or top moves the source start by the same amount: at dx = -10, a width of 64
  // becomes 54 columns from source column 10, drawn at 0. Refused cases leave these at zero and
  // the test doesn't read them.
  int cx = 0, cy = 0, csx = 0, csy = 0, cw = 0, ch = 0;  // the copy made, when one is
};

class SpriteClipping : public SpriteTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SpriteClipping, CopiesTheClippedRectangleOrNothing) {
  const ClipCase& c = GetParam();
  Start(32);
  DrawSprite(c.dx, c.dy, c.sx, c.sy, c.w, c.h, sprite_);
  const Pixels want = c.copies ? WithCopy(c.cx, c.cy, c.csx, c.csy, c.cw, c.ch, true) : before_;
  EXPECT_TRUE(CanvasPixels() == want);
}

// Clipping comes before the check against the source. The largest sizes are cut to 800 x 600, yet
// still fail because the sprite has 64 rows. INT32_MIN + INT32_MAX is -1, so the widest sprite
// from the far left ends before column 0. A cut of 10 columns added to a source start of INT32_MAX
// needs more than 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, SpriteClipping,
    ::testing::Values(ClipCase{"Inside", 100, 200, 0, 0, 64, 64, true, 100, 200, 0, 0, 64, 64},
                      ClipCase{"CutLeft", -10, 20, 0, 0, 64, 64, true, 0, 20, 10, 0, 54, 64},
                      ClipCase{"CutTop", 30, -5, 3, 0, 20, 40, true, 30, 0, 3, 5, 20, 35},
                      ClipCase{"CutRightAndBottom", 780, 570, 0, 0, 64, 64, true, 780, 570, 0, 0, 20, 30},
                      ClipCase{"TouchesTheLeftEdge", -64, 0, 0, 0, 64, 64, false},
                      ClipCase{"WhollyLeft", -65, 0, 0, 0, 64, 64, false},
                      ClipCase{"TouchesTheRightEdge", 800, 0, 0, 0, 64, 64, false},
                      ClipCase{"WhollyRight", 801, 0, 0, 0, 64, 64, false},
                      ClipCase{"WhollyBelow", 0, 601, 0, 0, 64, 64, false},
                      ClipCase{"WiderThanTheScreen", -100, 0, 0, 0, 1000, 64, true, 0, 0, 100, 0, 800, 64},
                      ClipCase{"SourceOutsideItsSurface", 0, 0, 990, 0, 20, 10, false},
                      // No 32-bit argument overflows the clipping.
                      ClipCase{"MostNegativePosition", INT32_MIN, 0, 0, 0, 64, 64, false},
                      ClipCase{"LargestPosition", INT32_MAX, INT32_MAX, 0, 0, 64, 64, false},
                      ClipCase{"LargestWidthFromFarLeft", INT32_MIN, 0, 0, 0, INT32_MAX, 64, false},
                      ClipCase{"SourceStartPastThirtyTwoBits", -10, 0, INT32_MAX, 0, 64, 64, false},
                      ClipCase{"LargestSizes", 0, 0, 0, 0, INT32_MAX, INT32_MAX, false},
                      ClipCase{"NegativeSize", 10, 10, 0, 0, -5, 64, false}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The key at every depth, and the routines that ignore it ------------------

class SpriteKey : public SpriteTest, public ::testing::WithParamInterface<int> {};

TEST_P(SpriteKey, KeyedRoutinesLeaveKeyPixelsOthersCopyThem) {
  Start(GetParam());
  DrawSprite(10, 10, 0, 0, 64, 64, sprite_);
  EXPECT_TRUE(CanvasPixels() == WithCopy(10, 10, 0, 0, 64, 64, true));

  // The same size and pattern as the canvas, so WithCopy, which starts from the canvas image, also
  // describes this surface.
  LPDIRECTDRAWSURFACE7 target = CreateSpriteSurface(800, 600);
  ASSERT_NE(target, nullptr);
  drelk_test::PaintPattern(target, GetParam());
  // Three columns fall off the left, so 61 remain, starting at source column 3.
  DrawSpriteOn(-3, 100, 0, 0, 64, 64, sprite_, target);
  EXPECT_TRUE(drelk_test::ReadPixels(target) == WithCopy(0, 100, 3, 0, 61, 64, true));
  target->Release();

  // Removes the first sprite, so that before_ is again the right starting image for the opaque
  // copy.
  drelk_test::PaintPattern(Canvas, GetParam());
  DrawSpriteOpaque(200, 300, 5, 6, 40, 30, sprite_);
  EXPECT_TRUE(CanvasPixels() == WithCopy(200, 300, 5, 6, 40, 30, false));
}

INSTANTIATE_TEST_SUITE_P(Depths, SpriteKey, ::testing::Values(8, 16, 32),
                         [](const auto& p) { return std::to_string(p.param) + "Bits"; });

// ---- Refusals -----------------------------------------------------------------

TEST_F(SpriteTest, RefusedRequestsChangeNothing) {
  Start(32);
  // Clipped against the screen, not the 100 x 100 target: refused whole.
  LPDIRECTDRAWSURFACE7 small = CreateSpriteSurface(100, 100);
  ASSERT_NE(small, nullptr);
  drelk_test::PaintPattern(small, 32);
  const Pixels smallBefore = drelk_test::ReadPixels(small);
  // Columns 90 to 109 lie within the 800-column screen, so clipping cuts nothing, and the copy
  // then overruns the target.
  DrawSpriteOn(90, 0, 0, 0, 20, 20, sprite_, small);
  EXPECT_TRUE(drelk_test::ReadPixels(small) == smallBefore);
  small->Release();
  // The opaque copy does not clip.
  DrawSpriteOpaque(-1, 0, 0, 0, 64, 64, sprite_);
  // 790 + 64 = 854 passes the right edge. DrawSprite would trim this to 10 columns, but the opaque
  // copy is refused.
  DrawSpriteOpaque(790, 0, 0, 0, 64, 64, sprite_);
  DrawSpriteOpaque(0, 0, 0, 0, INT32_MAX, 64, sprite_);
  DrawSpriteOpaque(0, 0, INT32_MAX, 0, 64, 64, sprite_);
  DrawSpriteOpaque(0, 0, 0, 0, 64, 64, nullptr);
  DrawSprite(0, 0, 0, 0, 64, 64, nullptr);
  DrawSpriteOn(0, 0, 0, 0, 64, 64, sprite_, nullptr);
  DrawSpriteStretched(0, 0, 0, 0, 64, 64, 128, 128, nullptr);
  DrawSpriteStretched(0, 0, 0, 0, 0, 64, 128, 128, sprite_);
  DrawSpriteStretched(-500, 0, 0, 0, 64, 64, 128, 128, sprite_);  // wholly off the canvas
  // The right and bottom edges come to INT32_MIN + INT32_MAX = -1, so no part is visible.
  DrawSpriteStretched(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX,
                      sprite_);
  // One comparison covers all the calls that aim at the canvas: a pixel changed by any of them
  // would remain.
  EXPECT_TRUE(CanvasPixels() == before_);
}

TEST_F(SpriteTest, NothingChangesWhileInactive) {
  Start(32);
  // The requests that follow fit both sprite and canvas, so only the flag can stop them.
  AppActive = 0;
  DrawSprite(10, 10, 0, 0, 64, 64, sprite_);
  DrawSpriteOn(10, 10, 0, 0, 64, 64, sprite_, Canvas);
  DrawSpriteOpaque(10, 10, 0, 0, 64, 64, sprite_);
  DrawSpriteStretched(10, 10, 0, 0, 64, 64, 128, 128, sprite_);
  AppActive = 1;
  EXPECT_TRUE(CanvasPixels() == before_);
}

// ---- Stretching -----------------------------------------------------------------

class StretchTest : public SpriteTest {
 protected:
  // The canvas as it was, with a destination rectangle holding src(f(x), g(y)).
  Pixels WithMapped(int left, int top, int right, int bottom, const std::function<int(int)>& columnOf,
                    const std::function<int(int)>& rowOf) const {
    Pixels p = before_;
    // The loops are cut to the canvas, but the mapping still counts from the uncut corner. With
    // left = -32 and doubling, canvas column 0 asks for 32 / 2 = source column 16.
    for (int y = std::max(top, 0); y < std::min(bottom, 600); ++y)
      for (int x = std::max(left, 0); x < std::min(right, 800); ++x) {
        const int sx = columnOf(x - left), sy = rowOf(y - top);
        // Stretched copies ignore the colour key, so key pixels are expected as plain colour.
        p.values[static_cast<std::size_t>(y) * p.width + x] =
            KeyAt(sx, sy) ? ColorKey : SpriteAt(sx, sy, depth_);
      }
    return p;
  }
};

TEST_F(StretchTest, DoublingAndHalvingCopyEveryPixelKeyIncluded) {
  Start(32);
  DrawSpriteStretched(10, 10, 0, 0, 64, 64, 128, 128, sprite_);
  EXPECT_TRUE(CanvasPixels() == WithMapped(10, 10, 138, 138, [](int x) { return x / 2; }, [](int y) { return y / 2; }));

  // Halved vertically: rows come in identical pairs, so either row of a
  // pair is the right one.
  for (int y = 0; y < 64; y += 2) {
    RECT pair{0, y, 64, y + 1};
    // Copies even row y onto row y + 1. The two rows don't overlap, and without a key flag BltFast
    // moves the key pixels too, so the pair is truly identical. The even rows stay as painted,
    // which is why 2 * y describes the result.
    ASSERT_EQ(sprite_->BltFast(0, static_cast<DWORD>(y) + 1, sprite_, &pair, DDBLTFAST_WAIT), DD_OK);
  }
  drelk_test::PaintPattern(Canvas, 32);
  DrawSpriteStretched(10, 10, 0, 0, 64, 64, 64, 32, sprite_);
  EXPECT_TRUE(CanvasPixels() == WithMapped(10, 10, 74, 42, [](int x) { return x; }, [](int y) { return 2 * y; }));
}

struct EdgeCase {
  const char* name;
  std::int32_t dx, dy;
};

class StretchAcrossAnEdge : public StretchTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(StretchAcrossAnEdge, ShowsTheVisiblePartAtTheSameScale) {
  const EdgeCase& c = GetParam();
  Start(32);
  DrawSpriteStretched(c.dx, c.dy, 0, 0, 64, 64, 128, 128, sprite_);
  // WithMapped receives the uncut rectangle, so a copy that squeezed the whole sprite into the
  // visible part would fail.
  EXPECT_TRUE(CanvasPixels() == WithMapped(c.dx, c.dy, c.dx + 128, c.dy + 128, [](int x) { return x / 2; },
                                           [](int y) { return y / 2; }));
}

// Doubling 64 gives 128, so 700 and 520 overrun to 828 and 648. The last case crosses the left
// edge by 2 pixels and the bottom by 68.
INSTANTIATE_TEST_SUITE_P(Edges, StretchAcrossAnEdge,
                         ::testing::Values(EdgeCase{"Left", -32, 100}, EdgeCase{"Top", 100, -64},
                                           EdgeCase{"RightAndBottom", 700, 520}, EdgeCase{"TopLeft", -100, -20},
                                           EdgeCase{"ReachesPastBothSides", -2, 540}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(StretchTest, AStretchWiderThanTheScreenFillsItWithTheMiddle) {
  // Each sprite column covers 2000 / 100 = 20 pixels and each row 600 / 10 = 60. Canvas column 799
  // is therefore (799 + 600) / 20 = column 69, and row 300 is row 5.
  Start(32, 100, 10);
  // 100 columns over 2000 pixels, from -600: the screen shows columns 30 to 69.
  DrawSpriteStretched(-600, 0, 0, 0, 100, 10, 2000, 600, sprite_);
  const Pixels got = CanvasPixels();
  EXPECT_EQ(got.At(0, 0), SpriteAt(30, 0, 32));
  EXPECT_EQ(got.At(799, 599), SpriteAt(69, 9, 32));
  for (int x = 0; x < 800; ++x)
    EXPECT_EQ(got.At(x, 300), KeyAt(30 + x / 20, 5) ? ColorKey : SpriteAt(30 + x / 20, 5, 32)) << x;
}

// A sweep of positions across every edge at several scales: each visible
// pixel equals the uncut copy's (made onto a surface of the destination's
// size), every other canvas pixel is as it was. Before the canvas had a
// clipper, a copy cut inside a source pixel changed the one copy's scale
// (64 to 128 at x = -1: 4096 of 16256 pixels differed).
struct ScaleCase {
  const char* name;
  // The source rectangle, then the destination size. The position is left out because the test
  // supplies its own list.
  int sx, sy, sw, sh, dw, dh;
};

class StretchSweep : public StretchTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(StretchSweep, VisiblePixelsEqualTheUncutCopyAtEveryPosition) {
  const ScaleCase& c = GetParam();
  Start(32);
  // Exactly the destination's size, so the reference blit has nothing to cut and gives the scaling
  // that each visible part must match.
  LPDIRECTDRAWSURFACE7 uncut = CreateSpriteSurface(c.dw, c.dh);
  ASSERT_NE(uncut, nullptr);
  RECT whole{0, 0, c.dw, c.dh};
  RECT from{c.sx, c.sy, c.sx + c.sw, c.sy + c.sh};
  ASSERT_EQ(uncut->Blt(&whole, sprite_, &from, DDBLT_WAIT, nullptr), DD_OK);
  const Pixels reference = drelk_test::ReadPixels(uncut);
  uncut->Release();
  std::vector<std::pair<int, int>> positions;
  // The first and last values leave a single column visible. For a width of 128 they are -127 and
  // 799, with cuts such as -65, -42, -7 and -1 between them, several of which fall inside a
  // doubled source pixel.
  for (int x : {-(c.dw - 1), -c.dw / 2 - 1, -c.dw / 3, -7, -1, 0, 5, 800 - c.dw, 800 - c.dw / 2 + 1, 797, 799})
    positions.emplace_back(x, 300 - c.dh / 2);
  for (int y : {-(c.dh - 1), -c.dh / 2 - 1, -3, -1, 600 - c.dh / 2 + 1, 599}) positions.emplace_back(400 - c.dw / 2, y);
  // Two corner positions, where a column cut and a row cut happen in the same copy: -43, -43 and
  // 737, 537 for a 128 x 128 destination.
  positions.emplace_back(-c.dw / 3 - 1, -c.dh / 3 - 1);
  positions.emplace_back(801 - c.dw / 2, 601 - c.dh / 2);
  for (const auto& [dx, dy] : positions) {
    SCOPED_TRACE(testing::Message() << "at (" << dx << ", " << dy << ")");
    // Each position needs a fresh pattern, or the previous copy would count as wrong pixels
    // outside the new rectangle.
    drelk_test::PaintPattern(Canvas, 32);
    DrawSpriteStretched(dx, dy, c.sx, c.sy, c.sw, c.sh, c.dw, c.dh, sprite_);
    const Pixels got = CanvasPixels();
    // Differences are counted and checked once per position, as an EXPECT on each of 480,000
    // pixels could flood the output.
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        // Also guards the lookup below: reference.At is reached only with offsets from 0 to dw - 1
        // and dh - 1.
        const bool inside = x >= dx && x < dx + c.dw && y >= dy && y < dy + c.dh;
        wrong += got.At(x, y) != (inside ? reference.At(x - dx, y - dy) : before_.At(x, y));
      }
    EXPECT_EQ(wrong, 0);
  }
}

// UnevenGrowth enlarges across (64 to 100) while shrinking down (64 to 37), so the two directions
// can't share one scale. UnscaledOpaque covers equal sizes, where a cut must merely shift the
// source.
INSTANTIATE_TEST_SUITE_P(Scales, StretchSweep,
                         ::testing::Values(ScaleCase{"Doubled", 0, 0, 64, 64, 128, 128},
                                           ScaleCase{"WideAndFlat", 3, 5, 37, 20, 800, 40},
                                           ScaleCase{"UnevenGrowth", 0, 0, 64, 64, 100, 37},
                                           ScaleCase{"WiderThanTheScreen", 0, 0, 100, 10, 2000, 600},
                                           ScaleCase{"Shrunk", 10, 0, 64, 64, 20, 30},
                                           ScaleCase{"UnscaledOpaque", 0, 0, 64, 64, 64, 64}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Lost sprites come back ----------------------------------------------------

TEST_F(SpriteTest, ASpriteLostOnAMinimiseIsRestoredBeforeItIsDrawn) {
  Start(32, 64, 64);
  // Only a surface in video memory can be lost on a minimise, so without this the rest would prove
  // nothing.
  ASSERT_TRUE(dt::SurfaceIsInVideoMemory(sprite_));
  MSG msg;
  dt::PostMinimise();
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  ASSERT_EQ(AppActive, 0);
  ASSERT_NE(sprite_->IsLost(), DD_OK);
  dt::PostRestore();
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  ASSERT_EQ(AppActive, 1);
  ASSERT_TRUE(RestoreSurfaces());
  ASSERT_NE(sprite_->IsLost(), DD_OK);  // the main loop brings back the screen and canvas only
  drelk_test::PaintPattern(Canvas, 32);
  DrawSprite(10, 10, 0, 0, 64, 64, sprite_);
  EXPECT_EQ(sprite_->IsLost(), DD_OK);
  // Requires the sprite's picture and key to be back, and not merely its memory.
  EXPECT_TRUE(CanvasPixels() == WithCopy(10, 10, 0, 0, 64, 64, true));
}

// A lost source, or the canvas lost (a minimise) and not yet brought back
// by the main loop: every routine restores what it copies from and onto,
// then draws. DrawSpriteStretched once left a lost canvas lost and its copy
// refused.
struct LostCase {
  const char* name;
  // Receives the sprite. A canvas that was lost is reached by the routine itself.
  std::function<void(LPDIRECTDRAWSURFACE7)> draw;
  bool keyed;
  bool canvasLost;  // else the source
};

class LostSurface : public SpriteTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostSurface, EveryRoutineRestoresItAndDraws) {
  Start(32, 64, 64);
  LPDIRECTDRAWSURFACE7 lost = GetParam().canvasLost ? Canvas : sprite_;
  dt::LoseSurface(lost);
  ASSERT_NE(lost->IsLost(), DD_OK);
  GetParam().draw(sprite_);
  EXPECT_EQ(lost->IsLost(), DD_OK);
  // One expectation fits every routine, since all four draw the whole 64 x 64 sprite at 10, 10.
  // When the canvas was the one lost, its pattern around the sprite must be back as well.
  EXPECT_TRUE(CanvasPixels() == WithCopy(10, 10, 0, 0, 64, 64, GetParam().keyed));
}

void Keyed(LPDIRECTDRAWSURFACE7 s) { DrawSprite(10, 10, 0, 0, 64, 64, s); }
void KeyedOnCanvas(LPDIRECTDRAWSURFACE7 s) { DrawSpriteOn(10, 10, 0, 0, 64, 64, s, Canvas); }
void Opaque(LPDIRECTDRAWSURFACE7 s) { DrawSpriteOpaque(10, 10, 0, 0, 64, 64, s); }
// Source and destination are both 64 x 64, so this is a one-to-one copy that WithCopy can
// describe, with the key pixels included.
void Stretched(LPDIRECTDRAWSURFACE7 s) { DrawSpriteStretched(10, 10, 0, 0, 64, 64, 64, 64, s); }

INSTANTIATE_TEST_SUITE_P(Routines, LostSurface,
                         ::testing::Values(LostCase{"DrawSprite", Keyed, true, false},
                                           LostCase{"DrawSpriteOn", KeyedOnCanvas, true, false},
                                           LostCase{"DrawSpriteOpaque", Opaque, false, false},
                                           LostCase{"DrawSpriteStretched", Stretched, false, false},
                                           LostCase{"DrawSpriteOntoALostCanvas", Keyed, true, true},
                                           LostCase{"DrawSpriteOpaqueOntoALostCanvas", Opaque, false, true},
                                           LostCase{"DrawSpriteStretchedOntoALostCanvas", Stretched, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
