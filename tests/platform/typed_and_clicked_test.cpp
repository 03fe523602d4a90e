// Mouse and keyboard messages as a desktop makes them: a press at a new
// position announced by a move, moves merged at the end of the queue,
// double clicks by time, distance and class style, the key data of key
// messages, and typed text turned into WM_CHAR by TranslateMessage.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/test_support.h"
#include "platform/win32/win32.h"
#include "tests/support/test_window.h"

namespace {

namespace dt = drelk::testing;

struct Taken {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Taken&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Taken& t) {
  return out << "{0x" << std::hex << t.message << ", 0x" << t.wParam << ", 0x" << t.lParam << std::dec << "}";
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    dt::UseHeadlessBackend();
    window_ = drelk_test::MakeWindow("messages test", DefWindowProcA, 800, 600, CS_DBLCLKS);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { dt::UseHeadlessBackend(); }

  // Every waiting message; translated as the main loop does when asked.
  static std::vector<Taken> TakeAll(bool translate = false) {
    std::vector<Taken> all;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      all.push_back(Taken{msg.message, msg.wParam, msg.lParam});
      if (translate) TranslateMessage(&msg);
    }
    return all;
  }
  static UINT PressMessage() {
    for (const Taken& t : TakeAll())
      if (t.message != WM_MOUSEMOVE && t.message != WM_LBUTTONUP && t.message != WM_RBUTTONUP) return t.message;
    return 0;
  }

  HWND window_ = nullptr;
};

TEST_F(Messages, APressAtANewPositionIsAnnouncedByAMove) {
  dt::PostMouseButtonAt(100, 50, 0, true);
  EXPECT_EQ(TakeAll(), (std::vector<Taken>{{WM_MOUSEMOVE, 0, MAKELPARAM(100, 50)},
                                           {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50)}}));
  // Where the last move went, no move is added.
  dt::PostMouseMove(7, 8);
  dt::PostMouseButton(1, true);
  dt::PostMouseButton(1, false);
  EXPECT_EQ(TakeAll(), (std::vector<Taken>{{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7, 8)},
                                           {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(7, 8)},
                                           {WM_RBUTTONUP, MK_LBUTTON, MAKELPARAM(7, 8)}}));
  // A release somewhere else (the pointer came back from outside) too.
  dt::PostMouseButtonAt(300, 200, 0, false);
  EXPECT_EQ(TakeAll(), (std::vector<Taken>{{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 200)},
                                           {WM_LBUTTONUP, 0, MAKELPARAM(300, 200)}}));
}

// A window made after another was destroyed starts afresh, though it may
// live where the old one did: its first press is announced by a move, and
// is no second click of a press the old window had.
TEST_F(Messages, ANewWindowStartsAfreshAfterTheOldOneIsDestroyed) {
  const char* const kClasses[] = {"fresh 1", "fresh 2", "fresh 3", "fresh 4"};
  for (int round = 0; round < 4; ++round) {
    dt::PostMouseButtonAt(100, 50, 0, true);
    dt::PostMouseButton(0, false);
    TakeAll();
    ASSERT_TRUE(DestroyWindow(window_));
    window_ = drelk_test::MakeWindow(kClasses[round], DefWindowProcA, 800, 600, CS_DBLCLKS);
    ASSERT_NE(window_, nullptr);
    dt::PostMouseButtonAt(100, 50, 0, true);
    EXPECT_EQ(TakeAll(), (std::vector<Taken>{{WM_MOUSEMOVE, 0, MAKELPARAM(100, 50)},
                                             {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50)}}))
        << "round " << round;
    dt::PostMouseButton(0, false);
    TakeAll();
  }
}

TEST_F(Messages, MovesMergeAtTheEndOfTheQueueOnly) {
  for (int i = 0; i < 1000; ++i) dt::PostMouseMove(i % 800, i % 600);
  EXPECT_EQ(TakeAll(), (std::vector<Taken>{{WM_MOUSEMOVE, 0, MAKELPARAM(999 % 800, 999 % 600)}}));
  // A press between moves keeps them apart, and so does a change of the
  // buttons held; so does a key.
  dt::PostMouseMove(1, 1);
  dt::PostMouseButton(0, true);
  dt::PostMouseMove(2, 2);
  dt::PostMouseMove(3, 3);
  dt::PostKeyEvent(VK_SPACE, true);
  dt::PostMouseMove(4, 4);
  const auto taken = TakeAll();
  ASSERT_EQ(taken.size(), 5u);
  EXPECT_EQ(taken[0], (Taken{WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)}));
  EXPECT_EQ(taken[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(taken[2], (Taken{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3)}));
  EXPECT_EQ(taken[3].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(taken[4], (Taken{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 4)}));
}

