// The SDL2 backend's event translation, below the real-window tests: SDL
// events go through the backend's own pump (the probe runs SDL's event queue
// without a display) and come out as the window messages and key state the
// system reads. Sided modifiers fold into one generic key, focus loss in full
// screen is minimising, a window size change while the screen is lent counts
// as the display lost and taken again, and a close request is one WM_CLOSE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/sdl2/testing/sdl2_event_probe.h"
#include "platform/test_support.h"
#include "platform/win32/win32.h"

namespace drelk::platform {
namespace {

using Type = Sdl2ProbeEvent::Type;

// HID usage numbers, as SDL's scancodes.
constexpr int kLeftCtrl = 224, kLeftShift = 225, kLeftAlt = 226, kRightCtrl = 228, kRightShift = 229,
              kRightAlt = 230, kA = 4, kReturn = 40, kEscape = 41, kBackspace = 42, kTab = 43;

Sdl2ProbeEvent Down(int scancode, bool repeat = false) { return {Type::KeyDown, scancode, repeat}; }
Sdl2ProbeEvent Up(int scancode) { return {Type::KeyUp, scancode}; }
Sdl2ProbeEvent Window(Type type) { return {type}; }

// A window message as it was taken, in a form a test can compare and print.
// lParam is kept for mouse messages (the point); a key's lParam (scan code,
// repeat) is the intake's, tested with it.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message&) const = default;
};

void PrintTo(const Message& m, std::ostream* out) {
  *out << "{0x" << std::hex << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}";
}

Message KeyDownMsg(WPARAM vk) { return {WM_KEYDOWN, vk, 0}; }
Message KeyUpMsg(WPARAM vk) { return {WM_KEYUP, vk, 0}; }
Message CharMsg(WPARAM ch) { return {WM_CHAR, ch, 0}; }
const Message kMinimisedMsg{WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0};
const Message kRestoredMsg{WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0};
const Message kCloseMsg{WM_CLOSE, 0, 0};

LRESULT CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return 0; }

class Sdl2EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drelk::testing::UseHeadlessBackend();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = "probe";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window_ = CreateWindowExA(0, "probe", "probe", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { drelk::testing::UseHeadlessBackend(); }

  // Every message the pump posted, in order, taken as the main loop takes
  // them (TranslateMessage makes the typed characters).
  static std::vector<Message> Taken() {
    std::vector<Message> taken;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      const bool mouse = msg.message >= WM_MOUSEMOVE && msg.message <= WM_RBUTTONDBLCLK;
      taken.push_back({msg.message, msg.wParam, mouse ? msg.lParam : 0});
      TranslateMessage(&msg);
    }
    return taken;
  }

  HWND window_ = nullptr;
};

// ---- Modifiers ----------------------------------------------------------------

struct FoldCase {
  const char* name;
  int left;
  int right;
  WPARAM generic;
};

void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.name; }

class ModifierFolding : public Sdl2EventsTest, public ::testing::WithParamInterface<FoldCase> {};

