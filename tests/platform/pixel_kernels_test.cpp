// The colour fill's kernels on plain memory: the run fill in its chosen form
// and in its portable form, and the rectangle fill over padded and unpadded
// rows, each against a pixel-at-a-time loop, with guard bytes around the
// target that must stay as they were.
//
// Layer: tests (platform, portable core).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ddraw/pixels.h"

namespace {

using drelk::platform::FillPixels;
using drelk::platform::FillRects;
using drelk::platform::FillRectsPortable;
using drelk::platform::FillRun;
using drelk::platform::FillRunPortable;
using drelk::platform::PixelSpan;
using drelk::platform::RectsBounds;
using drelk::platform::RectsBoundsPortable;

constexpr std::uint8_t kGuard = 0xA5;

// Values whose bytes are all equal take memset's path, the others the wide
// or string stores; 0 and all ones are the usual clears.
constexpr std::uint32_t kValues[] = {0u, 0xFFFFFFFFu, 0x0F0F0F0Fu, 0x000F0F0Fu, 0x12345678u, 0xF81Fu};

// Counts around the string store's threshold (4096 bytes) at every width.
constexpr std::size_t kCounts[] = {0, 1, 2, 3, 7, 63, 64, 65, 1023, 1024, 1025, 2047, 2048, 2049, 4095, 4096, 4097, 480000};

template <typename Pixel, typename Fill>
void CheckRuns(Fill fill, const char* form) {
  for (std::uint32_t value : kValues) {
    const Pixel pixel = static_cast<Pixel>(value);
    for (std::size_t count : kCounts) {
      for (std::size_t misalign : {std::size_t{0}, sizeof(Pixel) == 1 ? std::size_t{3} : sizeof(Pixel)}) {
        const std::size_t lead = 64 + misalign;
        std::vector<std::uint8_t> memory(lead + count * sizeof(Pixel) + 64, kGuard);
        auto* at = reinterpret_cast<Pixel*>(memory.data() + lead);
        fill(at, count, pixel);
        for (std::size_t i = 0; i < lead; ++i) ASSERT_EQ(memory[i], kGuard) << form << " wrote before the run";
        for (std::size_t i = 0; i < count; ++i) {
          Pixel got;
          std::memcpy(&got, memory.data() + lead + i * sizeof(Pixel), sizeof(Pixel));
          ASSERT_EQ(got, pixel) << form << ": " << 8 * sizeof(Pixel) << " bits, value 0x" << std::hex << value
                                << std::dec << ", count " << count << ", pixel " << i;
        }
        for (std::size_t i = lead + count * sizeof(Pixel); i < memory.size(); ++i)
          ASSERT_EQ(memory[i], kGuard) << form << " wrote past the run of " << count;
      }
    }
  }
}

template <typename Pixel>
void CheckBothForms() {
  CheckRuns<Pixel>([](Pixel* at, std::size_t n, Pixel p) { FillRun(at, n, p); }, "chosen form");
  CheckRuns<Pixel>([](Pixel* at, std::size_t n, Pixel p) { FillRunPortable(at, n, p); }, "portable form");
}

TEST(FillKernels, RunsSetEveryPixelAndNothingBeside) {
  CheckBothForms<std::uint8_t>();
  CheckBothForms<std::uint16_t>();
  CheckBothForms<std::uint32_t>();
}

// A rectangle inside a larger surface (padded rows: only the rectangle's
// pixels change) and a whole surface (rows back to back: one run).
template <typename Pixel>
void CheckRectangles() {
  struct Case {
    int surfaceWidth, surfaceHeight, left, top, width, height;
  };
  const Case cases[] = {{800, 600, 0, 0, 800, 600}, {800, 600, 10, 20, 300, 40}, {800, 600, 799, 599, 1, 1},
                        {1500, 8, 0, 0, 1500, 8},   {1500, 8, 3, 1, 1400, 6},    {5, 3, 1, 1, 3, 1}};
  for (const Case& c : cases) {
    const int pitch = (c.surfaceWidth * static_cast<int>(sizeof(Pixel)) + 3) & ~3;
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(pitch) * c.surfaceHeight, kGuard);
    const PixelSpan span{memory.data() + static_cast<std::ptrdiff_t>(c.top) * pitch +
                             static_cast<std::ptrdiff_t>(c.left) * static_cast<int>(sizeof(Pixel)),
                         pitch, c.width, c.height};
    const std::uint32_t value = 0x12345678u;
    FillPixels<Pixel>(span, value);
    for (int y = 0; y < c.surfaceHeight; ++y) {
      for (int x = 0; x < pitch / static_cast<int>(sizeof(Pixel)); ++x) {
        Pixel got;
        std::memcpy(&got, memory.data() + static_cast<std::size_t>(y) * pitch + x * sizeof(Pixel), sizeof(Pixel));
        const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
        Pixel guard;
        std::memset(&guard, kGuard, sizeof guard);
        ASSERT_EQ(got, inside ? static_cast<Pixel>(value) : guard)
            << 8 * sizeof(Pixel) << " bits, surface " << c.surfaceWidth << " x " << c.surfaceHeight << ", rectangle "
            << c.left << "," << c.top << " " << c.width << " x " << c.height << ", at " << x << "," << y;
      }
    }
  }
}

TEST(FillKernels, RectanglesChangeOnlyTheirOwnPixels) {
  CheckRectangles<std::uint8_t>();
  CheckRectangles<std::uint16_t>();
  CheckRectangles<std::uint32_t>();
}

