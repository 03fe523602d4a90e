// StretchDIBits on a surface's device context, on the headless display: a
// bitmap drawn partly outside the surface is clipped to it, every
// uncompressed format reads its rows right at every width, run-length
// streams draw where their escapes say, and a call whose
// header, table or pixels do not fit in the buffer it names, or whose sizes
// or modes are not the 1:1 copy, draws nothing and returns 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/gdi/gdi.h"
#include "platform/test_support.h"
#include "tests/support/test_window.h"

namespace {

namespace dt = drelk::testing;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A 40-byte header and the pixels of a 3 x 2, 24-bit, bottom-up bitmap in
// one buffer: the top row red, green, blue; the bottom row grey levels.
std::vector<std::uint8_t> SmallBitmap() {
  std::vector<std::uint8_t> b(40 + 2 * 12, 0);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 3;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 24;
  std::memcpy(b.data(), &h, sizeof h);
  const std::uint8_t bottom[9] = {10, 10, 10, 20, 20, 20, 30, 30, 30};
  const std::uint8_t top[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
  std::memcpy(b.data() + 40, bottom, 9);
  std::memcpy(b.data() + 52, top, 9);
  return b;
}

class DibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dt::UseHeadlessBackend();
    window_ = drelk_test::MakeWindow("dib test", PlainProc, 64, 48);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(64, 48, 32, 0, 0), DD_OK);
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = 4;
    desc.dwHeight = 3;
    ASSERT_EQ(dd_->CreateSurface(&desc, &surface_, nullptr), DD_OK);
  }
  void TearDown() override {
    if (surface_) surface_->Release();
    if (dd_) dd_->Release();
    dt::UseHeadlessBackend();
  }

  // Draws at (x, y) through a context; the pixels of the 4 x 3 surface after.
  std::vector<std::uint32_t> DrawAt(int x, int y, const std::uint8_t* info, std::size_t bytes, int* rows,
                                    int width = 3, int height = 2, const std::uint8_t* bits = nullptr,
                                    UINT usage = DIB_RGB_COLORS, DWORD rop = SRCCOPY) {
    HDC dc = nullptr;
    EXPECT_EQ(surface_->GetDC(&dc), DD_OK);
    *rows = StretchDIBits(dc, x, y, width, height, 0, 0, width, height, bits ? bits : info + 40,
                          reinterpret_cast<const BITMAPINFO*>(info), usage, rop, bytes);
    surface_->ReleaseDC(dc);
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    std::vector<std::uint32_t> out;
    EXPECT_EQ(surface_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) {
        std::uint32_t v = 0;
        std::memcpy(&v, static_cast<std::uint8_t*>(desc.lpSurface) + r * desc.lPitch + c * 4, 4);
        out.push_back(v);
      }
    surface_->Unlock(nullptr);
    return out;
  }

  HWND window_ = nullptr;
  LPDIRECTDRAW7 dd_ = nullptr;
  LPDIRECTDRAWSURFACE7 surface_ = nullptr;
};

constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
constexpr std::uint32_t G1 = 0x0A0A0A, G2 = 0x141414, G3 = 0x1E1E1E;

