// The main loop's waits on the headless backend, whose clock moves only in
// a wait (to the first event held back, or the wait's end): while the
// window is away the loop sleeps until the next message, and under a frame
// limit it sleeps between frames, taking each message as it comes, and
// starts each frame on its schedule. Replays of such runs stay in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/replay_run.h"
#include "draw/rect.h"
#include "platform/test_replay.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace dt = drelk::testing;
using shell_test::JournalLinesStartingWith;
using shell_test::ShellTest;
using shell_test::Watchdog;

// What the frame routine saw: the clock at each frame's start, and the
// mouse's x then.
struct Seen {
  std::vector<DWORD> starts;
  std::vector<std::int32_t> mouseX;
  int quitAfter = 0;
  void (*action)(int frame) = nullptr;  // frame numbered from 0
};

Seen g_seen;

void PacedFrame() {
  const DWORD now = timeGetTime();
  const int frame = static_cast<int>(g_seen.starts.size());
  g_seen.starts.push_back(now);
  g_seen.mouseX.push_back(MouseX);
  if (g_seen.action) g_seen.action(frame);
  // Something of the clock in the picture, so a replay's frames show it.
  FillBox(static_cast<std::int32_t>(now % 700), 10, 20, 20, ColorWhite);
  PresentCanvas();
  if (static_cast<int>(g_seen.starts.size()) >= g_seen.quitAfter) QuitRequested = 1;
}

class FramePaceTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_seen = Seen{};
    SetFrameRoutine(PacedFrame);
    dt::EnableJournal(true);
  }
  void TearDown() override {
    SetFrameLimit(0);
    ShellTest::TearDown();
  }

  static int Run(int frames, void (*action)(int frame) = nullptr) {
    g_seen.quitAfter = frames;
    g_seen.action = action;
    const Watchdog watchdog("WinMain");
    return WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  }

  static std::vector<std::string> Waits() { return JournalLinesStartingWith({"MsgWaitForMultipleObjects"}); }
};

// ---- While the window is away ----------------------------------------------

TEST_F(FramePaceTest, TheInactiveLoopSleepsUntilTheNextMessage) {
  // Minimised on the first frame for 40 s: the restore is held back until
  // then. Only the 1000 ms timer wakes the loop meanwhile (40 times), where
  // a polling loop never let the clock move at all.
  EXPECT_EQ(Run(2,
                [](int frame) {
                  if (frame != 0) return;
                  dt::PostMinimise();
                  dt::HoldEventsUntil(40000);
                  dt::PostRestore();
                  dt::HoldEventsUntil(0);
                }),
            0);
  ASSERT_EQ(g_seen.starts.size(), 2u);
  EXPECT_EQ(g_seen.starts[1], 40000u);
  const auto waits = Waits();
  EXPECT_EQ(waits.size(), 40u);
  EXPECT_TRUE(std::all_of(waits.begin(), waits.end(),
                          [](const std::string& w) { return w == "MsgWaitForMultipleObjects INFINITE"; }));
  EXPECT_FALSE(RunFailed);
}

TEST_F(FramePaceTest, TheInactiveLoopIsRecordedAsAFewReadingsAndReplaysInStep) {
  // A recording of a minute away takes a reading at each wake, not at each
  // turn of a spinning loop (a recording made so logged 3.47 million clock
  // readings in 40 s); its replay draws the same frames.
  drelk_test::ScratchDir dir;
  dir.Enter();
  const std::string path = dir.path() + "/away.drr";
  g_seen.quitAfter = 3;
  g_seen.action = [](int frame) {
    if (frame != 0) return;
    dt::PostMinimise();
    dt::HoldEventsUntil(60000);
    dt::PostRestore();
    dt::HoldEventsUntil(0);
  };
  dt::SessionReport recorded;
  {
    const Watchdog watchdog("the recorded run");
    recorded = dt::RecordRun(path);
  }
  ASSERT_TRUE(recorded.ok) << recorded.error;
  EXPECT_LT(recorded.fileBytes, 4096u);
  const std::vector<DWORD> recordedStarts = g_seen.starts;

  dt::UseHeadlessBackend();
  g_seen = Seen{};
  g_seen.quitAfter = 3;
  SetFrameRoutine(PacedFrame);
  dt::SessionReport replayed;
  {
    const Watchdog watchdog("the replayed run");
    replayed = dt::ReplayFile(path);
  }
  EXPECT_TRUE(replayed.ok) << replayed.error;
  EXPECT_EQ(replayed.frameChecksums, recorded.frameChecksums);
  EXPECT_EQ(g_seen.starts, recordedStarts);
}

// ---- Under a frame limit ----------------------------------------------------

struct LimitCase {
  const char* name;
  int limit;
  int frames;
  std::vector<DWORD> steps;  // from each frame's start to the next one's
};

