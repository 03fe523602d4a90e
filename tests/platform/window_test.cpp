// Windows, the message queue, timers, the key state and the message box as
// the shell relies on them, on the headless backend: messages sent inside
// ShowWindow and DestroyWindow, WM_CLOSE destroying through the default
// procedure, the order PeekMessageA hands messages out in, and a message
// box that stays off the screen once the program is quitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_support.h"
#include "platform/win32/win32.h"
#include "tests/support/test_window.h"

namespace {

namespace dt = drelk::testing;

// What the test window's procedure saw, with whether the window still
// existed at that moment.
struct Seen {
  UINT message;
  WPARAM wParam;
  bool alive;
};
std::vector<Seen> g_seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(Seen{message, wParam, IsWindow(window) != 0});
  return DefWindowProcA(window, message, wParam, lParam);
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    dt::UseHeadlessBackend();
    g_seen.clear();
    window_ = drelk_test::MakeWindow("window test", RecordingProc, 100, 100);
    ASSERT_NE(window_, nullptr);
    g_seen.clear();
  }
  void TearDown() override { dt::UseHeadlessBackend(); }

  std::vector<UINT> MessagesSeen() const {
    std::vector<UINT> out;
    for (const Seen& s : g_seen) out.push_back(s.message);
    return out;
  }

  HWND window_ = nullptr;
};

TEST_F(Windows, ShowWindowSendsActivateBeforeReturning) {
  struct Case {
    int command;
    bool sendsActivate;
    WORD highWord;
  };
  for (const Case& c : {Case{SW_SHOWDEFAULT, true, 0}, Case{SW_SHOW, true, 0}, Case{SW_SHOWNORMAL, true, 0},
                        Case{SW_MINIMIZE, true, 1}, Case{SW_HIDE, false, 0}}) {
    SCOPED_TRACE(c.command);
    g_seen.clear();
    ShowWindow(window_, c.command);
    if (!c.sendsActivate) {
      EXPECT_TRUE(g_seen.empty());
      continue;
    }
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, WM_ACTIVATE);
    EXPECT_EQ(HIWORD(g_seen[0].wParam) != 0, c.highWord != 0);
  }
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // sent, not posted
}

TEST_F(Windows, DestroyWindowSendsDestroyWhileTheWindowStillExists) {
  PostMessageA(window_, WM_USER, 0, 0);
  ASSERT_TRUE(DestroyWindow(window_));
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, WM_DESTROY);
  EXPECT_TRUE(g_seen[0].alive);
  EXPECT_FALSE(IsWindow(window_));
  // Its queued messages went with it; a second destruction does nothing.
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(DestroyWindow(window_));
  EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(Windows, DefaultProcedureDestroysOnCloseOnly) {
  for (UINT message : {WM_USER, WM_TIMER, WM_KEYDOWN, WM_ACTIVATE}) EXPECT_EQ(DefWindowProcA(window_, message, 0, 0), 0);
  EXPECT_TRUE(IsWindow(window_));
  // The desktop's close request arrives as WM_CLOSE and goes through the
  // procedure to the default one, which destroys the window.
  dt::PostClose();
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CLOSE);
  EXPECT_EQ(msg.hwnd, window_);
  DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(MessagesSeen(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
}

TEST_F(Windows, PeekHandsOutPostedThenQuitThenTimer) {
  dt::SetClock(5000);
  ASSERT_NE(SetTimer(window_, 1, 1000, nullptr), 0u);
  dt::AdvanceClock(1000);  // the timer is due
  PostMessageA(window_, WM_USER + 1, 0, 0);
  PostQuitMessage(7);
  PostMessageA(window_, WM_USER + 2, 0, 0);

  std::vector<UINT> order;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(msg.wParam, 7u);
    }
    if (msg.message == WM_TIMER) {
      EXPECT_EQ(msg.wParam, 1u);
      EXPECT_EQ(msg.hwnd, window_);
    }
    ASSERT_LT(order.size(), 10u);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_TIMER}));
}

