// Catch's own tests, as docs/first-game.md shows them: the game runs
// headless, the test moves the clock and holds keys, and reads what the game
// did. Run from a folder holding catch/basket.bmp and catch/ping.wav, made
// by the guide's ImageMagick and sox commands. The part between "// [test]"
// and "// [/test]" is quoted in the guide.

// [test]
#include <drelk/drelk.h>
#include <drelk/test_support.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The game itself, without its main: the test runner has its own.
#define CATCH_WITHOUT_MAIN
#include "first_game.cpp"

namespace dt = drelk::testing;

namespace {

// The test's frame: the game's, then the clock 20 ms on (the headless clock
// moves only when told) and 20 ms of sound mixed, its loudest sample kept.
int g_frames = 0;
int g_lastFrame = 0;  // Esc is pressed after it: the run ends with the next
int g_loudest = 0;
void TestFrame() {
  CatchFrame();
  dt::AdvanceClock(20);
  for (const std::int16_t sample : dt::PullAudio(882)) g_loudest = std::max<int>(g_loudest, std::abs(sample));
  if (++g_frames == g_lastFrame) dt::PostKeyEvent(VK_ESCAPE, true);
}

// Everything back to the start before each run, as a new process has it:
// the game's state, the test's, and the frame-rate counter and random
// numbers the game draws from (the count is on the screen).
void StartAfresh(int frames) {
  dt::UseHeadlessBackend();
  QuitRequested = 0;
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
  g_frames = 0;
  g_lastFrame = frames;
  g_loudest = 0;
  RandomState = 1;
  FpsFrameCount = 0;
  FpsPrevTime = 0;
  FpsCurTime = 0;
  FpsValue = 0;
}

int RunCatch() { return WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT); }

TEST(Catch, TheFirstStarFallsIntoTheBasketAndPings) {
  // 200 pixels a second from the top: the star passes the basket's row
  // (560) after 2.8 s, 141 frames of 20 ms.
  StartAfresh(150);
  SetFrameRoutine(TestFrame);
  ASSERT_EQ(RunCatch(), 0);
  ASSERT_FALSE(RunFailed);
  EXPECT_EQ(g_caught, 1);
  EXPECT_LT(g_starY, 100);   // a new star falls from the top
  EXPECT_GT(g_loudest, 1000);  // the ping was heard
}

TEST(Catch, AStarMissesABasketMovedAway) {
  StartAfresh(170);
  SetFrameRoutine([] {
    if (g_frames == 1) dt::PostKeyEvent(VK_LEFT, true);  // held from the next frame on
    TestFrame();
  });
  ASSERT_EQ(RunCatch(), 0);
  EXPECT_EQ(g_basketX, 0);  // as far left as the screen lets it go
  EXPECT_EQ(g_caught, 0);
  EXPECT_EQ(g_loudest, 0);  // silence: nothing was caught
}

TEST(Catch, AReplayOfARecordedRunDrawsItsFramesAgain) {
  StartAfresh(60);
  SetFrameRoutine([] {
    if (g_frames == 1) dt::PostKeyEvent(VK_RIGHT, true);
    TestFrame();
  });
  const dt::SessionReport recorded = dt::RecordRun("catch.drr");
  ASSERT_TRUE(recorded.ok) << recorded.error;
  // The replay brings the keys and the clock back: the game alone runs.
  StartAfresh(0);
  SetFrameRoutine(CatchFrame);
  const dt::SessionReport replayed = dt::ReplayFile("catch.drr");
  EXPECT_TRUE(replayed.ok) << replayed.error;  // in step, and ended where it ended
  EXPECT_EQ(replayed.frames, recorded.frames);
  EXPECT_EQ(replayed.frameChecksums, recorded.frameChecksums);
}

}  // namespace
// [/test]
