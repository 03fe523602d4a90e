// The desktop-event intake on the headless backend: each kind of event a
// backend posts becomes its window message with its parameters, and the
// state it changes (key and button state) is current when the message is
// taken; a test's SetKey takes the same path as a backend's key event.
#include <gtest/gtest.h>

#include <string>

#include "platform/test_support.h"
#include "platform/win32/win32.h"
#include "tests/support/test_window.h"

namespace {

namespace dt = drelk::testing;

struct Case {
  const char* name;
  void (*before)();  // posted and taken first, or null
  void (*post)();
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

void PressLeft() { dt::PostMouseButton(0, true); }

const Case kCases[] = {
    // Key data: repeat count 1, F3's scan code 0x3D; going up, also the key
    // was down and is going up.
    {"KeyDown", nullptr, [] { dt::PostKeyEvent(VK_F3, true); }, WM_KEYDOWN, VK_F3, 0x003D0001},
    {"KeyUp", nullptr, [] { dt::PostKeyEvent(VK_F3, false); }, WM_KEYUP, VK_F3,
     static_cast<LPARAM>(0xC03D0001u)},
    {"Char", nullptr, [] { dt::PostCharEvent(0xE0); }, WM_CHAR, 0xE0, 1},
    {"MouseMove", nullptr, [] { dt::PostMouseMove(640, 480); }, WM_MOUSEMOVE, 0, MAKELPARAM(640, 480)},
    {"MouseMoveWithLeftHeld", PressLeft, [] { dt::PostMouseMove(3, 4); }, WM_MOUSEMOVE, MK_LBUTTON,
     MAKELPARAM(3, 4)},
    {"LeftDown", nullptr, PressLeft, WM_LBUTTONDOWN, MK_LBUTTON, 0},
    {"LeftUp", PressLeft, [] { dt::PostMouseButton(0, false); }, WM_LBUTTONUP, 0, 0},
    {"LeftDoubleClick", nullptr, [] { dt::PostMouseButton(0, true, true); }, WM_LBUTTONDBLCLK, MK_LBUTTON, 0},
    {"RightDown", nullptr, [] { dt::PostMouseButton(1, true); }, WM_RBUTTONDOWN, MK_RBUTTON, 0},
    {"RightDownWithLeftHeld", PressLeft, [] { dt::PostMouseButton(1, true); }, WM_RBUTTONDOWN,
     MK_LBUTTON | MK_RBUTTON, 0},
    {"RightDoubleClick", nullptr, [] { dt::PostMouseButton(1, true, true); }, WM_RBUTTONDBLCLK, MK_RBUTTON, 0},
    {"RightUp", nullptr, [] { dt::PostMouseButton(1, false); }, WM_RBUTTONUP, 0, 0},
    {"Close", nullptr, dt::PostClose, WM_CLOSE, 0, 0},
    {"Minimise", nullptr, dt::PostMinimise, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0},
    {"Restore", nullptr, dt::PostRestore, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0},
};

class Intake : public ::testing::Test {
 protected:
  void SetUp() override {
    dt::UseHeadlessBackend();
    // A class that asks for double clicks, as the system's does.
    window_ = drelk_test::MakeWindow("intake test", DefWindowProcA, 64, 48, CS_DBLCLKS);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { dt::UseHeadlessBackend(); }

  HWND window_ = nullptr;
};

class IntakeKinds : public Intake, public ::testing::WithParamInterface<Case> {};

TEST_P(IntakeKinds, EventBecomesItsMessage) {
  const Case& c = GetParam();
  MSG msg{};
  if (c.before) {
    c.before();
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  }
  c.post();
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, window_);
  EXPECT_EQ(msg.message, c.message);
  EXPECT_EQ(msg.wParam, c.wParam);
  EXPECT_EQ(msg.lParam, c.lParam);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "one event, one message";
}

INSTANTIATE_TEST_SUITE_P(Events, IntakeKinds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& kind) { return std::string(kind.param.name); });

// The buttons are key state too, as GetAsyncKeyState reports them.
TEST_F(Intake, MouseButtonsAreKeyState) {
  MSG msg;
  dt::PostMouseButton(1, true);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_NE(GetAsyncKeyState(VK_RBUTTON) & 0x8000, 0);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
  dt::PostMouseButton(1, false);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON) & 0x8000, 0);
}

// SetKey changes the state at once, but otherwise a test's key is a
// backend's: the same message, with the same parameters.
TEST_F(Intake, SetKeyIsTheBackendsKeyEvent) {
  for (bool down : {true, false}) {
    MSG fromBackend{};
    dt::PostKeyEvent(VK_SPACE, down);
    ASSERT_TRUE(PeekMessageA(&fromBackend, nullptr, 0, 0, PM_REMOVE));
    dt::SetKey(VK_SPACE, !down);  // the state back, so SetKey changes it again
    MSG skipped{};
    ASSERT_TRUE(PeekMessageA(&skipped, nullptr, 0, 0, PM_REMOVE));

    dt::SetKey(VK_SPACE, down);
    EXPECT_EQ((GetAsyncKeyState(VK_SPACE) & 0x8000) != 0, down) << "before the queue is read";
    MSG fromTest{};
    ASSERT_TRUE(PeekMessageA(&fromTest, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(fromTest.hwnd, fromBackend.hwnd);
    EXPECT_EQ(fromTest.message, fromBackend.message);
    EXPECT_EQ(fromTest.wParam, fromBackend.wParam);
    EXPECT_EQ(fromTest.lParam, fromBackend.lParam);
  }
}

}  // namespace
