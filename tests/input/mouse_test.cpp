// The mouse and typed characters as the window procedure keeps them: the
// rectangle tests (inclusive edges, negative sizes, sizes that reach past
// 32 bits, (-1, -1) as an ordinary point), consumption of pending points,
// presses recorded at the last move, the double-click sequence, and typed
// characters. Messages go through WindowProc, as the main loop sends them.
#include "input/mouse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "app/winmain.h"
#include "tests/support/shell_fixture.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class MouseTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    MainWindow = drelk_test::MakeGameWindow();
    ASSERT_NE(MainWindow, nullptr);
  }
  static void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    EXPECT_EQ(WindowProc(MainWindow, message, wParam, lParam), 0);
  }
  static void Move(int x, int y) { Send(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))); }
};

// ---- The rectangle test, for each of the five routines ------------------------

struct Routine {
  const char* name;
  UINT message;  // the message that makes the point pending; 0: the mouse itself
  bool (*test)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
  std::int32_t* px;
  std::int32_t* py;
};

const Routine kRoutines[] = {
    {"WasLeftPressed", WM_LBUTTONDOWN, WasLeftPressed, &LeftPressX, &LeftPressY},
    {"WasLeftReleased", WM_LBUTTONUP, WasLeftReleased, &LeftReleaseX, &LeftReleaseY},
    {"WasRightPressed", WM_RBUTTONDOWN, WasRightPressed, &RightPressX, &RightPressY},
    {"WasRightReleased", WM_RBUTTONUP, WasRightReleased, &RightReleaseX, &RightReleaseY},
    {"IsMouseOver", 0, IsMouseOver, &MouseX, &MouseY},
};

struct Box {
  const char* name;
  int px, py;  // the point made pending (or the mouse's position)
  std::int32_t x, y, w, h;
  bool inside;
};

const Box kBoxes[] = {
    {"TopLeftCorner", 10, 10, 10, 10, 5, 5, true},
    {"FarCornerIsInside", 15, 15, 10, 10, 5, 5, true},
    {"OnePastTheRight", 16, 15, 10, 10, 5, 5, false},
    {"OnePastTheBottom", 15, 16, 10, 10, 5, 5, false},
    {"LeftOfTheBox", 9, 12, 10, 10, 5, 5, false},
    {"AboveTheBox", 12, 9, 10, 10, 5, 5, false},
    {"ZeroSizeIsOnePoint", 16, 15, 16, 15, 0, 0, true},
    {"NegativeWidthIsEmpty", 10, 12, 10, 10, -1, 5, false},
    {"NegativeHeightIsEmpty", 12, 10, 10, 10, 5, -1, false},
    {"FullHalfWordIsNotNegative", 0xFFFF, 0xFFFF, 65535, 65535, 0, 0, true},
    {"FullHalfWordMissesMinusOne", 0xFFFF, 0xFFFF, -1, -1, 0, 0, false},
    {"SizesPast32BitsStillReach", 100, 100, 10, 10, kMax, kMax, true},
};

class RectangleTests : public MouseTest,
                       public ::testing::WithParamInterface<std::tuple<Routine, Box>> {};

