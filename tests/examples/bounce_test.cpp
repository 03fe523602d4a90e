// The bat-and-ball example, run headless: its first frame drawn from its
// files (keyed, opaque and scaled copies), the ball moving by the clock, the
// bat following the mouse, the keys and a joystick, bricks scoring with
// their sounds, and lost balls. The missing files: missing_file_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "examples/bounce/bounce.h"
#include "tests/examples/bitmap_reader.h"
#include "tests/examples/example_run.h"

namespace {

using example_test::CountColour;
using example_test::PixelAt;
namespace dt = drelk::testing;

constexpr std::uint32_t kKey = 0xFF00FF;
constexpr int kBatStartX = bounce::kCourtX + (bounce::kCourtW - bounce::kBatW) / 2;

class BounceTest : public example_test::ExampleRun {
 protected:
  void SetUp() override {
    ExampleRun::SetUp();
    bounce::Reset();
  }
  void TearDown() override {
    bounce::Reset();
    ExampleRun::TearDown();
  }
  int RunGame() { return Run(bounce::Frame); }
};

int BrickLeft(int column) { return bounce::kBricksX + column * (bounce::kBrickW + bounce::kBrickGap); }
int BrickTop(int row) { return bounce::kBricksY + row * (bounce::kBrickH + 6); }

TEST_F(BounceTest, FirstFrameShowsTheWallTheBatAndTheBallFromTheirFiles) {
  const example_test::FilePicture bat = example_test::ReadPicture24("bounce/bat.bmp");
  const example_test::FilePicture ball = example_test::ReadPicture24("bounce/ball.bmp");
  const example_test::FilePicture bricks = example_test::ReadPicture24("bounce/bricks.bmp");
  ASSERT_EQ(bat.width, 96);
  ASSERT_EQ(ball.width, 16);
  ASSERT_EQ(bricks.height, 80);
  At(1, [&] {
    const dt::FrameRecord frame = dt::LastFrame();
    ASSERT_EQ(frame.bitsPerPixel, 32);
    // The bat, an opaque copy: every pixel as in its file.
    int batWrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 96; ++x) batWrong += PixelAt(frame, kBatStartX + x, bounce::kBatY + y) != bat.At(x, y);
    EXPECT_EQ(batWrong, 0);
    // The ball, keyed, rides on the bat's middle: its own pixels, and none of
    // its key colour.
    const int ballX = kBatStartX + 40, ballY = bounce::kBatY - 16;
    int ballWrong = 0, keyed = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        if (ball.At(x, y) == kKey) {
          ++keyed;
          continue;
        }
        ballWrong += PixelAt(frame, ballX + x, ballY + y) != ball.At(x, y);
      }
    EXPECT_EQ(ballWrong, 0);
    EXPECT_GT(keyed, 20);
    // Every brick of the wall, each row in its colour, its corners keyed.
    for (int row = 0; row < bounce::kRows; ++row)
      for (int column = 0; column < bounce::kColumns; ++column) {
        EXPECT_EQ(PixelAt(frame, BrickLeft(column) + 10, BrickTop(row) + 10), bricks.At(10, (row % 4) * 20 + 10))
            << "brick " << row << ", " << column;
        EXPECT_NE(PixelAt(frame, BrickLeft(column), BrickTop(row)), bricks.At(10, (row % 4) * 20 + 10));
      }
    EXPECT_EQ(CountColour(frame, 0, 0, 800, 600, kKey), 0) << "a key colour showed";
    // The sky, scaled over the whole court: darker at the top than at the
    // bottom, and nowhere the frame's background.
    EXPECT_LT(PixelAt(frame, 25, 52) & 0xFF, PixelAt(frame, 25, 587) & 0xFF);
    EXPECT_EQ(CountColour(frame, bounce::kCourtX, bounce::kCourtY, bounce::kCourtX + bounce::kCourtW,
                          bounce::kCourtY + bounce::kCourtH, 0x0F0F0F),
              0);
    // The status line in yellow; three lives as small bats, a fourth place empty.
    EXPECT_GT(CountColour(frame, 0, 0, 400, 26, 0xFFFF28), 20);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(PixelAt(frame, 752 - 30 * i + 12, 17) != 0x0F0F0F, i < 3) << "life " << i;
  });
  EXPECT_EQ(RunGame(), 0);
  EXPECT_FALSE(RunFailed);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
}

