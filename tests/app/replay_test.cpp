// Recorded runs of the demonstration and their replays, on the headless
// backend: the replay draws the recorded frames byte for byte and ends where
// the recording did, though the live input it meets differs; a run that
// leaves its recording (reads the clock once more, draws another frame,
// ends early) is stopped and said to be out of step.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/replay_run.h"
#include "display/text.h"
#include "tests/support/param_names.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_fixture.h"

namespace {

using shell_test::ShellTest;
using shell_test::Watchdog;
namespace dt = drelk::testing;

int g_frame = 0;
int g_pad = -1;

// The recorded session: the demonstration with a person at the keys, the
// mouse and a pad, and a clock that moves by uneven steps.
void ScriptedDemoFrame() {
  const int n = g_frame++;
  dt::AdvanceClock(static_cast<DWORD>(20 + n % 13));
  switch (n) {
    case 3:
      dt::PostKeyEvent(VK_F3, true);  // text.txt is shown
      break;
    case 5:
      dt::PostKeyEvent(VK_F3, false);
      break;
    case 8:
      dt::PostMouseMove(120, 80);
      dt::PostMouseButton(0, true);
      break;
    case 9:
      dt::PostMouseButton(0, false);
      dt::PostCharEvent('a');
      break;
    case 12:
      dt::MoveVirtualJoystickAxis(g_pad, 0, 20000);
      dt::PressVirtualJoystickButton(g_pad, 1, true);
      break;
    case 15:
      dt::PostMinimise();  // the loop passes inactive, then restores
      dt::PostRestore();
      break;
    case 20:
      dt::PostKeyEvent(VK_F2, true);  // the text goes
      break;
    case 22:
      dt::PostKeyEvent(VK_F2, false);
      dt::SetKey(VK_F3, true);  // straight into the key state, outside a pump
      break;
    case 23:
      dt::SetKey(VK_F3, false);
      break;
    case 40:
      dt::PostKeyEvent(VK_ESCAPE, true);
      break;
    default:
      break;
  }
  RenderFrame();
}

// A replay meets live input of its own; none of it may reach the game. The
// display lost and back (a window whose screen memory moved) reaches the
// display alone: the surfaces restore and the frames stay the recorded ones.
void LiveInputFrame() {
  dt::AdvanceClock(5000);
  dt::PostKeyEvent(VK_ESCAPE, true);
  dt::PostKeyEvent(VK_F2, g_frame % 2 == 0);
  dt::PostMouseMove(3, 3);
  dt::PostCharEvent('q');
  if (g_frame % 10 == 4) {
    dt::PostMinimise();
    dt::PostRestore();
  }
  ++g_frame;
  RenderFrame();
}

class ReplayDemoTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    scratch_.Enter();
    std::FILE* f = std::fopen("text.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("\xCF\xF0\xE8\xE2\xE5\xF2, replay", f);  // "Привет" in Windows-1251
    std::fclose(f);
    path_ = scratch_.path() + "/demo.drr";
  }
  void TearDown() override {
    delete[] TextBuffer;
    TextBuffer = nullptr;
    SetFrameRoutine(nullptr);
    ShellTest::TearDown();
    scratch_.Leave();
  }

  // Records the scripted session with a pad attached.
  dt::SessionReport Record(bool checksumsInFile = true) {
    g_frame = 0;
    g_pad = dt::AttachVirtualJoystick();
    SetFrameRoutine(ScriptedDemoFrame);
    dt::SessionOptions options;
    options.checksumsInFile = checksumsInFile;
    Watchdog watchdog("the recorded run");
    return dt::RecordRun(path_, options);
  }

  // A fresh start for the replay: platform, globals, no pad, no text.
  void FreshStart(FrameRoutine routine) {
    ReleaseDirectDraw();
    drelk_test::ResetSystemGlobals();
    delete[] TextBuffer;
    TextBuffer = nullptr;
    dt::UseHeadlessBackend();
    g_frame = 0;
    SetFrameRoutine(routine);
  }

  dt::SessionReport Replay() {
    Watchdog watchdog("the replayed run");
    return dt::ReplayFile(path_);
  }

  drelk_test::ScratchDir scratch_;
  std::string path_;
};

struct ReplayCase {
  const char* name;
  FrameRoutine routine;  // null: the demonstration's own frame
};

