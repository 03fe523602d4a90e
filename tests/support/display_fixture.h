// A running display on the headless backend for the system's tests: the
// window "game" shown (AppActive 1), the display at 800 x 600 at the depth
// asked for, the named colours computed. TearDown destroys the window, which
// releases the display as WM_DESTROY does, and puts every system global back
// to its start value so tests do not leak state into one another.
//
// Also: a copy of the canvas to look at, and a pattern to paint it with so a
// test can tell a changed pixel from an unchanged one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/fps.h"
#include "app/frame.h"
#include "app/winmain.h"
#include "display/colors.h"
#include "display/display.h"
#include "platform/test_support.h"
#include "tests/support/game_display.h"
#include "tests/support/system_globals.h"

namespace drelk_test {

// The pixels of a surface at one moment, one 32-bit value per pixel.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> values;
  std::uint32_t At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Pixels&) const = default;
};

inline Pixels ReadPixels(LPDIRECTDRAWSURFACE7 surface) {
  Pixels out;
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) {
    ADD_FAILURE() << "lock refused";
    return out;
  }
  const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
  out.width = static_cast<int>(desc.dwWidth);
  out.height = static_cast<int>(desc.dwHeight);
  out.values.resize(static_cast<std::size_t>(out.width) * out.height);
  const auto* base = static_cast<const std::uint8_t*>(desc.lpSurface);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      std::uint32_t v = 0;
      std::memcpy(&v, base + static_cast<std::size_t>(y) * desc.lPitch + static_cast<std::size_t>(x) * bytes, bytes);
      out.values[static_cast<std::size_t>(y) * out.width + x] = v;
    }
  surface->Unlock(nullptr);
  return out;
}

// Pixel (x, y) gets a value unlike its neighbours' and unlike the colours
// the tests draw with (all below 0x40 in every byte at 32 bits).
inline std::uint32_t PatternAt(int x, int y, int depth) {
  const std::uint32_t v = 0x20 + static_cast<std::uint32_t>((x * 7 + y * 13) & 0x1F);
  return depth == 8 ? v : depth == 16 ? (v << 5 | 1) : (v << 16 | v << 8 | 1);
}

inline void PaintPattern(LPDIRECTDRAWSURFACE7 surface, int depth) {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  auto* base = static_cast<std::uint8_t*>(desc.lpSurface);
  for (int y = 0; y < static_cast<int>(desc.dwHeight); ++y)
    for (int x = 0; x < static_cast<int>(desc.dwWidth); ++x) {
      const std::uint32_t v = PatternAt(x, y, depth);
      std::memcpy(base + static_cast<std::size_t>(y) * desc.lPitch + static_cast<std::size_t>(x) * (depth / 8), &v,
                  static_cast<std::size_t>(depth / 8));
    }
  surface->Unlock(nullptr);
}

class DisplayTest : public ::testing::Test {
 protected:
  // Starts the display; at depth 8 from a palette file written first into
  // the working directory: the given entries, else the 3-3-2 levels.
  void StartDisplay(int depth, const PALETTEENTRY* palette = nullptr) {
    drelk::testing::UseHeadlessBackend();
    ASSERT_TRUE(StartGameDisplay(depth, palette)) << "display start-up failed at depth " << depth;
    ASSERT_EQ(AppActive, 1);
    ASSERT_EQ(ColorDepth, depth);
    InitColors();
  }

  void TearDown() override {
    if (MainWindow) DestroyWindow(MainWindow);
    ReleaseDirectDraw();
    ResetSystemGlobals();
  }

  static Pixels CanvasPixels() { return ReadPixels(Canvas); }
};

}  // namespace drelk_test