TEST_P(RectangleTests, AnswerAndConsumption) {
  const auto& [routine, box] = GetParam();
  Move(box.px, box.py);
  if (routine.message) Send(routine.message);
  ASSERT_EQ(*routine.px, box.px);
  ASSERT_EQ(*routine.py, box.py);
  EXPECT_EQ(routine.test(box.x, box.y, box.w, box.h), box.inside);
  if (!routine.message) {
    // Hovering consumes nothing: the same answer again.
    EXPECT_EQ(routine.test(box.x, box.y, box.w, box.h), box.inside);
    EXPECT_EQ(MouseX, box.px);
  } else if (box.inside) {
    EXPECT_EQ(*routine.px, -1);
    EXPECT_EQ(*routine.py, -1);
    // Consumed: the same rectangle no longer answers for it (unless it
    // covers (-1, -1), which none of these does).
    EXPECT_FALSE(routine.test(box.x, box.y, box.w, box.h));
  } else {
    // Left pending, for the point's own rectangle to claim.
    EXPECT_EQ(*routine.px, box.px);
    EXPECT_EQ(*routine.py, box.py);
    EXPECT_TRUE(routine.test(box.px, box.py, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RectangleTests,
                         ::testing::Combine(::testing::ValuesIn(kRoutines), ::testing::ValuesIn(kBoxes)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

TEST_F(MouseTest, NothingPendingIsTheOrdinaryPointMinusOne) {
  for (const Routine& r : kRoutines) {
    if (!r.message) continue;
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(r.test(-5, -5, 10, 10));
    EXPECT_EQ(*r.px, -1);
    EXPECT_EQ(*r.py, -1);
    EXPECT_TRUE(r.test(-1, -1, 0, 0));
    EXPECT_FALSE(r.test(0, 0, 10, 10));
    // Rectangles whose far edge would wrap round in 32 bits stay empty.
    EXPECT_FALSE(r.test(kMin, kMin, -1, -1));
    EXPECT_FALSE(r.test(-1, kMin, kMin, kMax));
  }
}

TEST_F(MouseTest, BeforeAnyMoveTheMouseIsAtTheOrigin) {
  EXPECT_TRUE(IsMouseOver(0, 0, 0, 0));
  EXPECT_TRUE(IsMouseOver(0, 0, 0, 0));
  EXPECT_FALSE(IsMouseOver(1, 0, 5, 5));
}

// ---- The messages -------------------------------------------------------------

TEST_F(MouseTest, ButtonsAreRecordedAtTheLastMoveNotTheirOwnPosition) {
  Move(40, 50);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 400));
  Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(301, 401));
  Move(41, 51);
  Send(WM_LBUTTONUP, 0, MAKELPARAM(302, 402));
  Send(WM_RBUTTONUP, 0, MAKELPARAM(303, 403));
  EXPECT_EQ(LeftPressX, 40);
  EXPECT_EQ(LeftPressY, 50);
  EXPECT_EQ(RightPressX, 40);
  EXPECT_EQ(RightPressY, 50);
  EXPECT_EQ(LeftReleaseX, 41);
  EXPECT_EQ(LeftReleaseY, 51);
  EXPECT_EQ(RightReleaseX, 41);
  EXPECT_EQ(RightReleaseY, 51);
}

TEST_F(MouseTest, HeldFlagsFollowTheirButtons) {
  struct Step {
    UINT message;
    int left, right;
  };
  const Step steps[] = {{WM_LBUTTONDOWN, 1, 0}, {WM_RBUTTONDOWN, 1, 1}, {WM_LBUTTONUP, 0, 1},
                        {WM_RBUTTONUP, 0, 0},   {WM_RBUTTONDOWN, 0, 1}, {WM_RBUTTONDBLCLK, 0, 1}};
  for (const Step& s : steps) {
    Send(s.message);
    EXPECT_EQ(LeftButtonDown, s.left) << s.message;
    EXPECT_EQ(RightButtonDown, s.right) << s.message;
  }
}

TEST_F(MouseTest, TwoPressesBeforeATestLeaveOnlyTheSecond) {
  Move(10, 10);
  Send(WM_LBUTTONDOWN);
  Send(WM_LBUTTONUP);
  Move(200, 210);
  Send(WM_LBUTTONDOWN);
  EXPECT_FALSE(WasLeftPressed(10, 10, 0, 0));
  EXPECT_TRUE(WasLeftPressed(200, 210, 0, 0));
  EXPECT_TRUE(WasLeftReleased(10, 10, 0, 0));  // each kind has its own point
}

TEST_F(MouseTest, DoubleClickSequences) {
  struct Side {
    const char* name;
    UINT down, up, dbl;
    std::uint8_t* held;
    std::uint8_t* doubleClick;
    std::int32_t* px;
    std::int32_t* py;
    std::uint8_t* otherDoubleClick;
  };
  const Side sides[] = {
      {"Left", WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, &LeftButtonDown, &LeftDoubleClick, &LeftPressX,
       &LeftPressY, &RightDoubleClick},
      {"Right", WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, &RightButtonDown, &RightDoubleClick, &RightPressX,
       &RightPressY, &LeftDoubleClick},
  };
  for (const Side& s : sides) {
    SCOPED_TRACE(s.name);
    drelk_test::ResetInputGlobals();
    Move(5, 6);
    Send(s.down);
    Send(s.up);
    Move(7, 8);
    Send(s.dbl);
    // Held the second time, yet the held flag stays clear until the next
    // ordinary press; the press point is the double click's.
    EXPECT_EQ(*s.held, 0);
    EXPECT_EQ(*s.doubleClick, 1);
    EXPECT_EQ(*s.otherDoubleClick, 0);
    EXPECT_EQ(*s.px, 7);
    EXPECT_EQ(*s.py, 8);
    Send(s.up);
    Send(s.down);
    EXPECT_EQ(*s.held, 1);
    EXPECT_EQ(*s.doubleClick, 1);  // never cleared by the system
  }
}

TEST_F(MouseTest, TypedCharactersKeepTheLastCodeAndItsKeyData) {
  EXPECT_EQ(CharAvailable, 0);
  Send(WM_CHAR, 'a', 0x001E0001);
  EXPECT_EQ(LastChar, 'a');
  EXPECT_EQ(LastCharKeyData, 0x001E0001);
  EXPECT_EQ(CharAvailable, 1);
  // A second one before anybody looks replaces the first; codes are
  // Windows-1251 (0xFF: the small letter ya) and key data keeps every bit.
  Send(WM_CHAR, 0xFF, static_cast<LPARAM>(0xC0100001u));
  EXPECT_EQ(LastChar, 0xFF);
  EXPECT_EQ(LastCharKeyData, static_cast<std::int32_t>(0xC0100001u));
  EXPECT_EQ(CharAvailable, 1);
  EXPECT_EQ(MouseX, 0);  // characters move nothing else
  EXPECT_EQ(LeftPressX, -1);
}

// Through the platform's queue, as the main loop takes it: a click at a new
// place is recorded there, a quick second one is a double click, and typed
// text arrives with its key's data.
TEST_F(MouseTest, FromTheDesktopThroughTheQueue) {
  namespace dt = drelk::testing;
  const auto pump = [] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  };
  dt::PostMouseButtonAt(15, 15, 0, true);
  dt::PostMouseButton(0, false);
  dt::PostMouseButton(0, true);
  pump();
  EXPECT_EQ(LeftDoubleClick, 1);
  EXPECT_EQ(LeftButtonDown, 0);  // the double click's own rule
  EXPECT_TRUE(WasLeftPressed(10, 10, 5, 5));
  EXPECT_TRUE(WasLeftReleased(15, 15, 0, 0));
  EXPECT_TRUE(IsMouseOver(15, 15, 0, 0));

  dt::PostKeyEvent(VK_OEM_1, true);
  dt::PostCharEvent(0xE6);  // "ж" on a Russian layout
  pump();
  EXPECT_EQ(LastChar, 0xE6);
  EXPECT_EQ(LastCharKeyData, 0x00270001);
  EXPECT_EQ(CharAvailable, 1);
}

TEST_F(MouseTest, OtherMessagesChangeNothing) {
  Move(3, 4);
  for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_TIMER, static_cast<UINT>(0x0207) /* middle button */}) {
    WindowProc(MainWindow, message, 1, MAKELPARAM(100, 100));
  }
  EXPECT_EQ(MouseX, 3);
  EXPECT_EQ(MouseY, 4);
  EXPECT_EQ(LeftPressX, -1);
  EXPECT_EQ(CharAvailable, 0);
}

}  // namespace