// Both keys of a pair are one generic key: down with the first, up with the
// last, and held in between whichever goes first.
TEST_P(ModifierFolding, TheGenericKeyGoesDownWithTheFirstAndUpWithTheLast) {
  const FoldCase& c = GetParam();
  Sdl2EventProbe probe(Sdl2ProbeWindow{});
  ASSERT_TRUE(probe.Started());
  struct Step {
    Sdl2ProbeEvent event;
    std::vector<Message> messages;
    bool held;
  };
  const Step steps[] = {
      {Down(c.left), {KeyDownMsg(c.generic)}, true},
      {Down(c.right), {}, true},
      {Up(c.left), {}, true},
      {Down(c.left), {}, true},
      {Up(c.right), {}, true},
      {Up(c.left), {KeyUpMsg(c.generic)}, false},
      {Up(c.right), {}, false},  // already up: SDL may repeat a release
      {Down(c.right), {KeyDownMsg(c.generic)}, true},
      {Down(c.right, true), {KeyDownMsg(c.generic)}, true},  // auto-repeat
      {Up(c.right), {KeyUpMsg(c.generic)}, false},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    ASSERT_TRUE(probe.Pump({step.event}));
    EXPECT_EQ(Taken(), step.messages);
    EXPECT_EQ((GetAsyncKeyState(static_cast<int>(c.generic)) & 0x8000) != 0, step.held);
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ModifierFolding,
                         ::testing::Values(FoldCase{"Shift", kLeftShift, kRightShift, VK_SHIFT},
                                           FoldCase{"Control", kLeftCtrl, kRightCtrl, VK_CONTROL},
                                           FoldCase{"Alt", kLeftAlt, kRightAlt, VK_MENU}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Sdl2EventsTest, OtherKeysAndTypedTextInTheirOrder) {
  Sdl2EventProbe probe(Sdl2ProbeWindow{});
  ASSERT_TRUE(probe.Started());
  ASSERT_TRUE(probe.Pump({Down(kA), {Type::Text, 0, false, "a\xD0\x96"}, Up(kA), Down(kBackspace), Down(kTab),
                          Down(kReturn), Down(kEscape), Up(kEscape)}));
  // Backspace, Tab, Enter and Esc type their control characters as well;
  // "Ж" arrives as its Windows-1251 code.
  const std::vector<Message> expected = {
      KeyDownMsg('A'),       CharMsg('a'),        CharMsg(0xC6),     KeyUpMsg('A'),
      KeyDownMsg(VK_BACK),   CharMsg(8),          KeyDownMsg(VK_TAB), CharMsg(9),
      KeyDownMsg(VK_RETURN), CharMsg(13),         KeyDownMsg(VK_ESCAPE), CharMsg(27),
      KeyUpMsg(VK_ESCAPE),
  };
  EXPECT_EQ(Taken(), expected);
}

// ---- Focus and minimising -----------------------------------------------------

struct FocusCase {
  const char* name;
  bool fullScreen;
  std::vector<Sdl2ProbeEvent> events;
  std::vector<Message> messages;
};

class FocusAndMinimise : public Sdl2EventsTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusAndMinimise, EachChangeIsPostedOnce) {
  const FocusCase& c = GetParam();
  Sdl2ProbeWindow window;
  window.fullScreen = c.fullScreen;
  Sdl2EventProbe probe(window);
  ASSERT_TRUE(probe.Started());
  for (const Sdl2ProbeEvent& event : c.events) ASSERT_TRUE(probe.Pump({event}));
  EXPECT_EQ(Taken(), c.messages);
}

void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusAndMinimise,
    ::testing::Values(
        // Full screen: losing the focus is losing the display.
        FocusCase{"FullScreenFocusLostAndBack",
                  true,
                  {Window(Type::FocusLost), Window(Type::FocusLost), Window(Type::Minimized),
                   Window(Type::FocusGained), Window(Type::Restored)},
                  {kMinimisedMsg, kRestoredMsg}},
        // A window on the desktop keeps the display without the focus.
        FocusCase{"WindowedFocusLostIsNothing",
                  false,
                  {Window(Type::FocusLost), Window(Type::FocusGained)},
                  {}},
        FocusCase{"WindowedMinimiseAndRestore",
                  false,
                  {Window(Type::Minimized), Window(Type::Minimized), Window(Type::Restored)},
                  {kMinimisedMsg, kRestoredMsg}},
        FocusCase{"RestoredWhileShownIsNothing", true, {Window(Type::Restored), Window(Type::FocusGained)}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The window's size --------------------------------------------------------

TEST_F(Sdl2EventsTest, ASizeChangeWhileTheScreenIsLentLosesAndRetakesTheDisplayOnce) {
  Sdl2ProbeWindow window;
  window.screenLent = true;
  Sdl2EventProbe probe(window);
  ASSERT_TRUE(probe.Started());
  ASSERT_TRUE(probe.Pump({Window(Type::SizeChanged)}));
  EXPECT_EQ(Taken(), (std::vector<Message>{kMinimisedMsg, kRestoredMsg}));
  EXPECT_FALSE(probe.ScreenLent());
  // Nothing is lent any more: a further change is nothing to the display.
  ASSERT_TRUE(probe.Pump({Window(Type::SizeChanged)}));
  EXPECT_EQ(Taken(), std::vector<Message>{});
}

TEST_F(Sdl2EventsTest, ASizeChangeIsNothingWhenNotLentOrWhileMinimised) {
  {
    Sdl2EventProbe probe(Sdl2ProbeWindow{});
    ASSERT_TRUE(probe.Pump({Window(Type::SizeChanged)}));
    EXPECT_EQ(Taken(), std::vector<Message>{});
  }
  Sdl2ProbeWindow lent;
  lent.screenLent = true;
  Sdl2EventProbe probe(lent);
  ASSERT_TRUE(probe.Pump({Window(Type::Minimized), Window(Type::SizeChanged)}));
  EXPECT_EQ(Taken(), std::vector<Message>{kMinimisedMsg});
  EXPECT_TRUE(probe.ScreenLent());
}

// ---- Closing ------------------------------------------------------------------

TEST_F(Sdl2EventsTest, ACloseRequestIsOneCloseMessage) {
  Sdl2EventProbe probe(Sdl2ProbeWindow{});
  ASSERT_TRUE(probe.Started());
  // SDL sends the window's close and then its quit for one request.
  ASSERT_TRUE(probe.Pump({Window(Type::WindowClose), Window(Type::Quit)}));
  EXPECT_EQ(Taken(), std::vector<Message>{kCloseMsg});
  ASSERT_TRUE(probe.Pump({Window(Type::Quit), Window(Type::WindowClose), Window(Type::Quit)}));
  EXPECT_EQ(Taken(), std::vector<Message>{kCloseMsg});
  // A request in a later pump is a request of its own.
  ASSERT_TRUE(probe.Pump({Window(Type::Quit)}));
  EXPECT_EQ(Taken(), std::vector<Message>{kCloseMsg});
}

// ---- The mouse ----------------------------------------------------------------

TEST_F(Sdl2EventsTest, TheMouseIsInDisplayPixelsThroughTheLetterbox) {
  // 800 x 600 shown in 1280 x 1024: scaled by 1.6, bars of 32 rows.
  Sdl2ProbeWindow window;
  window.windowWidth = 1280;
  window.windowHeight = 1024;
  Sdl2EventProbe probe(window);
  ASSERT_TRUE(probe.Started());
  struct Step {
    Sdl2ProbeEvent event;
    UINT message;  // the last message it gives; 0: none at all
    int x, y;
  };
  const Step steps[] = {
      {{Type::MouseMotion, 0, false, "", 640, 512}, WM_MOUSEMOVE, 400, 300},
      {{Type::MouseButtonDown, 0, false, "", 16, 48, 1}, WM_LBUTTONDOWN, 10, 10},
      {{Type::MouseButtonUp, 0, false, "", 16, 48, 1}, WM_LBUTTONUP, 10, 10},
      {{Type::MouseButtonDown, 0, false, "", 1279, 1023, 3}, WM_RBUTTONDOWN, 799, 599},
      {{Type::MouseButtonUp, 0, false, "", 0, 0, 3}, WM_RBUTTONUP, 0, 0},  // in the bar: the edge
      {{Type::MouseButtonDown, 0, false, "", 10, 10, 2}, 0, 0, 0},          // middle: not taken
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    ASSERT_TRUE(probe.Pump({step.event}));
    const std::vector<Message> taken = Taken();
    if (step.message == 0) {
      EXPECT_EQ(taken, std::vector<Message>{});
      continue;
    }
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, step.message);
    EXPECT_EQ(taken.back().lParam, MAKELPARAM(step.x, step.y));
  }
}

}  // namespace
}  // namespace drelk::platform
