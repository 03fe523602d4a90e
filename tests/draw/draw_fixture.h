// A canvas to draw on in tests: the headless display at 800 x 600 in the
// depth asked for, the window active, and readers for the canvas's pixels.
//
// Layer: tests. Needs the headless backend (platform/test_support.h), the
// display start-up and the screen globals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/winmain.h"
#include "display/display.h"
#include "platform/test_support.h"
#include "tests/support/display_fixture.h"

class ShapeCanvasTest : public drelk_test::DisplayTest {
 protected:
  // Brings the display up at `depth` (8, 16 or 32) with a cleared canvas.
  void StartDisplay(int depth) {
    DisplayTest::StartDisplay(depth);
    if (HasFatalFailure()) return;
    ASSERT_NE(Canvas, nullptr);
    ASSERT_TRUE(ClearSurface(Canvas));
  }

  // Every pixel of the canvas, row by row, widened to 32 bits.
  static std::vector<std::uint32_t> CanvasPixels() { return drelk_test::ReadPixels(Canvas).values; }

  std::uint32_t PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * 800 + x];
  }

  // The points that differ from 0, as (x, y) pairs.
  std::vector<std::pair<int, int>> SetPoints(const std::vector<std::uint32_t>& pixels) {
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < pixels.size(); ++i)
      if (pixels[i] != 0) out.emplace_back(static_cast<int>(i % 800), static_cast<int>(i / 800));
    return out;
  }
};