// Serves with Space, then lets `steps` clock steps of `stepMs` pass, one
// per frame; the ball's travel from where it was served.
struct Travel {
  double stillX = 0, stillY = 0;  // after frames with the clock standing
  double dx = 0, dy = 0;
  bool drawnThere = false;
};

class BounceClockTest : public BounceTest {
 protected:
  Travel Serve(int stepMs, int steps) {
    Travel t;
    double x0 = 0, y0 = 0;
    At(1, [] { dt::PostKeyEvent(VK_SPACE, true); });
    At(2, [&] {
      EXPECT_FALSE(bounce::State.serving);
      x0 = bounce::State.ballX;
      y0 = bounce::State.ballY;
      dt::PostKeyEvent(VK_SPACE, false);
    });
    At(6, [&] {
      t.stillX = bounce::State.ballX - x0;
      t.stillY = bounce::State.ballY - y0;
    });
    for (int i = 0; i < steps; ++i) At(6 + i, [stepMs] { dt::AdvanceClock(static_cast<DWORD>(stepMs)); });
    At(40, [&] {
      t.dx = bounce::State.ballX - x0;
      t.dy = bounce::State.ballY - y0;
      const example_test::FilePicture ball = example_test::ReadPicture24("bounce/ball.bmp");
      const int x = static_cast<int>(std::lround(bounce::State.ballX)),
                y = static_cast<int>(std::lround(bounce::State.ballY));
      t.drawnThere = PixelAt(dt::LastFrame(), x + 8, y + 8) == ball.At(8, 8);
    });
    EXPECT_EQ(RunGame(), 0);
    return t;
  }
};

TEST_F(BounceClockTest, TheBallCoversTheSameGroundInFewOrManyFrames) {
  const Travel many = Serve(10, 20);  // 200 ms in 20 frames
  Restart();
  bounce::Reset();
  const Travel few = Serve(100, 2);  // 200 ms in 2 frames
  for (const Travel& t : {many, few}) {
    EXPECT_EQ(t.stillX, 0.0);
    EXPECT_EQ(t.stillY, 0.0);
    // Straight up-court at the serving speed for 0.2 s, in free flight.
    EXPECT_NEAR(std::hypot(t.dx, t.dy), bounce::kStartSpeed * 0.2, 1e-6);
    EXPECT_LT(t.dy, -40.0);
    EXPECT_TRUE(t.drawnThere);
  }
  EXPECT_NEAR(many.dx, few.dx, 1e-6);
  EXPECT_NEAR(many.dy, few.dy, 1e-6);
}

TEST_F(BounceTest, TheBatFollowsTheMouseTheArrowKeysAndTheJoystick) {
  const int pad = dt::AttachVirtualJoystick();
  const example_test::FilePicture bat = example_test::ReadPicture24("bounce/bat.bmp");
  At(1, [] {
    EXPECT_EQ(bounce::State.batX, kBatStartX);
    dt::PostMouseMove(300, 400);
  });
  At(3, [&] {
    EXPECT_EQ(bounce::State.batX, 300 - 48);
    EXPECT_EQ(PixelAt(dt::LastFrame(), 252 + 10, bounce::kBatY + 8), bat.At(10, 8));
    dt::SetKey(VK_RIGHT, true);
  });
  // Held for 250 ms of the clock, in five frames: 160 pixels at 640 a second.
  for (int pass = 3; pass < 8; ++pass) At(pass, [] { dt::AdvanceClock(50); });
  At(8, [&] {
    EXPECT_NEAR(bounce::State.batX, 252 + 160, 1e-9);
    dt::SetKey(VK_RIGHT, false);
    dt::MoveVirtualJoystickAxis(pad, 0, -16000);
  });
  At(10, [pad] {
    EXPECT_LT(JoystickX, 400);
    EXPECT_EQ(bounce::State.batX, JoystickX - 48);
    dt::MoveVirtualJoystickAxis(pad, 0, 32767);
  });
  // Far right: the bat stops at the court's edge.
  At(12, [] { EXPECT_EQ(bounce::State.batX, bounce::kCourtX + bounce::kCourtW - bounce::kBatW); });
  EXPECT_EQ(RunGame(), 0);
  EXPECT_EQ(JoystickPresent, 1);
}