class ReplayDemoFramesTest : public ReplayDemoTest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ReplayDemoFramesTest, ReplayDrawsTheRecordedFramesAndEndsWhereTheRecordingDid) {
  const dt::SessionReport recorded = Record();
  ASSERT_TRUE(recorded.ok) << recorded.error;
  ASSERT_GT(recorded.frames, 40);
  ASSERT_EQ(recorded.frameChecksums.size(), static_cast<std::size_t>(recorded.frames));
  // The input changed what was drawn: text shown and gone, the rate moving.
  const std::set<std::uint32_t> distinct(recorded.frameChecksums.begin(), recorded.frameChecksums.end());
  EXPECT_GE(distinct.size(), 4u);

  FreshStart(GetParam().routine);
  const dt::SessionReport replayed = Replay();
  EXPECT_TRUE(replayed.ok) << replayed.error;
  EXPECT_TRUE(replayed.replayed);
  EXPECT_EQ(replayed.frames, recorded.frames);
  EXPECT_EQ(replayed.recordedFrames, recorded.frames);
  EXPECT_EQ(replayed.frameChecksums, recorded.frameChecksums);
  EXPECT_EQ(replayed.lastChecksum, recorded.lastChecksum);
  ASSERT_FALSE(replayed.lastFrame.pixels.empty());
  EXPECT_TRUE(replayed.lastFrame.pixels == recorded.lastFrame.pixels) << "the last frames differ";
  // The pad's presence came from the file: none is attached now.
  EXPECT_EQ(JoystickPresent, 1);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
}

INSTANTIATE_TEST_SUITE_P(Routines, ReplayDemoFramesTest,
                         ::testing::Values(ReplayCase{"DemonstrationFrame", nullptr},
                                           ReplayCase{"LiveInputIgnored", LiveInputFrame}),
                         [](const auto& c) { return drelk_test::TextName(c.param.name); });

TEST_F(ReplayDemoTest, EachFrameIsShownToTheTestAsItIsPresented) {
  const dt::SessionReport recorded = Record();
  ASSERT_TRUE(recorded.ok) << recorded.error;
  FreshStart(nullptr);
  std::vector<std::uint32_t> seen;
  std::vector<int> numbers;
  bool textShown = false;
  dt::SessionOptions options;
  options.eachFrame = [&](int frame, const dt::FrameRecord& pixels) {
    numbers.push_back(frame);
    seen.push_back(dt::FrameChecksum(pixels));
    // Frame 6 comes after F3: the khaki text (156, 168, 100) is on it.
    if (frame == 6)
      for (std::size_t i = 0; i + 4 <= pixels.pixels.size(); i += 4)
        textShown = textShown || (pixels.pixels[i] == 100 && pixels.pixels[i + 1] == 168 && pixels.pixels[i + 2] == 156);
  };
  Watchdog watchdog("the replayed run");
  const dt::SessionReport replayed = dt::ReplayFile(path_, options);
  EXPECT_TRUE(replayed.ok) << replayed.error;
  EXPECT_EQ(seen, recorded.frameChecksums);
  ASSERT_EQ(numbers.size(), static_cast<std::size_t>(recorded.frames));
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i));
  EXPECT_TRUE(textShown);
}

TEST_F(ReplayDemoTest, RecordingWithoutChecksumsIsSmallAndReplaysAlike) {
  const dt::SessionReport recorded = Record(false);
  ASSERT_TRUE(recorded.ok) << recorded.error;
  // A few bytes a frame: the clock's step, the frame mark, the pad's state.
  EXPECT_LT(recorded.fileBytes, 16u * static_cast<std::size_t>(recorded.frames)) << recorded.fileBytes;
  FreshStart(nullptr);
  const dt::SessionReport replayed = Replay();
  EXPECT_TRUE(replayed.ok) << replayed.error;
  EXPECT_EQ(replayed.frameChecksums, recorded.frameChecksums);
}

// Esc set straight into the key state after the game's frame: the loop
// reads it with no record between, and ends the run at once.
void EscapeAfterTheFrame() {
  RenderFrame();
  dt::AdvanceClock(20);
  if (++g_frame == 12) dt::SetKey(VK_ESCAPE, true);
}

TEST_F(ReplayDemoTest, AKeySetAfterTheFrameEndsTheReplayWhereItEndedTheRecording) {
  g_frame = 0;
  SetFrameRoutine(EscapeAfterTheFrame);
  const dt::SessionReport recorded = [this] {
    Watchdog watchdog("the recorded run");
    return dt::RecordRun(path_);
  }();
  ASSERT_TRUE(recorded.ok) << recorded.error;
  ASSERT_EQ(recorded.frames, 12);
  FreshStart(nullptr);
  const dt::SessionReport replayed = Replay();
  EXPECT_TRUE(replayed.ok) << replayed.error;
  EXPECT_EQ(replayed.frames, recorded.frames);
  EXPECT_EQ(replayed.frameChecksums, recorded.frameChecksums);
}

