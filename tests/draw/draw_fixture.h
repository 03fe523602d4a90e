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

class ShapeCanvasTest : public ::testing::Test {
 protected:
  // Brings the display up at `depth` (8, 16 or 32) with a cleared canvas.
  void StartDisplay(int depth) {
    drelk::testing::UseHeadlessBackend();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "drawtest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window_ = CreateWindowExA(0, "drawtest", "drawtest", WS_POPUP, 0, 0, 800, 600, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ScreenWidth = 800;
    ScreenHeight = 600;
    AppActive = 1;
    ASSERT_TRUE(InitDirectDraw(window_, depth));
    ASSERT_NE(Canvas, nullptr);
    ASSERT_TRUE(ClearSurface(Canvas));
  }

  void TearDown() override { ReleaseDirectDraw(); }

  // Every pixel of the canvas, row by row, widened to 32 bits.
  std::vector<std::uint32_t> CanvasPixels() {
    std::vector<std::uint32_t> out;
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    if (Canvas->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return out;
    const auto* bytes = static_cast<const std::uint8_t*>(desc.lpSurface);
    const unsigned bits = desc.ddpfPixelFormat.dwRGBBitCount;
    out.reserve(static_cast<std::size_t>(desc.dwWidth) * desc.dwHeight);
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
      const std::uint8_t* row = bytes + static_cast<std::size_t>(desc.lPitch) * y;
      for (DWORD x = 0; x < desc.dwWidth; ++x) {
        std::uint32_t v = 0;
        if (bits == 8) {
          v = row[x];
        } else if (bits == 16) {
          std::uint16_t p;
          std::memcpy(&p, row + 2 * x, 2);
          v = p;
        } else {
          std::memcpy(&v, row + 4 * x, 4);
        }
        out.push_back(v);
      }
    }
    Canvas->Unlock(nullptr);
    return out;
  }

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

  HWND window_ = nullptr;
};