TEST_F(Windows, PeekWithoutRemoveLeavesTheMessage) {
  PostMessageA(window_, WM_USER, 3, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, 0));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, TimerFiresOncePerPeriodUntilKilled) {
  dt::SetClock(0);
  ASSERT_NE(SetTimer(window_, 1, 1000, nullptr), 0u);
  MSG msg;
  const auto timerWaiting = [&msg] { return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_TIMER; };
  dt::AdvanceClock(999);
  EXPECT_FALSE(timerWaiting());
  dt::AdvanceClock(1);
  EXPECT_TRUE(timerWaiting());
  EXPECT_FALSE(timerWaiting());  // one message per period, not one per peek
  dt::AdvanceClock(1000);
  EXPECT_TRUE(timerWaiting());
  // Late by several periods: one message, not a burst.
  dt::AdvanceClock(3500);
  EXPECT_TRUE(timerWaiting());
  EXPECT_FALSE(timerWaiting());

  EXPECT_TRUE(KillTimer(window_, 1));
  dt::AdvanceClock(5000);
  EXPECT_FALSE(timerWaiting());
  EXPECT_FALSE(KillTimer(window_, 1));
}

TEST_F(Windows, TimerSurvivesTheClockWrapping) {
  dt::SetClock(0xFFFFFF00u);
  ASSERT_NE(SetTimer(window_, 1, 1000, nullptr), 0u);
  MSG msg;
  dt::AdvanceClock(500);  // wrapped past zero, not yet due
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  dt::AdvanceClock(500);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
}

TEST_F(Windows, KeyStateForEveryVirtualKey) {
  for (int vk = 1; vk < 256; ++vk) {
    dt::SetKey(vk, true);
    for (int other : {vk, vk == 1 ? 2 : 1}) EXPECT_EQ((GetAsyncKeyState(other) & 0x8000) != 0, other == vk) << vk;
    dt::SetKey(vk, false);
    EXPECT_EQ(GetAsyncKeyState(vk) & 0x8000, 0) << vk;
  }
  for (int outside : {-1, 256, 0x7FFFFFFF}) EXPECT_EQ(GetAsyncKeyState(outside), 0);
}

TEST_F(Windows, DesktopKeyEventsChangeTheStateWhenTheQueueIsRead) {
  dt::PostKeyEvent(VK_ESCAPE, true);
  EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);  // not yet taken from the desktop
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_NE(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
  dt::PostKeyEvent(VK_ESCAPE, false);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYUP);
  EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
}

TEST_F(Windows, MessageBoxStaysOffTheScreenWhileQuitting) {
  EXPECT_EQ(MessageBoxA(window_, "first", "Drelk", MB_OK), IDOK);
  ASSERT_EQ(dt::MessageBoxesShown().size(), 1u);
  EXPECT_EQ(dt::MessageBoxesShown()[0].text, "first");
  EXPECT_EQ(dt::MessageBoxesShown()[0].caption, "Drelk");

  PostQuitMessage(0);
  MessageBoxA(window_, "second", "Drelk", MB_OK);
  MessageBoxA(nullptr, "third", "Drelk", MB_OK);
  EXPECT_EQ(dt::MessageBoxesShown().size(), 1u);

  // Once the quit message is taken, boxes show again.
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(msg.message, WM_QUIT);
  MessageBoxA(nullptr, "fourth", "Drelk", MB_OK);
  EXPECT_EQ(dt::MessageBoxesShown().size(), 2u);
}

TEST_F(Windows, ClassAndWindowCreationFailures) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "window test";
  EXPECT_EQ(RegisterClassA(&wc), 0);  // already registered
  wc.lpfnWndProc = nullptr;
  wc.lpszClassName = "other";
  EXPECT_EQ(RegisterClassA(&wc), 0);  // no procedure
  EXPECT_EQ(CreateWindowExA(0, "unknown", "t", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  dt::FailNextCall("CreateWindowExA");
  EXPECT_EQ(CreateWindowExA(0, "window test", "t", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_NE(CreateWindowExA(0, "window test", "t", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

TEST_F(Windows, CursorShowCountGoesBelowZeroWhenHidden) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(dt::CursorShowCount(), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}

}  // namespace