// Runs that leave the recording.

void ExtraClockFrame() {
  timeGetTime();
  RenderFrame();
}

void EarlyQuitFrame() {
  RenderFrame();
  if (++g_frame == 5) QuitRequested = 1;
}

void LiveCloseFrame() {
  if (g_frame++ == 3) dt::PostClose();
  RenderFrame();
}

void OtherTextFrame() {
  if (!TextBuffer && g_frame++ == 0) {
    TextBuffer = new char[8];
    std::memcpy(TextBuffer, "other", 6);
  }
  RenderFrame();
}

struct OutOfStepCase {
  const char* name;
  FrameRoutine routine;
  const char* message;
};

class ReplayOutOfStepTest : public ReplayDemoTest, public ::testing::WithParamInterface<OutOfStepCase> {};

TEST_P(ReplayOutOfStepTest, RunIsStoppedAndTheReportSaysWhere) {
  const dt::SessionReport recorded = Record();
  ASSERT_TRUE(recorded.ok) << recorded.error;
  FreshStart(GetParam().routine);
  const dt::SessionReport replayed = Replay();  // returns: the window was closed
  EXPECT_FALSE(replayed.ok);
  EXPECT_NE(replayed.error.find(GetParam().message), std::string::npos) << replayed.error;
  EXPECT_LT(replayed.frames, recorded.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReplayOutOfStepTest,
    ::testing::Values(OutOfStepCase{"ExtraClockReading", ExtraClockFrame, "out of step at frame 0"},
                      OutOfStepCase{"OtherFrameDrawn", OtherTextFrame,
                                    "out of step at frame 0: the picture differs from the recorded one"},
                      OutOfStepCase{"EndsEarly", EarlyQuitFrame, "the run ended at frame 5, before the recording's end"},
                      OutOfStepCase{"ClosedFromTheDesktop", LiveCloseFrame,
                                    "out of step at frame 4: the window was closed from the desktop"}),
    [](const auto& c) { return drelk_test::TextName(c.param.name); });

// The recording names each file the game opened: a replay over another
// text.txt, or without one, stops at the open and says what differed; one of
// the same size with other bytes shows in the picture.
struct OtherFileCase {
  const char* name;
  const char* text;  // text.txt's new bytes; null: no text.txt
  bool checksumsInFile;
  const char* message;
};

const OtherFileCase kOtherFiles[] = {
    {"Missing", nullptr, false,
     "the game read other files: here it opened text.txt (No such file or directory) where the recorded run opened "
     "text.txt (14 bytes); replay in the folder the run was recorded in"},
    {"OtherSize", "longer than it was", false,
     "the game read other files: here it opened text.txt (18 bytes) where the recorded run opened text.txt (14 bytes)"},
    {"SameSizeOtherBytes", "\xCF\xF0\xE8\xE2\xE5\xF2, REPLAY", true, "the picture differs from the recorded one"},
};

class ReplayOtherFileTest : public ReplayDemoTest, public ::testing::WithParamInterface<OtherFileCase> {};

TEST_P(ReplayOtherFileTest, ReplayStopsAtTheFirstDifferenceAndNamesIt) {
  const dt::SessionReport recorded = Record(GetParam().checksumsInFile);
  ASSERT_TRUE(recorded.ok) << recorded.error;
  std::remove("text.txt");
  if (GetParam().text) {
    std::FILE* f = std::fopen("text.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(GetParam().text, f);
    std::fclose(f);
  }
  FreshStart(nullptr);
  const dt::SessionReport replayed = Replay();
  EXPECT_FALSE(replayed.ok);
  EXPECT_NE(replayed.error.find(GetParam().message), std::string::npos) << replayed.error;
  EXPECT_NE(replayed.error.find("out of step at frame "), std::string::npos) << replayed.error;
  EXPECT_LT(replayed.frames, recorded.frames);
}

INSTANTIATE_TEST_SUITE_P(Files, ReplayOtherFileTest, ::testing::ValuesIn(kOtherFiles),
                         [](const auto& c) { return drelk_test::TextName(c.param.name); });

TEST_F(ReplayDemoTest, RefusedFileDoesNotRunTheGame) {
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a recording at all", f);
  std::fclose(f);
  FreshStart(nullptr);
  const dt::SessionReport replayed = Replay();
  EXPECT_FALSE(replayed.ok);
  EXPECT_NE(replayed.error.find("not a Drelk recording"), std::string::npos) << replayed.error;
  EXPECT_EQ(dt::FramesPresented(), 0);
  EXPECT_EQ(MainWindow, nullptr);
}

}  // namespace
