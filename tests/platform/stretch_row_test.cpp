// The stretch row kernel (platform/ddraw/stretch_row.h) against its portable
// twin: every output pixel is the source pixel its column names, nothing is
// written past the row, and nothing is read past the source row (the source
// is a buffer of exactly its width, so the sanitizer build sees any stray
// read).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ddraw/pixels.h"
#include "platform/ddraw/stretch_row.h"

namespace {

using drelk::platform::StretchColumns;
using drelk::platform::StretchRow32;
using drelk::platform::StretchRow32Portable;

constexpr std::uint32_t kGuard = 0xDEADBEEFu;

void CheckRow(const std::vector<std::int32_t>& columns, int sourceWidth, const char* what) {
  std::vector<std::uint32_t> in(static_cast<std::size_t>(sourceWidth));
  for (int i = 0; i < sourceWidth; ++i) in[static_cast<std::size_t>(i)] = 0x01000000u * (i % 251) + static_cast<std::uint32_t>(i);
  const int width = static_cast<int>(columns.size());
  std::vector<std::uint32_t> want(static_cast<std::size_t>(width) + 8, kGuard);
  std::vector<std::uint32_t> got(static_cast<std::size_t>(width) + 8, kGuard);
  StretchRow32Portable(want.data(), in.data(), columns.data(), width);
  StretchRow32(got.data(), in.data(), columns.data(), width, sourceWidth);
  for (int x = 0; x < width; ++x)
    ASSERT_EQ(want[static_cast<std::size_t>(x)], in[static_cast<std::size_t>(columns[static_cast<std::size_t>(x)])])
        << what << " portable, x " << x;
  EXPECT_EQ(got, want) << what;
}

TEST(StretchRow, EveryPixelIsItsColumnsSourceAndNothingBeside) {
  // Source width -> row width: the desktops' letterboxes (800 -> 1440, 2880),
  // whole factors, rows shorter than one vector, and reductions (which the
  // vector form leaves to the plain loop).
  const struct {
    int from;
    int to;
  } cases[] = {{800, 1440}, {800, 2880}, {800, 1600}, {640, 1000}, {800, 801}, {9, 10},
               {7, 13},     {1, 5},      {8, 8},      {1440, 800}, {100, 37}, {16, 9}};
  for (const auto& c : cases) {
    std::vector<std::int32_t> columns(static_cast<std::size_t>(c.to));
    StretchColumns(c.from, c.to, columns.data());
    CheckRow(columns, c.from, (std::to_string(c.from) + " -> " + std::to_string(c.to)).c_str());
  }
}

TEST(StretchRow, ColumnsThatGoBackOrJumpAreTakenAsTheyAre) {
  // Mirrored, a jump past eight pixels inside one vector's worth, and the
  // last columns of the row (whose eight-pixel load would run past its end).
  std::vector<std::int32_t> mirrored(40);
  for (int x = 0; x < 40; ++x) mirrored[static_cast<std::size_t>(x)] = 39 - x;
  CheckRow(mirrored, 40, "mirrored");
  CheckRow({0, 0, 1, 1, 2, 30, 31, 31, 32, 33, 34, 35, 36, 37, 38, 39}, 40, "jump");
  CheckRow({33, 34, 35, 36, 37, 38, 39, 39, 39}, 40, "the row's end");
  CheckRow({3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2}, 4, "down by one between vectors");
}

}  // namespace
