// A second game's own tests, beside Catch's (catch_test.cpp, which the
// guide quotes): a box game that keeps its state in the test, run headless;
// the test drives its input and clock and reads its frames, and a recorded
// run replays to the same frames. Built and run by the tests.

// [test]
#include <drelk/drelk.h>
#include <drelk/test_support.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace dt = drelk::testing;

namespace {

// The game under test: a red box that Right moves at 100 pixels a second.
double g_boxX = 100;
DWORD g_lastTime = 0;

void BoxFrame() {
  const DWORD now = timeGetTime();
  const double seconds = static_cast<DWORD>(now - g_lastTime) / 1000.0;
  g_lastTime = now;
  if (GetAsyncKeyState(VK_RIGHT) & 0x8000) g_boxX += 100 * seconds;
  FillBox(0, 0, ScreenWidth, ScreenHeight, ColorNearBlack);
  FillBox(static_cast<int>(g_boxX), 300, 20, 20, ColorRed);
  PresentCanvas();
}

// The test's frame: the game's, then the player's part. Events posted
// now arrive on the next frames, one a frame.
int g_frames = 0;
void PlayedFrame() {
  BoxFrame();
  ++g_frames;
  if (g_frames == 1) dt::PostKeyEvent(VK_RIGHT, true);
  if (g_frames == 50) dt::PostKeyEvent(VK_ESCAPE, true);  // ends the run
  dt::AdvanceClock(10);  // the headless clock moves only when told: 10 ms a frame
}

// Everything back to the start before each run.
void StartAfresh() {
  dt::UseHeadlessBackend();
  QuitRequested = 0;
  g_boxX = 100;
  g_lastTime = 0;
  g_frames = 0;
}

std::uint32_t PixelAt(const dt::FrameRecord& frame, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, frame.pixels.data() + static_cast<std::size_t>(y) * frame.pitch + 4 * x, 4);
  return pixel & 0xFFFFFF;
}

TEST(BoxGame, RightMovesTheBoxByTheClock) {
  StartAfresh();
  SetFrameRoutine(PlayedFrame);
  ASSERT_EQ(WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
  // Right held from frame 2 to frame 51, 10 ms each: 50 pixels.
  const dt::FrameRecord frame = dt::LastFrame();
  EXPECT_EQ(dt::FramesPresented(), 51);
  EXPECT_EQ(PixelAt(frame, 150, 300), 0xC80000u);  // ColorRed
  EXPECT_EQ(PixelAt(frame, 149, 300), 0x0F0F0Fu);  // ColorNearBlack
}

TEST(BoxGame, AReplayOfARecordedRunDrawsItsFramesAgain) {
  StartAfresh();
  SetFrameRoutine(PlayedFrame);
  const dt::SessionReport recorded = dt::RecordRun("box.drr");
  ASSERT_TRUE(recorded.ok) << recorded.error;
  // The replay brings the keys and the clock back: the game alone runs.
  StartAfresh();
  SetFrameRoutine(BoxFrame);
  const dt::SessionReport replayed = dt::ReplayFile("box.drr");
  EXPECT_TRUE(replayed.ok) << replayed.error;  // in step, and ended where it ended
  EXPECT_EQ(replayed.frames, recorded.frames);
  EXPECT_EQ(replayed.lastChecksum, recorded.lastChecksum);
  EXPECT_EQ(replayed.frameChecksums, recorded.frameChecksums);
}

}  // namespace
// [/test]
