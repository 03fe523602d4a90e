// The joystick on the headless driver's virtual controllers: start-up with
// none, one and two controllers; the deflection table at 800 x 600 with the
// range taken at 1024 x 768; the direction thresholds; the buttons; lost
// input, a device not acquired, the window in the background; each
// calibration step's failure label; unplugging and plugging back in; and
// releasing twice or reading after the release.
#include "input/joystick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace dt = drelk::testing;

class JoystickTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    MainWindow = drelk_test::MakeGameWindow();
    ASSERT_NE(MainWindow, nullptr);
    ShowWindow(MainWindow, SW_SHOW);
  }

  // The start-up of WinMain: the joystick first, at the starting size, then
  // the display size.
  int Start() {
    const int result = InitDirectInput(MainWindow);
    ScreenWidth = 800;
    ScreenHeight = 600;
    return result;
  }

  // Takes every waiting message, as the main loop does between frames.
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  static std::vector<int> Buttons() {
    return {JoyButton0, JoyButton1, JoyButton2, JoyButton3, JoyButton4, JoyButton5,
            JoyButton6, JoyButton7, JoyButton8, JoyButton9, JoyButton10};
  }
  static std::vector<int> Directions() { return {JoyLeft, JoyRight, JoyUp, JoyDown}; }
};

TEST_F(JoystickTest, NoControllerLeavesDirectInputAloneForTheRelease) {
  EXPECT_EQ(Start(), 0);
  EXPECT_NE(DirectInput, nullptr);
  EXPECT_EQ(JoystickDevice, nullptr);
  EXPECT_EQ(JoystickFound, 0);
  EXPECT_EQ(JoystickWindow, MainWindow);
  dt::EnableJournal(true);
  ReleaseDirectInput();
  ReleaseDirectInput();  // the second call finds nothing
  EXPECT_EQ(shell_test::JournalLinesStartingWith({"Release"}), std::vector<std::string>{"Release DirectInput"});
  EXPECT_EQ(DirectInput, nullptr);
}

TEST_F(JoystickTest, NoControllerSubsystemIsASilentFailure) {
  dt::RefuseJoystickStart(true);
  dt::AttachVirtualJoystick();
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(DirectInput, nullptr);
  EXPECT_EQ(JoystickDevice, nullptr);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
}

TEST_F(JoystickTest, OfTwoControllersTheFirstReportedIsUsed) {
  const int first = dt::AttachVirtualJoystick("first pad");
  const int second = dt::AttachVirtualJoystick("second pad");
  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(JoystickFound, 1);
  EXPECT_EQ(dt::VirtualJoystickOpenCount(first), 1);
  EXPECT_EQ(dt::VirtualJoystickOpenCount(second), 0);
  dt::MoveVirtualJoystickAxis(second, 0, -32768);
  dt::PressVirtualJoystickButton(second, 0, true);
  dt::MoveVirtualJoystickAxis(first, 0, 32767);
  ReadJoystick();
  EXPECT_EQ(JoystickX, 912);
  EXPECT_EQ(JoyButton0, 0);
  ReleaseDirectInput();
  EXPECT_EQ(dt::VirtualJoystickOpenCount(first), 0);
}

// The range is set while the size is still 1024 x 768 and the reading
// centres on 800 x 600: the raw values are those that the dead zone of 10%
// and saturation at 90% map to the offsets named.
struct Deflection {
  const char* name;
  int rawX, rawY;
  std::int32_t x, y;
  std::vector<int> directions;  // left, right, up, down
};

class Deflections : public JoystickTest, public ::testing::WithParamInterface<Deflection> {};