// The many-rectangle fill (the filled shapes' row spans): every width from
// none to past two vector stores, and widths about the string store's
// threshold, at every start within a 32-byte line, on rows that move that
// start along; against a pixel-at-a-time fill of the same rectangles.
struct TestRect {
  int left, top, right, bottom;
};

template <typename Pixel, typename Fill>
void CheckManyRectangles(Fill fill, const char* form) {
  constexpr int kSurfaceWidth = 1200;
  const int pitch = kSurfaceWidth * static_cast<int>(sizeof(Pixel)) + 4;
  std::vector<TestRect> rects;
  int row = 0;
  std::vector<int> widths;
  for (int w = 0; w <= 80; ++w) widths.push_back(w);
  for (int w : {1023, 1024, 1025, 1100}) widths.push_back(w);
  for (int w : widths) {
    for (int left = 0; left < 9; ++left) {
      const int height = 1 + (w + left) % 3;
      rects.push_back(TestRect{left, row, left + std::min(w, kSurfaceWidth - left), row + height});
      row += height;
    }
  }
  const int rows = row;
  for (std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{20}}) {
    for (std::uint32_t value : kValues) {
      const Pixel pixel = static_cast<Pixel>(value);
      std::vector<std::uint8_t> memory(offset + static_cast<std::size_t>(pitch) * rows + 64, kGuard);
      std::vector<std::uint8_t> want = memory;
      for (const TestRect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x)
            std::memcpy(want.data() + offset + static_cast<std::size_t>(y) * pitch + x * sizeof(Pixel), &pixel,
                        sizeof(Pixel));
      fill(memory.data() + offset, pitch, rects.data(), rects.size(), pixel);
      for (std::size_t i = 0; i < memory.size(); ++i) {
        if (memory[i] == want[i]) continue;
        const std::size_t at = i - offset;
        FAIL() << form << ": " << 8 * sizeof(Pixel) << " bits, value 0x" << std::hex << value << std::dec
               << ", offset " << offset << ", first wrong byte at row " << at / pitch << ", byte " << at % pitch;
      }
    }
  }
}

template <typename Pixel>
void CheckManyRectanglesBothForms() {
  CheckManyRectangles<Pixel>([](std::uint8_t* at, int pitch, const TestRect* r, std::size_t n,
                                Pixel p) { FillRects(at, pitch, r, n, p); },
                             "chosen form");
  CheckManyRectangles<Pixel>([](std::uint8_t* at, int pitch, const TestRect* r, std::size_t n,
                                Pixel p) { FillRectsPortable(at, pitch, r, n, p); },
                             "portable form");
}

TEST(FillKernels, ManyRectanglesSetTheirPixelsAndNothingBeside) {
  CheckManyRectanglesBothForms<std::uint8_t>();
  CheckManyRectanglesBothForms<std::uint16_t>();
  CheckManyRectanglesBothForms<std::uint32_t>();
}

// The bounds check of a fill of many rectangles: the chosen form and the
// portable one against a plain loop, over lists of every length up to 9
// (both halves of a pair, and the last one alone), with one empty or
// inverted rectangle at each place in turn, and edges at the 32-bit limits.
TEST(FillKernels, RectanglesBoundsAndEmptyOnesAreFoundAtEveryPlace) {
  const TestRect pool[] = {{3, 4, 10, 9},       {0, 0, 1, 1},         {-5, 7, 2, 8},
                           {100, -3, 101, 60},  {INT32_MIN, 2, 0, 3}, {7, INT32_MIN, 9, INT32_MAX},
                           {20, 20, INT32_MAX, 21}, {1, 1, 2, 2},     {-1, -1, 0, 0}};
  const TestRect bad[] = {{5, 5, 5, 6}, {5, 5, 6, 5}, {6, 5, 5, 6}, {5, 6, 6, 5}, {INT32_MAX, 0, INT32_MIN, 1}};
  using Form = bool (*)(const TestRect*, std::size_t, TestRect&);
  const Form forms[] = {[](const TestRect* r, std::size_t n, TestRect& b) { return RectsBounds(r, n, b); },
                        [](const TestRect* r, std::size_t n, TestRect& b) { return RectsBoundsPortable(r, n, b); }};
  for (std::size_t count = 1; count <= std::size(pool); ++count) {
    for (std::size_t badAt = 0; badAt <= count; ++badAt) {  // badAt == count: none
      for (const TestRect& wrong : bad) {
        std::vector<TestRect> list(pool, pool + count);
        if (badAt < count) list[badAt] = wrong;
        TestRect want{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        bool wantGood = true;
        for (const TestRect& r : list) {
          wantGood = wantGood && r.left < r.right && r.top < r.bottom;
          want.left = std::min(want.left, r.left);
          want.top = std::min(want.top, r.top);
          want.right = std::max(want.right, r.right);
          want.bottom = std::max(want.bottom, r.bottom);
        }
        for (int form = 0; form < 2; ++form) {
          TestRect got{};
          const bool good = forms[form](list.data(), list.size(), got);
          ASSERT_EQ(good, wantGood) << "form " << form << ", " << count << " rectangles, bad at " << badAt;
          ASSERT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right &&
                      got.bottom == want.bottom)
              << "form " << form << ", " << count << " rectangles: (" << got.left << "," << got.top << ")-("
              << got.right << "," << got.bottom << ")";
        }
        if (badAt == count) break;  // one pass is enough without a bad one
      }
    }
  }
}

}  // namespace
