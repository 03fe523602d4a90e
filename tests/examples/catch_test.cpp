// Catch, the game docs/first-game.md builds (docs/snippets/first_game.cpp,
// taken in whole here less its main), run headless: the basket stays where
// it starts until the mouse moves, follows the arrow keys by the clock and
// the mouse, and stays on the screen whatever moves it; a missing file ends
// the run with the fatal report.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/examples/example_run.h"
#include "tests/support/param_names.h"
#include "tools/example_assets/assets.h"

#define CATCH_WITHOUT_MAIN
#include "docs/snippets/first_game.cpp"

namespace {

namespace dt = drelk::testing;
using example_test::PixelAt;

constexpr int kBasketY = 560;  // where Draw puts it
constexpr int kBasketW = 96;
constexpr int kRimRow = kBasketY + example_assets::kBasketRimTop;

// The game's own state back to its start, as a new process has it.
void ResetCatch() {
  g_basket = nullptr;
  g_ping = -1;
  g_loaded = false;
  g_basketX = 350;
  g_starX = 400;
  g_starY = 0;
  g_caught = 0;
  g_lastTime = 0;
  g_started = false;
  g_lastMouseX = -1;
}

class CatchTest : public example_test::ExampleRun {
 protected:
  void SetUp() override {
    ExampleRun::SetUp();
    ResetCatch();
  }
  void TearDown() override {
    ResetCatch();
    ExampleRun::TearDown();
  }
};

// The columns of the rim's row that show the rim's colour.
std::vector<int> RimColumns(const dt::FrameRecord& frame) {
  std::vector<int> columns;
  for (int x = 0; x < frame.width; ++x)
    if (PixelAt(frame, x, kRimRow) == example_assets::kBasketRim) columns.push_back(x);
  return columns;
}

// A player's part: posted after the game's first frame, then 20 ms of the
// clock a frame for 1.2 s, longer than the basket takes to cross the screen
// by the keys (400 pixels a second).
struct Move {
  const char* name;
  std::function<void()> play;
  double basketX;
};
void PrintTo(const Move& move, std::ostream* out) { *out << move.name; }

class CatchMoveTest : public CatchTest, public ::testing::WithParamInterface<Move> {};

TEST_P(CatchMoveTest, PutsTheBasketWhereTheMoveTakesItOnTheScreen) {
  At(1, [] {
    // The first frame, before any input: where the game put it.
    EXPECT_EQ(g_basketX, 350.0);
  });
  At(1, GetParam().play);
  for (int pass = 1; pass <= 60; ++pass) At(pass, [] { dt::AdvanceClock(20); });
  At(61, [this] {
    EXPECT_EQ(g_basketX, GetParam().basketX);
    const std::vector<int> rim = RimColumns(dt::LastFrame());
    ASSERT_EQ(rim.size(), static_cast<std::size_t>(kBasketW)) << "the basket is not whole on the screen";
    EXPECT_EQ(rim.front(), static_cast<int>(GetParam().basketX));
  });
  EXPECT_EQ(Run(CatchFrame), 0);
  EXPECT_FALSE(RunFailed);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CatchMoveTest,
    ::testing::Values(Move{"nothing", [] {}, 350.0},
                      Move{"left_held", [] { dt::PostKeyEvent(VK_LEFT, true); }, 0.0},
                      Move{"right_held", [] { dt::PostKeyEvent(VK_RIGHT, true); }, 800.0 - kBasketW},
                      Move{"mouse_moved", [] { dt::PostMouseMove(500, 300); }, 500.0 - 48},
                      Move{"mouse_at_the_left_edge", [] { dt::PostMouseMove(10, 300); }, 0.0},
                      Move{"mouse_at_the_right_edge", [] { dt::PostMouseMove(795, 300); }, 800.0 - kBasketW}),
    [](const ::testing::TestParamInfo<Move>& param) { return std::string(param.param.name); });

struct MissingFile {
  const char* path;
  const char* label;
};
void PrintTo(const MissingFile& file, std::ostream* out) { *out << file.path; }

class CatchMissingFileTest : public CatchTest, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(CatchMissingFileTest, EndsTheRunWithTheFatalReport) {
  ASSERT_EQ(std::remove(GetParam().path), 0);
  EXPECT_EQ(Run(CatchFrame), 0);
  const std::vector<dt::MessageBoxRecord> boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, example_test::FatalText(GetParam().label));
  EXPECT_TRUE(RunFailed);
  EXPECT_EQ(dt::FramesPresented(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, CatchMissingFileTest,
                         ::testing::Values(MissingFile{"catch/basket.bmp", "catch/basket.bmp"},
                                           MissingFile{"catch/ping.wav", "pWave-Open sounds"}),
                         [](const ::testing::TestParamInfo<MissingFile>& param) {
                           return drelk_test::TextName(param.param.path);
                         });

}  // namespace