class FrameLimit : public FramePaceTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FrameLimit, FramesStartOnTheirScheduleWithOneWaitBetween) {
  const LimitCase& c = GetParam();
  SetFrameLimit(c.limit);
  EXPECT_EQ(Run(c.frames), 0);
  ASSERT_EQ(g_seen.starts.size(), static_cast<std::size_t>(c.frames));
  std::vector<DWORD> steps;
  for (std::size_t i = 1; i < g_seen.starts.size(); ++i) steps.push_back(g_seen.starts[i] - g_seen.starts[i - 1]);
  EXPECT_EQ(steps, c.steps);
  // Frame k of each second starts at floor(k * 1000 / limit) from the first.
  if (c.limit > 0) {
    const unsigned limit = static_cast<unsigned>(std::min(c.limit, 1000));
    for (std::size_t k = 0; k < g_seen.starts.size(); ++k)
      EXPECT_EQ(g_seen.starts[k] - g_seen.starts[0], k * 1000 / limit) << "frame " << k;
  }
  // Nothing else happens between frames: one wait, for the whole gap.
  std::vector<std::string> expectedWaits;
  if (c.limit > 0) {
    for (DWORD step : c.steps) expectedWaits.push_back("MsgWaitForMultipleObjects " + std::to_string(step));
  }
  EXPECT_EQ(Waits(), expectedWaits);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FrameLimit,
    ::testing::Values(
        // No limit: a frame on every pass, and the clock never moves.
        LimitCase{"None", 0, 4, {0, 0, 0}},
        LimitCase{"Sixty", 60, 8, {16, 17, 17, 16, 17, 17, 16}},
        LimitCase{"Thirty", 30, 5, {33, 33, 34, 33}},
        // Over the limit's own second: the schedule neither drifts nor gathers.
        LimitCase{"SevenOverASecond", 7, 9, {142, 143, 143, 143, 143, 143, 143, 142}},
        // Asked for more than the clock can tell apart: 1000, a frame a millisecond.
        LimitCase{"AboveTheClock", 5000, 4, {1, 1, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FramePaceTest, AMessageDuringTheWaitIsTakenWhenItComes) {
  // A mouse move held back until 5 ms into the first gap: the wait ends
  // there, the move is taken, and the loop waits out the rest (11 ms).
  SetFrameLimit(60);
  EXPECT_EQ(Run(3,
                [](int frame) {
                  if (frame != 0) return;
                  dt::HoldEventsUntil(timeGetTime() + 5);
                  dt::PostMouseMove(123, 45);
                  dt::HoldEventsUntil(0);
                }),
            0);
  ASSERT_EQ(g_seen.starts.size(), 3u);
  EXPECT_EQ(g_seen.starts[1] - g_seen.starts[0], 16u);
  EXPECT_EQ(g_seen.mouseX[1], 123);
  EXPECT_EQ(Waits(), (std::vector<std::string>{"MsgWaitForMultipleObjects 16", "MsgWaitForMultipleObjects 11",
                                               "MsgWaitForMultipleObjects 17"}));
}

TEST_F(FramePaceTest, ALateFrameStartsTheScheduleAgainInsteadOfHurrying) {
  // Frame 2 takes 50 ms (three periods): frame 3 starts at once, late, and
  // the frames after it keep 1000 / 60 from it, with no burst to catch up.
  SetFrameLimit(60);
  EXPECT_EQ(Run(6,
                [](int frame) {
                  if (frame == 2) dt::AdvanceClock(50);
                }),
            0);
  ASSERT_EQ(g_seen.starts.size(), 6u);
  const DWORD late = g_seen.starts[2] + 50;
  EXPECT_EQ(g_seen.starts[3], late);
  EXPECT_EQ(g_seen.starts[4] - late, 16u);
  EXPECT_EQ(g_seen.starts[5] - late, 33u);
}

TEST_F(FramePaceTest, ALimitedRunReplaysInStep) {
  // The loop's due times come from the game's clock, so a replay, whose
  // waits return at once, turns the same passes and draws the same frames.
  drelk_test::ScratchDir dir;
  dir.Enter();
  const std::string path = dir.path() + "/limited.drr";
  SetFrameLimit(50);
  // The same game both times; replaying, its posts and clock moves have no
  // effect, the recording being its input.
  const auto game = [](int frame) {
    if (frame == 1) {
      dt::HoldEventsUntil(timeGetTime() + 7);
      dt::PostMouseMove(300, 200);
      dt::PostKeyEvent(VK_SPACE, true);
      dt::HoldEventsUntil(0);
    }
    if (frame == 5) dt::AdvanceClock(70);
  };
  g_seen.quitAfter = 12;
  g_seen.action = game;
  dt::SessionReport recorded;
  {
    const Watchdog watchdog("the recorded run");
    recorded = dt::RecordRun(path);
  }
  ASSERT_TRUE(recorded.ok) << recorded.error;
  const Seen first = g_seen;

  dt::UseHeadlessBackend();
  g_seen = Seen{};
  g_seen.quitAfter = 12;
  g_seen.action = game;
  SetFrameRoutine(PacedFrame);
  dt::SessionReport replayed;
  {
    const Watchdog watchdog("the replayed run");
    replayed = dt::ReplayFile(path);
  }
  EXPECT_TRUE(replayed.ok) << replayed.error;
  EXPECT_EQ(replayed.frameChecksums, recorded.frameChecksums);
  EXPECT_EQ(g_seen.starts, first.starts);
  EXPECT_EQ(g_seen.mouseX, first.mouseX);
  EXPECT_EQ(dt::FramesPresented(), 12);
}

}  // namespace
