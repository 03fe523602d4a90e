// Colour values and pixel access: RgbToPixel at each depth (checked against
// what the platform paints for the same colour reference), the named
// colours, ReadCanvasPixel's row stride and its bounds, GetSurfaceSize.
#include "display/colors.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "display/text.h"
#include "draw/rect.h"
#include "tests/support/display_fixture.h"

namespace {

using drelk_test::DisplayTest;

struct Named {
  const char* name;
  std::uint32_t* value;
  std::uint32_t r, g, b;
};

const Named kNamed[] = {
    {"NearBlack", &ColorNearBlack, 15, 15, 15}, {"White", &ColorWhite, 255, 255, 255},
    {"Blue", &ColorBlue, 0, 0, 255},            {"Red", &ColorRed, 200, 0, 0},
    {"Green", &ColorGreen, 0, 255, 0},          {"Orange", &ColorOrange, 251, 103, 4},
    {"Yellow", &ColorYellow, 255, 255, 40},     {"Purple", &ColorPurple, 180, 0, 180},
    {"Khaki", &ColorKhaki, 156, 168, 100},      {"Gray", &ColorGray, 120, 120, 120},
    {"Silver", &ColorSilver, 192, 192, 192},    {"Slate", &ColorSlate, 152, 168, 168},
    {"Maroon", &ColorMaroon, 128, 0, 0},
};

class ColorsTest : public DisplayTest {};

TEST_F(ColorsTest, ThirtyTwoBitsHoldRedGreenBlueInTheirBytes) {
  StartDisplay(32);
  EXPECT_EQ(RgbToPixel(251, 103, 4), 0xFB6704u);
  EXPECT_EQ(RgbToPixel(255, 0, 255), ColorKey);
  EXPECT_EQ(RgbToPixel(0, 0, 0), 0u);
  for (const Named& c : kNamed) EXPECT_EQ(*c.value, c.r << 16 | c.g << 8 | c.b) << c.name;
}

TEST_F(ColorsTest, OnlyTheLowByteOfEachArgumentCounts) {
  StartDisplay(32);
  EXPECT_EQ(RgbToPixel(271, 15, 15), RgbToPixel(15, 15, 15));
  EXPECT_EQ(RgbToPixel(0xFFFFFF00u | 251, 0x100u | 103, 0x80000000u | 4), 0xFB6704u);
  EXPECT_EQ(RgbToPixel(0x100, 0x200, 0x300), 0u);
}

TEST_F(ColorsTest, SixteenBitsIs565AndMagentaIsTheKey) {
  StartDisplay(16);
  EXPECT_EQ(ColorKey, 0xF81Fu);
  EXPECT_EQ(RgbToPixel(255, 0, 255), ColorKey);
  EXPECT_EQ(RgbToPixel(251, 103, 4), (31u << 11) | (25u << 5) | 0u);
  EXPECT_EQ(RgbToPixel(255, 255, 255), 0xFFFFu);
  for (const Named& c : kNamed) EXPECT_LE(*c.value, 0xFFFFu) << c.name;
  EXPECT_EQ(ColorNearBlack, RgbToPixel(271, 15, 15));
}

TEST_F(ColorsTest, EightBitsGivesThePaletteIndexOfTheColour) {
  // A palette file in which orange and magenta sit at known places and no
  // other entry matches them.
  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
  entries[77] = {251, 103, 4, 0};
  entries[254] = {255, 0, 255, 0};
  StartDisplay(8, entries);

  EXPECT_EQ(ColorKey, 254u);
  EXPECT_EQ(RgbToPixel(251, 103, 4), 77u);
  EXPECT_EQ(RgbToPixel(255, 0, 255), ColorKey);
  EXPECT_EQ(RgbToPixel(10, 245, 5), 10u);
  InitColors();
  for (const Named& c : kNamed) EXPECT_LE(*c.value, 255u) << c.name;
}

// What RgbToPixel returns is what the display paints for that colour
// reference: the pixels of a glyph drawn in the colour hold the same value.
class ColorsMatchTextTest : public DisplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(ColorsMatchTextTest, TextInAColourPaintsItsPixelValue) {
  StartDisplay(GetParam());
  for (const Named& c : kNamed) {
    FillBox(0, 0, 200, 40, c.value == &ColorNearBlack ? ColorWhite : ColorNearBlack);
    PrintText(2, 2, 30, c.r | c.g << 8 | c.b << 16, "MW");
    const drelk_test::Pixels pixels = drelk_test::ReadPixels(Canvas);
    int inked = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x) inked += pixels.At(x, y) == *c.value;
    EXPECT_GT(inked, 20) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, ColorsMatchTextTest, ::testing::Values(8, 16, 32),
                         [](const auto& p) { return "Bits" + std::to_string(p.param); });

TEST_F(ColorsTest, FailuresGiveZero) {
  StartDisplay(32);
  drelk::testing::FailNextCall("GetDC");
  EXPECT_EQ(RgbToPixel(255, 255, 255), 0u);
  drelk::testing::FailNextCall("Lock");
  EXPECT_EQ(RgbToPixel(255, 255, 255), 0u);
  EXPECT_EQ(RgbToPixel(255, 255, 255), 0xFFFFFFu);
  // No look at AppActive.
  AppActive = 0;
  EXPECT_EQ(RgbToPixel(255, 255, 255), 0xFFFFFFu);
  AppActive = 1;
  ColorDepth = 24;
  EXPECT_EQ(RgbToPixel(255, 255, 255), 0u);
  EXPECT_EQ(ReadCanvasPixel(0, 0), 0u);
}

// The probe sits in video memory and is lost with every minimise; colours
// asked for after the window is back must still come out right, at every
// depth and after more than one round.
TEST_F(ColorsTest, ColoursComeBackAfterMinimiseAndRestore) {
  for (int depth : {8, 16, 32}) {
    SCOPED_TRACE(depth);
    StartDisplay(depth);
    ASSERT_TRUE(drelk::testing::SurfaceIsInVideoMemory(ColorProbe));
    const std::uint32_t orange = RgbToPixel(251, 103, 4);
    ASSERT_NE(orange, 0u);
    for (int round = 0; round < 2; ++round) {
      drelk::testing::PostMinimise();
      EXPECT_FALSE(PumpMessage());
      ASSERT_EQ(AppActive, 0);
      // While the display is held elsewhere nothing can be painted.
      EXPECT_EQ(RgbToPixel(251, 103, 4), 0u);
      drelk::testing::PostRestore();
      EXPECT_FALSE(PumpMessage());
      ASSERT_EQ(AppActive, 1);
      ASSERT_TRUE(RestoreSurfaces());
      EXPECT_EQ(RgbToPixel(251, 103, 4), orange) << "round " << round;
    }
    TearDown();
  }
}

TEST_F(ColorsTest, ReadCanvasPixelAfterAWholeFill) {
  for (int depth : {8, 16, 32}) {
    SCOPED_TRACE(depth);
    StartDisplay(depth);
    FillBox(0, 0, ScreenWidth, ScreenHeight, ColorNearBlack);
    int wrong = 0;
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) wrong += ReadCanvasPixel(x, y) != ColorNearBlack;
    EXPECT_EQ(wrong, 0);
    TearDown();
  }
}

