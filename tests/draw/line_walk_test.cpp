// The line walk's forms on plain memory: the portable walk, the lane walks
// (where the processor has them) and the chosen form each store exactly the
// traced points of a line inside its window, at 16 and 32 bits, with guard
// pixels around the window that must stay as they were; and the lane walk
// is kept to the lines its 32-bit arithmetic holds.
//
// Layer: tests (drawing primitives).
#include "draw/line_walk.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// An odd window, so that rows do not line up with anything, with guard rows
// above and below it.
constexpr std::int64_t kStride = 71;
constexpr std::int64_t kRows = 53;
constexpr std::int64_t kGuard = 2 * kStride;

struct Ends {
  int x1, y1, x2, y2;
};

std::string Name(const Ends& e) {
  return std::to_string(e.x1) + "," + std::to_string(e.y1) + " to " + std::to_string(e.x2) + "," +
         std::to_string(e.y2);
}

// Lengths around the lanes' eight and sixteen points and the portable walk's cut into
// four, in each octant and along the axes and diagonals, inside the window;
// then lines that cross it from outside (their plans start part way along,
// with large decision values), and lines that only touch a corner.
std::vector<Ends> Lines() {
  std::vector<Ends> out;
  const int lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 48, 49, 52};
  for (int n : lengths) {
    const int m = n - 1;
    const int minors[] = {0, m / 3, m / 2, m - 1 < 0 ? 0 : m - 1, m};
    for (int minor : minors) {
      out.push_back({0, 0, m, minor});
      out.push_back({52, 52, 52 - m, 52 - minor});
      out.push_back({0, 52, minor, 52 - m});
      out.push_back({70, 0, 70 - minor, m});
    }
  }
  const Ends across[] = {{-100000, 10, 100000, 40},    {60, -100000, 3, 100000}, {-5000, -3000, 5000, 3000},
                         {200, 200, -30, -30},         {-1, -1, 71, 53},         {70, 52, -1000, 51},
                         {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, 20, INT_MAX, 21},
                         {35, INT_MAX, 36, INT_MIN},   {-10, 60, 80, -5}};
  out.insert(out.end(), std::begin(across), std::end(across));
  std::mt19937 random(20261226u);
  std::uniform_int_distribution<int> x(-60, 130);
  std::uniform_int_distribution<int> y(-50, 100);
  for (int i = 0; i < 300; ++i) out.push_back({x(random), y(random), x(random), y(random)});
  return out;
}

template <class Pixel>
using Form = std::function<void(const LineStores<Pixel>&, const LinePlan&)>;

// Draws every line with the form on a fresh window and compares each pixel,
// guards included, with the traced points.
template <class Pixel>
void CheckForm(const Form<Pixel>& form, const char* name, bool (*takes)(const LineStores<Pixel>&, const LinePlan&)) {
  const Pixel background = static_cast<Pixel>(0x5A5A5A5Au);
  const Pixel colour = static_cast<Pixel>(0xC0FFEE42u);
  const TraceWindow window{0, 0, kStride, kRows};
  int taken = 0;
  for (const Ends& e : Lines()) {
    std::vector<Pixel> memory(static_cast<std::size_t>(kGuard + kStride * kRows + kGuard), background);
    std::vector<Pixel> expected = memory;
    Pixel* origin = memory.data() + kGuard;
    TraceLine(e.x1, e.y1, e.x2, e.y2, window, [&](std::int64_t px, std::int64_t py) {
      expected[static_cast<std::size_t>(kGuard + py * kStride + px)] = colour;
    });
    const LineStores<Pixel> to{origin, kStride, kRows, colour};
    const LinePlan plan = PlanLine(e.x1, e.y1, e.x2, e.y2, window);
    if (!takes(to, plan)) continue;
    ++taken;
    form(to, plan);
    for (std::size_t i = 0; i < memory.size(); ++i) {
      const auto at = static_cast<std::int64_t>(i) - kGuard;
      ASSERT_EQ(memory[i], expected[i]) << name << ", " << 8 * sizeof(Pixel) << " bits, line " << Name(e)
                                        << ": pixel " << at % kStride << "," << at / kStride
                                        << (memory[i] == colour ? " set but not traced" : " traced but not set");
    }
  }
  EXPECT_GT(taken, 300) << name;
}

template <class Pixel>
bool Any(const LineStores<Pixel>&, const LinePlan&) {
  return true;
}

template <class Pixel>
void CheckForms() {
  CheckForm<Pixel>([](const auto& to, const auto& plan) { StoreLine(to, plan); }, "chosen form", Any<Pixel>);
  CheckForm<Pixel>([](const auto& to, const auto& plan) { StoreLinePortable(to, plan); }, "portable walk",
                   Any<Pixel>);
#if DRELK_X86_KERNELS
  // The lane walks run where the processor has them; elsewhere the chosen
  // form above is the portable walk.
  auto fits = [](const LineStores<Pixel>& to, const LinePlan& plan) { return LaneWalkFits(to, plan); };
  if (HasLaneWalk16())
    CheckForm<Pixel>([](const auto& to, const auto& plan) { StoreLineLanes16(to, plan); }, "sixteen-lane walk", fits);
  if (HasLaneWalk8())
    CheckForm<Pixel>([](const auto& to, const auto& plan) { StoreLineLanes8(to, plan); }, "eight-lane walk", fits);
#endif
}

TEST(LineWalk, EveryFormStoresExactlyTheTracedPoints16) { CheckForms<std::uint16_t>(); }
TEST(LineWalk, EveryFormStoresExactlyTheTracedPoints32) { CheckForms<std::uint32_t>(); }

#if DRELK_X86_KERNELS
// The lane walk holds offsets and decision values in 32 bits: a line whose
// major extent reaches 2^29, or a window whose offsets could pass 2^31, takes
// the portable walk.
TEST(LineWalk, TheLaneWalkTakesOnlyWhatItsArithmeticHolds) {
  struct Case {
    const char* name;
    Ends ends;
    std::int64_t stride, rows;
    bool fits;
  };
  const Case cases[] = {
      {"canvas line", {0, 0, 799, 599}, 800, 600, true},
      {"major just below 2^29", {-(1 << 28) + 1, 5, (1 << 28) - 1, 7}, 800, 600, true},
      {"major 2^29", {-(1 << 28), 5, 1 << 28, 7}, 800, 600, false},
      {"end to end", {INT_MIN, 5, INT_MAX, 7}, 800, 600, false},
      {"window of 2^31 pixels", {0, 0, 10, 10}, 65536, 32768, false},
      {"window just inside", {0, 0, 10, 10}, 65535, 32735, true},
      {"window just outside", {0, 0, 10, 10}, 65535, 32736, false},
  };
  for (const Case& c : cases) {
    const LinePlan plan =
        PlanLine(c.ends.x1, c.ends.y1, c.ends.x2, c.ends.y2, TraceWindow{0, 0, c.stride, c.rows});
    ASSERT_GE(plan.steps, 0) << c.name;
    EXPECT_EQ(LaneWalkFits(LineStores<std::uint32_t>{nullptr, c.stride, c.rows, 0}, plan), c.fits) << c.name;
    EXPECT_EQ(LaneWalkFits(LineStores<std::uint16_t>{nullptr, c.stride, c.rows, 0}, plan), c.fits) << c.name;
  }
}
#endif

}  // namespace