TEST_F(BounceTest, ABrickScoresGoesAndRingsFromItsSideAtItsRowsPitch) {
  // Left and right loudness of the brick's sound, the hum stopped.
  double left[2] = {}, right[2] = {};
  DWORD frequencies[2] = {};
  const auto listen = [&](int i) {
    StopSound(bounce::State.humSound);
    const std::vector<std::int16_t> mixed = dt::PullAudio(1000);
    for (std::size_t k = 0; k + 1 < mixed.size(); k += 2) {
      left[i] += std::abs(mixed[k]);
      right[i] += std::abs(mixed[k + 1]);
    }
  };
  // From below into the bottom row's first brick, then from above into the
  // top row's last one.
  At(1, [] {
    bounce::Game& g = bounce::State;
    g.serving = false;
    g.ballX = BrickLeft(0) + 16;
    g.ballY = BrickTop(4) + bounce::kBrickH + 6;
    g.speedX = 0;
    g.speedY = -bounce::kStartSpeed;
    dt::AdvanceClock(50);
  });
  At(2, [&] {
    const bounce::Game& g = bounce::State;
    EXPECT_FALSE(g.wall[4][0]);
    EXPECT_TRUE(g.wall[4][1]);
    EXPECT_EQ(g.bricksLeft, bounce::kRows * bounce::kColumns - 1);
    EXPECT_EQ(g.score, 10);
    EXPECT_GT(g.speedY, 0) << "the ball turns back";
    EXPECT_TRUE(IsSoundPlaying(g.brickSound));
    listen(0);
    SoundBuffer[g.brickSound]->GetFrequency(&frequencies[0]);
    const dt::FrameRecord frame = dt::LastFrame();
    EXPECT_EQ(CountColour(frame, BrickLeft(0), BrickTop(4), BrickLeft(0) + 48, BrickTop(4) + 20, 0xDC3232), 0);
    EXPECT_GT(CountColour(frame, BrickLeft(1), BrickTop(4), BrickLeft(1) + 48, BrickTop(4) + 20, 0xDC3232), 500);
    bounce::State.ballX = BrickLeft(12) + 16;
    bounce::State.ballY = BrickTop(0) - 20;
    bounce::State.speedY = bounce::kStartSpeed;
    dt::AdvanceClock(20);  // not long enough to reach the court's top again
  });
  At(3, [&] {
    const bounce::Game& g = bounce::State;
    EXPECT_FALSE(g.wall[0][12]);
    EXPECT_EQ(g.score, 10 + 50);
    EXPECT_LT(g.speedY, 0);
    listen(1);
    SoundBuffer[g.brickSound]->GetFrequency(&frequencies[1]);
  });
  EXPECT_EQ(RunGame(), 0);
  EXPECT_GT(left[0], 2 * right[0]) << "the far left brick";
  EXPECT_GT(right[1], 2 * left[1]) << "the far right brick";
  EXPECT_GT(right[0], 0.0) << "panned, not cut off";
  EXPECT_EQ(frequencies[0], 22050u);
  EXPECT_GT(frequencies[1], frequencies[0]);
}

TEST_F(BounceTest, LostBallsCostLivesUntilTheGameIsOverAndSpacePlaysAgain) {
  const auto dropBall = [] {
    bounce::Game& g = bounce::State;
    g.serving = false;
    g.ballX = 100;
    g.ballY = 580;
    g.speedX = 0;
    g.speedY = bounce::kStartSpeed;
    dt::AdvanceClock(50);
  };
  At(1, dropBall);
  At(2, [] {
    EXPECT_EQ(bounce::State.lives, 2);
    EXPECT_TRUE(bounce::State.serving);
    EXPECT_FALSE(bounce::State.over);
    EXPECT_TRUE(IsSoundPlaying(bounce::State.lostSound));
    bounce::State.score = 120;
  });
  At(3, dropBall);
  At(5, dropBall);
  At(6, [] {
    EXPECT_EQ(bounce::State.lives, 0);
    EXPECT_TRUE(bounce::State.over);
    // No life left to show, and no ball.
    EXPECT_EQ(PixelAt(dt::LastFrame(), 752 + 12, 17), 0x0F0F0Fu);
    dt::PostKeyEvent(VK_SPACE, true);
  });
  At(8, [] {
    EXPECT_FALSE(bounce::State.over);
    EXPECT_EQ(bounce::State.lives, bounce::kLives);
    EXPECT_EQ(bounce::State.score, 0);
    EXPECT_EQ(bounce::State.bricksLeft, bounce::kRows * bounce::kColumns);
  });
  EXPECT_EQ(RunGame(), 0);
}

}  // namespace