TEST_F(ColorsTest, ReadCanvasPixelStepsRowsByScreenWidth) {
  StartDisplay(32);
  drelk_test::PaintPattern(Canvas, 32);
  const drelk_test::Pixels pixels = CanvasPixels();
  EXPECT_EQ(ReadCanvasPixel(0, 0), pixels.At(0, 0));
  for (int x : {0, 1, 399, 799}) {
    EXPECT_EQ(ReadCanvasPixel(x, 1), pixels.values[static_cast<std::size_t>(ScreenWidth) + x]);
    EXPECT_EQ(ReadCanvasPixel(x, 599), pixels.At(x, 599));
  }
}

TEST_F(ColorsTest, ReadCanvasPixelReadsNothingOutsideTheScreenOrTheCanvas) {
  StartDisplay(32);
  FillBox(0, 0, ScreenWidth, ScreenHeight, ColorWhite);
  const int outside[][2] = {{-1, 0},   {0, -1},   {800, 0},        {0, 600},
                            {800, 599}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX, 0}};
  for (const auto& p : outside) EXPECT_EQ(ReadCanvasPixel(p[0], p[1]), 0u) << p[0] << "," << p[1];
  // A screen wider than the canvas: rows still step by ScreenWidth, and
  // elements past the canvas's memory are not read.
  ScreenWidth = 1000;
  EXPECT_EQ(ReadCanvasPixel(999, 0), ColorWhite);  // inside the memory: row 1, column 199
  EXPECT_EQ(ReadCanvasPixel(0, 479), ColorWhite);  // the last full stride that fits
  EXPECT_EQ(ReadCanvasPixel(999, 599), 0u);
  EXPECT_EQ(ReadCanvasPixel(0, 599), 0u);
}

TEST_F(ColorsTest, GetSurfaceSizeReportsPitchAndHeight) {
  StartDisplay(32);
  std::int32_t pitch = -1;
  std::int32_t height = -1;
  ASSERT_TRUE(GetSurfaceSize(pitch, height, Canvas));
  EXPECT_EQ(height, 600);
  EXPECT_GE(pitch, 3200);
  ASSERT_TRUE(GetSurfaceSize(pitch, height, ColorProbe));
  EXPECT_EQ(height, 16);
  EXPECT_GE(pitch, 64);
  // The surface is unlocked again: a fill goes through.
  FillBox(0, 0, 1, 1, ColorWhite);
  EXPECT_EQ(ReadCanvasPixel(0, 0), ColorWhite);

  pitch = height = -7;
  drelk::testing::FailNextCall("Lock");
  EXPECT_FALSE(GetSurfaceSize(pitch, height, Canvas));
  EXPECT_EQ(pitch, -7);
  EXPECT_EQ(height, -7);
  drelk::testing::LoseSurface(Canvas);
  EXPECT_FALSE(GetSurfaceSize(pitch, height, Canvas));  // no restore, no retry
  EXPECT_EQ(pitch, -7);
  EXPECT_FALSE(GetSurfaceSize(pitch, height, nullptr));
}

}  // namespace