TEST_F(DibTest, ClippedToTheSurfaceOnEverySide) {
  struct Case {
    int x, y;
    std::vector<std::uint32_t> expected;
  };
  const std::vector<std::uint8_t> b = SmallBitmap();
  for (const Case& c : {Case{0, 0, {R, G, B, 0, G1, G2, G3, 0, 0, 0, 0, 0}},
                        Case{2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, R, G}},
                        Case{-2, -1, {G3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                        Case{4, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    ASSERT_EQ(surface_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, [] {
      static DDBLTFX fx;
      std::memset(&fx, 0, sizeof fx);
      fx.dwSize = sizeof fx;
      return &fx;
    }()), DD_OK);
    int rows = -1;
    EXPECT_EQ(DrawAt(c.x, c.y, b.data(), b.size(), &rows), c.expected);
    EXPECT_EQ(rows, 2);
  }
}

TEST_F(DibTest, WhatDoesNotFitOrIsNotAPlainCopyIsRefused) {
  struct Case {
    const char* name;
    std::size_t cut;  // bytes taken off the buffer's end
    int width, height;
    std::ptrdiff_t bitsOffset;  // from the buffer's start
    UINT usage;
    DWORD rop;
  };
  const std::vector<std::uint8_t> b = SmallBitmap();
  const std::vector<std::uint32_t> blank(12, 0);
  for (const Case& c : {Case{"OneBytePixelsShort", 1, 3, 2, 40, DIB_RGB_COLORS, SRCCOPY},
                        Case{"HeaderShort", b.size() - 39, 3, 2, 40, DIB_RGB_COLORS, SRCCOPY},
                        Case{"BitsPastTheBuffer", 0, 3, 2, 41 + 24, DIB_RGB_COLORS, SRCCOPY},
                        Case{"BitsBeforeTheHeader", 0, 3, 2, -1, DIB_RGB_COLORS, SRCCOPY},
                        Case{"Stretched", 0, 6, 4, 40, DIB_RGB_COLORS, SRCCOPY},
                        Case{"PaletteIndices", 0, 3, 2, 40, 1, SRCCOPY},
                        Case{"NotACopy", 0, 3, 2, 40, DIB_RGB_COLORS, 0x00EE0086}}) {
    SCOPED_TRACE(c.name);
    // The bitmap 32 bytes into a larger buffer, so a pointer before it or
    // past its end still points into memory of the test's.
    std::vector<std::uint8_t> big(32 + b.size() + 64, 0);
    std::copy(b.begin(), b.end(), big.begin() + 32);
    const std::uint8_t* info = big.data() + 32;
    int rows = -1;
    const auto got = DrawAt(0, 0, info, b.size() - c.cut, &rows, c.width, c.height, info + c.bitsOffset, c.usage,
                            c.rop);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(got, blank);
  }
}

// Run-length bitmaps, 4 x 3 and bottom-up, their table entry i drawing the
// value i: runs (one running past the row's end), a jump across and up, end
// of line, a literal run with its padding byte (in RLE4 one past the row's
// end too) and end of bitmap; pixels the stream skips keep the surface's
// value. Drawn at (0, 0) and cut one column at the right.
TEST_F(DibTest, RunLengthStreamsDrawWhereTheirEscapesSay) {
  constexpr std::uint32_t E = 0xEE;  // the surface before
  struct Case {
    const char* name;
    DWORD compression;
    std::vector<std::uint8_t> stream;
    int x;
    std::vector<std::uint32_t> expected;
  };
  // The bytes after each literal run are such that a reader that took its
  // padding byte for the next pair would draw other pixels.
  const std::vector<std::uint8_t> rle8 = {2, 1,  0, 2, 1, 1,  1, 3,  0, 0,  0, 3, 5, 6, 7, 0,  2, 8,  0, 1};
  const std::vector<std::uint8_t> rle4 = {0, 5, 0x12, 0x34, 0x50, 0,  0, 0,  0, 2, 2, 0,  2, 0x56,  0, 0,  3, 0x78,
                                          0, 1};
  for (const Case& c : {Case{"Rle8", BI_RLE8, rle8, 0, {5, 6, 7, 8, E, E, E, 3, 1, 1, E, E}},
                        Case{"Rle8CutOnTheRight", BI_RLE8, rle8, 1, {E, 5, 6, 7, E, E, E, E, E, 1, 1, E}},
                        Case{"Rle4", BI_RLE4, rle4, 0, {7, 8, 7, E, E, E, 5, 6, 1, 2, 3, 4}},
                        Case{"Rle4CutOnTheRight", BI_RLE4, rle4, 1, {E, 7, 8, 7, E, E, E, 5, E, 1, 2, 3}}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> b(40 + 16 * 4);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 3;
    h.biPlanes = 1;
    h.biBitCount = c.compression == BI_RLE8 ? 8 : 4;
    h.biCompression = c.compression;
    h.biClrUsed = 16;
    std::memcpy(b.data(), &h, sizeof h);
    for (int i = 0; i < 16; ++i) b[40 + 4 * i] = static_cast<std::uint8_t>(i);  // blue = i
    const std::size_t bitsAt = b.size();
    b.insert(b.end(), c.stream.begin(), c.stream.end());
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = E;
    ASSERT_EQ(surface_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    int rows = -1;
    EXPECT_EQ(DrawAt(c.x, 0, b.data(), b.size(), &rows, 4, 3, b.data() + bitsAt), c.expected);
    EXPECT_EQ(rows, 3);
  }
}

// Every uncompressed format at every small width, both row orders, drawn
// at offsets that cut it on the left (a packed row then starts inside a
// byte) and on the right, from a buffer that ends where the pixels end:
// each visible pixel is the file's, decoded here byte by byte.
TEST_F(DibTest, EveryFormatAtEveryWidthAndOffset) {
  constexpr int kSurfaceWidth = 24;
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.dwWidth = kSurfaceWidth;
  desc.dwHeight = 3;
  LPDIRECTDRAWSURFACE7 wide = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&desc, &wide, nullptr), DD_OK);
  std::uint32_t seed = 1;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (const int bits : {1, 4, 8, 16, 24, 32})
    for (int width = 1; width <= 21; ++width)
      for (const int height : {1, 3})
        for (const bool topDown : {false, true})
          for (int x = -6; x <= 6; x += 3) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(width) + " x " + std::to_string(height) +
                         (topDown ? " top-down" : "") + " at " + std::to_string(x));
            const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
            const std::size_t table = bits <= 8 ? std::size_t{4} << bits : 0;
            std::vector<std::uint8_t> b(40 + table + stride * height);
            for (auto& v : b) v = static_cast<std::uint8_t>(next() >> 24);
            BITMAPINFOHEADER h{};
            h.biSize = 40;
            h.biWidth = width;
            h.biHeight = topDown ? -height : height;
            h.biPlanes = 1;
            h.biBitCount = static_cast<WORD>(bits);
            std::memcpy(b.data(), &h, sizeof h);
            const std::uint8_t* pixels = b.data() + 40 + table;
            HDC dc = nullptr;
            ASSERT_EQ(wide->GetDC(&dc), DD_OK);
            const int rows = StretchDIBits(dc, x, 0, width, height, 0, 0, width, height, pixels,
                                           reinterpret_cast<const BITMAPINFO*>(b.data()), DIB_RGB_COLORS, SRCCOPY,
                                           b.size());
            wide->ReleaseDC(dc);
            ASSERT_EQ(rows, height);
            ASSERT_EQ(wide->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
            const int pitch = desc.lPitch;
            const auto* locked = static_cast<const std::uint8_t*>(desc.lpSurface);
            const std::vector<std::uint8_t> surface(locked, locked + static_cast<std::size_t>(pitch) * 3);
            wide->Unlock(nullptr);
            auto rgb = [](const std::uint8_t* p) {
              return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
            };
            auto five = [](unsigned v) { return (v * 255 + 15) / 31; };
            for (int row = 0; row < height; ++row)
              for (int column = std::max(0, -x); column < std::min(width, kSurfaceWidth - x); ++column) {
                const std::uint8_t* in = pixels + stride * static_cast<std::size_t>(topDown ? row : height - 1 - row);
                const std::uint8_t* entries = b.data() + 40;
                std::uint32_t want = 0;
                switch (bits) {
                  case 1: want = rgb(entries + 4 * ((in[column / 8] >> (7 - column % 8)) & 1)); break;
                  case 4: want = rgb(entries + 4 * ((in[column / 2] >> (column % 2 ? 0 : 4)) & 15)); break;
                  case 8: want = rgb(entries + 4 * in[column]); break;
                  case 16: {
                    const unsigned v = in[2 * column] | in[2 * column + 1] << 8;
                    want = five(v >> 10 & 31) << 16 | five(v >> 5 & 31) << 8 | five(v & 31);
                    break;
                  }
                  case 24: want = rgb(in + 3 * column); break;
                  default: want = rgb(in + 4 * column); break;
                }
                std::uint32_t got = 0;
                std::memcpy(&got, surface.data() + row * pitch + (x + column) * 4, 4);
                ASSERT_EQ(got, want) << "pixel " << column << ", row " << row;
              }
          }
  wide->Release();
}

TEST_F(DibTest, NoContextNoDrawing) {
  const std::vector<std::uint8_t> b = SmallBitmap();
  EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 3, 2, 0, 0, 3, 2, b.data() + 40, reinterpret_cast<const BITMAPINFO*>(b.data()),
                          DIB_RGB_COLORS, SRCCOPY, b.size()),
            0);
}

}  // namespace