TEST_P(Deflections, PositionAndDirections) {
  const Deflection& d = GetParam();
  const int pad = dt::AttachVirtualJoystick();
  ASSERT_EQ(Start(), 1);
  dt::MoveVirtualJoystickAxis(pad, 0, d.rawX);
  dt::MoveVirtualJoystickAxis(pad, 1, d.rawY);
  ReadJoystick();
  EXPECT_EQ(JoystickX, d.x);
  EXPECT_EQ(JoystickY, d.y);
  EXPECT_EQ(Directions(), d.directions);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Deflections,
    ::testing::Values(Deflection{"Centre", 0, 0, 400, 300, {0, 0, 0, 0}},
                      Deflection{"InsideTheDeadZone", 3000, -3000, 400, 300, {0, 0, 0, 0}},
                      Deflection{"FullLeftAndUp", -32768, -32768, -112, -84, {1, 0, 1, 0}},
                      Deflection{"FullRightAndDown", 32767, 32767, 912, 684, {0, 1, 0, 1}},
                      Deflection{"PastTheSaturation", 30000, -30000, 912, -84, {0, 1, 1, 0}},
                      // -201 and -200 on X: the left threshold is 200 from the centre.
                      Deflection{"JustPastLeft", -13568, 0, 199, 300, {1, 0, 0, 0}},
                      Deflection{"OnTheLeftThreshold", -13517, 0, 200, 300, {0, 0, 0, 0}},
                      // 201 and 200 on Y: the vertical thresholds are a quarter of
                      // the width too, 100 and 500, not 150 and 450.
                      Deflection{"JustPastDown", 0, 16998, 400, 501, {0, 0, 0, 1}},
                      Deflection{"OnTheDownThreshold", 0, 16930, 400, 500, {0, 0, 0, 0}},
                      Deflection{"JustPastUp", 0, -16998, 400, 99, {0, 0, 1, 0}},
                      Deflection{"PastAQuarterOfTheHeightIsNotUp", 0, -14200, 400, 140, {0, 0, 0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(JoystickTest, ElevenButtonsEachToItsFlag) {
  const int pad = dt::AttachVirtualJoystick("pad", 2, 12);
  ASSERT_EQ(Start(), 1);
  for (int k = 0; k < 11; ++k) {
    SCOPED_TRACE(k);
    for (int b = 0; b < 12; ++b) dt::PressVirtualJoystickButton(pad, b, b == k || b == 11);
    ReadJoystick();
    std::vector<int> expected(11, 0);
    expected[k] = 1;
    EXPECT_EQ(Buttons(), expected);  // button 11 is not read
  }
}

TEST_F(JoystickTest, LostInputIsAcquiredAndReadAgainInTheSameCall) {
  const int pad = dt::AttachVirtualJoystick();
  ASSERT_EQ(Start(), 1);
  dt::MoveVirtualJoystickAxis(pad, 0, 32767);
  dt::FailNextCall("GetDeviceState");
  ReadJoystick();
  EXPECT_EQ(JoystickX, 912);
}

TEST_F(JoystickTest, LostTwiceChangesNothingUntilTheNextCall) {
  const int pad = dt::AttachVirtualJoystick();
  ASSERT_EQ(Start(), 1);
  dt::PressVirtualJoystickButton(pad, 3, true);
  ReadJoystick();
  ASSERT_EQ(JoyButton3, 1);
  dt::PressVirtualJoystickButton(pad, 3, false);
  dt::MoveVirtualJoystickAxis(pad, 0, 32767);
  dt::FailNextCall("GetDeviceState", 2);
  ReadJoystick();
  EXPECT_EQ(JoystickX, 400);
  EXPECT_EQ(JoyButton3, 1);  // a passing failure keeps every value
  ReadJoystick();
  EXPECT_EQ(JoystickX, 912);
  EXPECT_EQ(JoyButton3, 0);
}

TEST_F(JoystickTest, ADeviceNotAcquiredIsAcquiredByTheRead) {
  const int pad = dt::AttachVirtualJoystick();
  ASSERT_EQ(Start(), 1);
  AcquireJoystick(0);
  dt::MoveVirtualJoystickAxis(pad, 1, 32767);
  ReadJoystick();
  EXPECT_EQ(JoystickY, 684);
}

TEST_F(JoystickTest, AJoystickThatComesBackFromTheBackgroundWorksAgain) {
  const int pad = dt::AttachVirtualJoystick();
  ASSERT_EQ(Start(), 1);
  dt::PressVirtualJoystickButton(pad, 1, true);
  ReadJoystick();
  ASSERT_EQ(JoyButton1, 1);

  // The window goes to the background: the read finds the input lost and
  // cannot acquire again; every value stays (and more reads change nothing).
  dt::PostMinimise();
  Pump();
  dt::MoveVirtualJoystickAxis(pad, 0, -32768);
  ReadJoystick();
  ReadJoystick();
  EXPECT_EQ(JoystickX, 400);
  EXPECT_EQ(JoyButton1, 1);

  // Back in the foreground, the device is acquired and read again.
  dt::PostRestore();
  Pump();
  ReadJoystick();
  EXPECT_EQ(JoystickX, -112);
}

TEST_F(JoystickTest, AStartInTheBackgroundLeavesTheDeviceToTheFirstReads) {
  const int pad = dt::AttachVirtualJoystick();
  ShowWindow(MainWindow, SW_MINIMIZE);
  ASSERT_EQ(Start(), 1);  // the acquire's failure is not the start-up's
  ShowWindow(MainWindow, SW_RESTORE);
  dt::MoveVirtualJoystickAxis(pad, 0, 32767);
  ReadJoystick();
  EXPECT_EQ(JoystickX, 912);
}

TEST_F(JoystickTest, AnUnpluggedControllerHoldsNothingAndComesBackWhenPluggedIn) {
  const int pad = dt::AttachVirtualJoystick("pad");
  ASSERT_EQ(Start(), 1);
  dt::MoveVirtualJoystickAxis(pad, 0, -32768);
  dt::MoveVirtualJoystickAxis(pad, 1, 32767);
  for (int b : {0, 4, 10}) dt::PressVirtualJoystickButton(pad, b, true);
  ReadJoystick();
  ASSERT_EQ(Directions(), (std::vector<int>{1, 0, 0, 1}));

  dt::DetachVirtualJoystick(pad);
  for (int i = 0; i < 2; ++i) {
    ReadJoystick();
    EXPECT_EQ(Directions(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Buttons(), std::vector<int>(11, 0));
    EXPECT_EQ(JoystickX, -112);  // the position keeps its last value
    EXPECT_EQ(JoystickY, 684);
  }

  // Another controller is not this one; the same one plugged back in is.
  const int other = dt::AttachVirtualJoystick("wheel");
  dt::PressVirtualJoystickButton(other, 2, true);
  ReadJoystick();
  EXPECT_EQ(JoyButton2, 0);
  const int again = dt::AttachVirtualJoystick("pad");
  dt::PressVirtualJoystickButton(again, 2, true);
  ReadJoystick();
  EXPECT_EQ(JoyButton2, 1);
  EXPECT_EQ(JoystickX, 400);
  EXPECT_EQ(dt::VirtualJoystickOpenCount(again), 1);
  EXPECT_EQ(dt::VirtualJoystickOpenCount(other), 0);
}

// Each calibration step failing on its own: its label, and no property set
// after it.
struct Calibration {
  const char* name;
  const char* fault;
  const char* label;
  int propertiesSet;
};

class CalibrationFailures : public JoystickTest, public ::testing::WithParamInterface<Calibration> {};

TEST_P(CalibrationFailures, LabelAndStop) {
  const Calibration& c = GetParam();
  dt::AttachVirtualJoystick();
  dt::FailNextCall(c.fault);
  dt::EnableJournal(true);
  EXPECT_EQ(Start(), 0);
  EXPECT_STREQ(JoystickError, c.label);
  const auto lines = shell_test::JournalLinesStartingWith({"SetProperty"});
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.propertiesSet) + 1);
  EXPECT_NE(lines.back().find("= 0x80070002"), std::string::npos) << lines.back();
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_NE(lines[i].find("= 0x00000000"), std::string::npos);
  EXPECT_NE(JoystickDevice, nullptr);  // left for ReleaseDirectInput
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CalibrationFailures,
    ::testing::Values(Calibration{"RangeX", "SetProperty DIPROP_RANGE 0", "Calibrate X error", 0},
                      Calibration{"RangeY", "SetProperty DIPROP_RANGE 4", "Calibrate Y error", 1},
                      Calibration{"DeadZoneX", "SetProperty DIPROP_DEADZONE 0", "Dead zone X error", 2},
                      Calibration{"DeadZoneY", "SetProperty DIPROP_DEADZONE 4", "Dead zone Y error", 3},
                      Calibration{"SaturationX", "SetProperty DIPROP_SATURATION 0", "Saturation Error", 4},
                      Calibration{"SaturationY", "SetProperty DIPROP_SATURATION 4", "Saturation Error", 5}),
    [](const auto& p) { return std::string(p.param.name); });

// Game code may give the device a range of its own (the device is a global):
// at the widest, the centre plus a full deflection passes the int range, and
// the position wraps as a 32-bit sum does, never overflows.
TEST_F(JoystickTest, TheWidestRangeOfGameCodeWrapsThePosition) {
  const int pad = dt::AttachVirtualJoystick();
  ASSERT_EQ(Start(), 1);
  AcquireJoystick(0);
  for (DWORD axis : {DWORD{DIJOFS_X}, DWORD{DIJOFS_Y}}) {
    DIPROPRANGE range{{sizeof range, sizeof range.diph, axis, DIPH_BYOFFSET}, -2147483647 - 1, 2147483647};
    ASSERT_EQ(JoystickDevice->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  }
  AcquireJoystick(1);
  const struct {
    int raw;
    std::int32_t x, y;
  } kEnds[] = {{32767, -2147483647 - 1 + 399, -2147483647 - 1 + 299}, {-32768, -2147483647 - 1 + 400, -2147483647 - 1 + 300}};
  for (const auto& e : kEnds) {
    dt::MoveVirtualJoystickAxis(pad, 0, e.raw);
    dt::MoveVirtualJoystickAxis(pad, 1, e.raw);
    ReadJoystick();
    EXPECT_EQ(JoystickX, e.x) << e.raw;
    EXPECT_EQ(JoystickY, e.y) << e.raw;
  }
}

TEST_F(JoystickTest, ControllerWithoutAYAxisFailsTheSecondStep) {
  dt::AttachVirtualJoystick("one axis", 1, 4);
  EXPECT_EQ(Start(), 0);
  EXPECT_STREQ(JoystickError, "Calibrate Y error");
}

TEST_F(JoystickTest, ReleaseTwiceAndReadAfterwards) {
  const int pad = dt::AttachVirtualJoystick();
  ASSERT_EQ(Start(), 1);
  dt::MoveVirtualJoystickAxis(pad, 0, 32767);
  ReadJoystick();
  dt::EnableJournal(true);
  ReleaseDirectInput();
  ReleaseDirectInput();
  EXPECT_EQ(shell_test::JournalLinesStartingWith({"Release"}),
            (std::vector<std::string>{"Release DirectInputDevice", "Release DirectInput"}));
  EXPECT_EQ(JoystickDevice, nullptr);
  EXPECT_EQ(DirectInput, nullptr);
  // Game code reading after a fatal report: nothing happens.
  dt::MoveVirtualJoystickAxis(pad, 0, -32768);
  const int reads = dt::VirtualJoystickReads();
  ReadJoystick();
  EXPECT_EQ(JoystickX, 912);
  EXPECT_EQ(dt::VirtualJoystickReads(), reads);
  AcquireJoystick(1);  // nothing without a device
}

}  // namespace