struct Second {
  const char* name;
  DWORD afterMs;
  int dx, dy;
  int button;  // of the second press; the first is the left one
  UINT expected;
};

class DoubleClicks : public Messages, public ::testing::WithParamInterface<Second> {};

TEST_P(DoubleClicks, SecondPress) {
  const Second& c = GetParam();
  dt::SetClock(10000);
  dt::PostMouseButtonAt(200, 100, 0, true);
  dt::PostMouseButton(0, false);
  ASSERT_EQ(PressMessage(), static_cast<UINT>(WM_LBUTTONDOWN));
  dt::AdvanceClock(c.afterMs);
  dt::PostMouseButtonAt(200 + c.dx, 100 + c.dy, c.button, true);
  EXPECT_EQ(PressMessage(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DoubleClicks,
    ::testing::Values(Second{"AtOnce", 0, 0, 0, 0, WM_LBUTTONDBLCLK},
                      Second{"AtTheDoubleClickTime", 500, 0, 0, 0, WM_LBUTTONDBLCLK},
                      Second{"TooLate", 501, 0, 0, 0, WM_LBUTTONDOWN},
                      Second{"InsideTheBox", 100, 2, -2, 0, WM_LBUTTONDBLCLK},
                      Second{"OutsideTheBoxX", 100, 3, 0, 0, WM_LBUTTONDOWN},
                      Second{"OutsideTheBoxY", 100, 0, -3, 0, WM_LBUTTONDOWN},
                      Second{"OtherButton", 100, 0, 0, 1, WM_RBUTTONDOWN}),
    [](const auto& p) { return std::string(p.param.name); });

// Presses at opposite ends of the coordinate range (a scripted or replayed
// position is any int): their distance does not fit an int, and it is far
// outside the box.
TEST_F(Messages, PressesAtTheEndsOfTheRangeAreNoDoubleClick) {
  constexpr int kLow = std::numeric_limits<int>::min();
  constexpr int kHigh = std::numeric_limits<int>::max();
  const struct {
    int x1, y1, x2, y2;
  } kPairs[] = {{kLow, 0, kHigh, 0}, {kHigh, 0, kLow, 0}, {0, kLow, 0, kHigh}, {0, kHigh, 0, kLow},
                {kLow, kLow, kLow + 1, kLow}};
  for (const auto& p : kPairs) {
    dt::PostMouseButtonAt(p.x1, p.y1, 0, true);
    dt::PostMouseButton(0, false);
    ASSERT_EQ(PressMessage(), static_cast<UINT>(WM_LBUTTONDOWN));
    dt::PostMouseButtonAt(p.x2, p.y2, 0, true);
    dt::PostMouseButton(0, false);
    const bool near = p.x2 == kLow + 1;  // one pixel from the first: inside the box
    EXPECT_EQ(PressMessage(), near ? static_cast<UINT>(WM_LBUTTONDBLCLK) : static_cast<UINT>(WM_LBUTTONDOWN))
        << p.x1 << "," << p.y1 << " then " << p.x2 << "," << p.y2;
    dt::AdvanceClock(1000);  // the next pair starts afresh
  }
}

TEST_F(Messages, ADoubleClickStartsAfreshAndNeedsTheClassStyle) {
  // Right: down, double click, then an ordinary press again.
  for (int i = 0; i < 3; ++i) {
    dt::PostMouseButton(1, true);
    dt::PostMouseButton(1, false);
  }
  const auto taken = TakeAll();
  std::vector<UINT> presses;
  for (const Taken& t : taken)
    if (t.message != WM_RBUTTONUP) presses.push_back(t.message);
  EXPECT_EQ(presses, (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONDOWN}));

  // A window whose class does not ask for double clicks gets none, even
  // scripted ones.
  ASSERT_TRUE(DestroyWindow(window_));
  window_ = drelk_test::MakeWindow("no double clicks", DefWindowProcA, 800, 600);
  ASSERT_NE(window_, nullptr);
  dt::PostMouseButton(0, true);
  dt::PostMouseButton(0, false);
  dt::PostMouseButton(0, true);
  dt::PostMouseButton(0, false);
  dt::PostMouseButton(0, true, true);
  std::vector<UINT> downs;
  for (const Taken& t : TakeAll())
    if (t.message != WM_LBUTTONUP) downs.push_back(t.message);
  EXPECT_EQ(downs, (std::vector<UINT>(3, WM_LBUTTONDOWN)));
}

// Key data of key messages: repeat count 1, the scan code, the extended bit,
// the previous state and the transition.
struct KeyData {
  const char* name;
  int vk;
  DWORD down;  // lParam of the first WM_KEYDOWN
};

class KeyMessages : public Messages, public ::testing::WithParamInterface<KeyData> {};

TEST_P(KeyMessages, DataAsADesktopPacksIt) {
  const KeyData& k = GetParam();
  dt::PostKeyEvent(k.vk, true);
  dt::PostKeyEvent(k.vk, true);  // auto-repeat: the key was down
  dt::PostKeyEvent(k.vk, false);
  const auto vk = static_cast<WPARAM>(k.vk);
  EXPECT_EQ(TakeAll(), (std::vector<Taken>{{WM_KEYDOWN, vk, static_cast<LPARAM>(k.down)},
                                           {WM_KEYDOWN, vk, static_cast<LPARAM>(k.down | 0x40000000u)},
                                           {WM_KEYUP, vk, static_cast<LPARAM>(k.down | 0xC0000000u)}}));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyMessages,
                         ::testing::Values(KeyData{"Escape", VK_ESCAPE, 0x00010001}, KeyData{"Q", 'Q', 0x00100001},
                                           KeyData{"M", 'M', 0x00320001}, KeyData{"Zero", '0', 0x000B0001},
                                           KeyData{"F10", VK_F10, 0x00440001}, KeyData{"F12", VK_F12, 0x00580001},
                                           KeyData{"Space", VK_SPACE, 0x00390001},
                                           KeyData{"Numpad7", VK_NUMPAD0 + 7, 0x00470001},
                                           KeyData{"RightArrow", VK_RIGHT, 0x014D0001},
                                           KeyData{"Delete", VK_DELETE, 0x01530001},
                                           // Num Lock is an extended key; Pause, on the same scan
                                           // code, is not.
                                           KeyData{"NumLock", VK_NUMLOCK, 0x01450001},
                                           KeyData{"Pause", VK_PAUSE, 0x00450001},
                                           KeyData{"NoScanCode", VK_LBUTTON, 0x00000001}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Messages, TypedTextComesFromTranslateMessageWithItsKeysData) {
  dt::PostKeyEvent('A', true);
  dt::PostCharEvent('a');
  dt::PostKeyEvent('A', false);
  dt::PostKeyEvent('P', true);
  dt::PostCharEvent(0xE7);  // a Russian layout: the key P types "з"
  dt::PostCharEvent(0xE8);  // and a second character of the same key
  dt::PostKeyEvent('P', false);
  // Untranslated, a key-down types nothing.
  const auto untranslated = TakeAll();
  ASSERT_EQ(untranslated.size(), 4u);
  for (const Taken& t : untranslated) EXPECT_NE(t.message, static_cast<UINT>(WM_CHAR));

  dt::PostKeyEvent('A', true);
  dt::PostCharEvent('a');
  dt::PostKeyEvent('A', false);
  dt::PostKeyEvent('P', true);
  dt::PostCharEvent(0xE7);
  dt::PostCharEvent(0xE8);
  EXPECT_EQ(TakeAll(true), (std::vector<Taken>{{WM_KEYDOWN, 'A', 0x001E0001},
                                               {WM_CHAR, 'a', 0x001E0001},
                                               {WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u)},
                                               {WM_KEYDOWN, 'P', 0x00190001},
                                               {WM_CHAR, 0xE7, 0x00190001},
                                               {WM_CHAR, 0xE8, 0x00190001}}));
}

TEST_F(Messages, TextWithNoKeyOfItsOwnComesAtOnce) {
  // After a key-up, and when the key-down was taken before the text came.
  dt::PostKeyEvent('A', true);
  dt::PostKeyEvent('A', false);
  dt::PostCharEvent(0xFF);
  dt::PostKeyEvent('B', true);
  const auto taken = TakeAll(true);
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken[2], (Taken{WM_CHAR, 0xFF, 1}));  // in its place, with a plain repeat count
  dt::PostCharEvent('b');
  EXPECT_EQ(TakeAll(true), (std::vector<Taken>{{WM_CHAR, 'b', 1}}));
}

TEST_F(Messages, AKeyDownTranslatedTwiceTypesOnce) {
  dt::PostKeyEvent('A', true);
  dt::PostCharEvent('a');
  dt::PostMouseMove(5, 5);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(TranslateMessage(&msg));
  EXPECT_TRUE(TranslateMessage(&msg));
  // The character comes before what was already waiting.
  EXPECT_EQ(TakeAll(), (std::vector<Taken>{{WM_CHAR, 'a', 0x001E0001}, {WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)}}));
  MSG other = msg;
  other.message = WM_TIMER;
  EXPECT_FALSE(TranslateMessage(&other));
}

}  // namespace
