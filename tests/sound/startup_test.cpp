// Sound in the program's start-up and shutdown: started before the display,
// its failure fatal with "InitDirectSound" (and the display then never
// started), released after the display on every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/bank.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace dt = drelk::testing;
using shell_test::JournalLinesStartingWith;

// The opening of the fatal box's text; the label of the failing step follows it.
const std::string kFatalPrefix =
    "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 \xEF\xF0\xE5\xF0\xE2\xE0\xED\xE0\n"
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2 ";

// Noted while the frame runs, because DirectSound is already null again when WinMain returns. It
// is a global since the frame routine is a plain function.
bool g_soundInFrame = false;

// Stands in for the game's frame: records whether sound exists by then and asks the main loop to
// end.
void QuitAfterOneFrame() {
  g_soundInFrame = DirectSound != nullptr;
  QuitRequested = 1;
}

class SoundStartup : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The flag outlives a test, so it is cleared here, or one test's frame could vouch for
    // another's.
    g_soundInFrame = false;
    SetFrameRoutine(QuitAfterOneFrame);
    dt::EnableJournal(true);
  }
  static int Run() {
    // A named object, so it lasts until WinMain has returned.
    const shell_test::Watchdog watchdog("WinMain");
    return WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  }
};

TEST_F(SoundStartup, RunsBeforeTheDisplayAndIsReleasedAfterIt) {
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(g_soundInFrame);
  EXPECT_EQ(DirectSound, nullptr);
  EXPECT_FALSE(dt::AudioDeviceOpen());
  // The list keeps the order of events: the sound is created first and released last, around the
  // display.
  EXPECT_EQ(JournalLinesStartingWith({"DirectSoundCreate", "Release DirectDraw", "Release DirectSound"}),
            (std::vector<std::string>{"DirectSoundCreate 44100 Hz", "Release DirectDraw", "Release DirectSound"}));
}

// The sound is already running when the display fails, and it is released before the message box
// appears.
TEST_F(SoundStartup, DisplayFailureStillReleasesTheSoundStartedBeforeIt) {
  dt::FailNextCall("DirectDrawCreateEx");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(DirectSound, nullptr);
  EXPECT_FALSE(dt::AudioDeviceOpen());
  EXPECT_EQ(JournalLinesStartingWith({"DirectSoundCreate", "Release DirectSound", "MessageBoxA"}),
            (std::vector<std::string>{"DirectSoundCreate 44100 Hz", "Release DirectSound", "MessageBoxA"}));
}

struct FailureCase {
  const char* name;
  const char* call;
};

class SoundStartupFails : public SoundStartup, public ::testing::WithParamInterface<FailureCase> {};

// Stops at the sound: no frame presented, no display mode set and no DirectDraw object to release,
// yet WinMain still returns 0.
TEST_P(SoundStartupFails, IsFatalWithOneBoxAndTheDisplayNeverStarts) {
  dt::FailNextCall(GetParam().call);
  EXPECT_EQ(Run(), 0);
  const auto boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kFatalPrefix + "InitDirectSound");
  EXPECT_TRUE(FatalErrorShown);
  EXPECT_EQ(dt::FramesPresented(), 0);
  EXPECT_EQ(dt::DisplayDepth(), 0);
  EXPECT_TRUE(JournalLinesStartingWith({"Release DirectDraw"}).empty());
  EXPECT_EQ(DirectSound, nullptr);
  EXPECT_FALSE(dt::AudioDeviceOpen());
  EXPECT_FALSE(IsWindow(MainWindow));
}

// In the second case the device already exists when the call fails, so it has to be released as
// well.
INSTANTIATE_TEST_SUITE_P(Steps, SoundStartupFails,
                         ::testing::Values(FailureCase{"DeviceCreation", "DirectSoundCreate"},
                                           FailureCase{"CooperativeLevel", "SetCooperativeLevel(DirectSound)"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
