// The program entry and the main loop, driven on the headless backend: how a
// run ends (Esc, QuitRequested, the desktop's close), what the loop does
// while the window is minimised, the window procedure's handling of
// WM_ACTIVATE, the shutdown order, and the one message box of a failed
// display start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/cp1251.h"
#include "platform/win32/window_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wave_files.h"
#include "tests/support/shell_fixture.h"

namespace {

using drelk_test::MakeGameWindow;
using shell_test::JournalLinesStartingWith;
using shell_test::ShellTest;
using shell_test::Watchdog;
namespace dt = drelk::testing;

// The frame routine WinMain calls in these tests. Each pass runs the test's
// action for that pass, then presents the canvas as a frame would. A run
// that the test did not end is ended after kSafetyPasses.
constexpr int kSafetyPasses = 50;

struct PassRecord {
  bool windowAlive;
  std::uint8_t appActive;
};

struct FrameScript {
  int passes = 0;
  void (*action)(int pass) = nullptr;
  std::vector<PassRecord> records;
};

FrameScript g_script;

void ScriptedFrame() {
  ++g_script.passes;
  g_script.records.push_back(PassRecord{IsWindow(MainWindow) != 0, AppActive});
  if (g_script.action) g_script.action(g_script.passes);
  PresentCanvas();
  if (g_script.passes >= kSafetyPasses) QuitRequested = 1;
}

class WinMainTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_script = FrameScript{};
    SetFrameRoutine(ScriptedFrame);
  }

  int Run(void (*action)(int pass)) {
    g_script.action = action;
    dt::EnableJournal(true);
    // A loop that idles for ever (inactive, nothing to wake it) calls no
    // frame routine, so the safety net cannot end it; the watchdog does.
    const Watchdog watchdog("WinMain");
    return WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  }

  // After WinMain returned: the window is gone and every display object is
  // released.
  static void ExpectNothingLeft() {
    EXPECT_FALSE(IsWindow(MainWindow));
    EXPECT_EQ(AppActive, 0);
    EXPECT_EQ(DirectDraw, nullptr);
    EXPECT_EQ(PrimarySurface, nullptr);
    EXPECT_EQ(Canvas, nullptr);
    EXPECT_EQ(dt::VideoMemoryInUse(), 0u);
  }
  // ... and the loop ended on the quit message, so none is left waiting.
  static void ExpectEndedCleanly() {
    ExpectNothingLeft();
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "a message was left: " << msg.message;
  }
};

// ---- How a run ends ---------------------------------------------------------

struct EndCase {
  const char* name;
  void (*action)(int pass);
  int expectedPasses;  // frame routine calls before the loop ended
};

constexpr int kEndPass = 3;

class RunEnds : public WinMainTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunEnds, DestroysOnceReleasesEverythingAndReturnsZero) {
  const EndCase& c = GetParam();
  EXPECT_EQ(Run(c.action), 0);
  EXPECT_EQ(g_script.passes, c.expectedPasses);
  EXPECT_EQ(dt::FramesPresented(), c.expectedPasses);
  EXPECT_FALSE(FatalErrorShown);
  EXPECT_FALSE(RunFailed);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
  ExpectEndedCleanly();
  // One destruction, then the display's releases, then sound's, then
  // input's (DirectInput was made; no controller is attached), then the quit
  // message. Nothing the loop does after that reaches the platform.
  const std::vector<std::string> expected = {
      "DestroyWindow",
      "Release surface 800x600 primary",
      "Release surface 800x600 video",
      "Release surface 16x16 video",
      "Release DirectDraw",
      "Release DirectSound",
      "Release DirectInput",
      "PostQuitMessage 0",
  };
  const auto journal = dt::Journal();
  const auto destroyed = std::find(journal.begin(), journal.end(), "DestroyWindow");
  ASSERT_NE(destroyed, journal.end());
  EXPECT_EQ(std::vector<std::string>(destroyed, journal.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, RunEnds,
    ::testing::Values(
        // Esc held from a chosen pass on: the window goes on that pass.
        EndCase{"EscHeld",
                [](int pass) {
                  if (pass == kEndPass) dt::SetKey(VK_ESCAPE, true);
                },
                kEndPass},
        // Code built on the system asks to end.
        EndCase{"QuitRequested",
                [](int pass) {
                  if (pass == kEndPass) QuitRequested = 1;
                },
                kEndPass},
        // Esc and F12 in one pass: destroyed, and nothing (no screenshot,
        // no further frame) touches the released display.
        EndCase{"EscAndF12",
                [](int pass) {
                  if (pass == kEndPass) {
                    dt::SetKey(VK_F12, true);
                    dt::SetKey(VK_ESCAPE, true);
                  }
                },
                kEndPass},
        // The window manager's close: WM_CLOSE arrives on the next pass and
        // the default procedure destroys the window; no frame follows.
        EndCase{"DesktopClose",
                [](int pass) {
                  if (pass == kEndPass) dt::PostClose();
                },
                kEndPass},
        // A key other than Esc changes nothing.
        EndCase{"OtherKeysOnlyUntilQuit",
                [](int pass) {
                  if (pass == 2) dt::SetKey(VK_RETURN, true);
                  if (pass == 2) dt::SetKey(VK_SPACE, true);
                  if (pass == 6) QuitRequested = 1;
                },
                6}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WinMainTest, EscWhileMinimisedWaitsUntilTheWindowIsActiveAgain) {
  // On pass 2: the window is minimised, Esc goes down, a few other messages
  // keep the loop busy while minimised, then the window comes back.
  const int result = Run([](int pass) {
    if (pass != 2) return;
    dt::PostMinimise();
    dt::PostKeyEvent(VK_ESCAPE, true);
    for (int i = 0; i < 5; ++i) dt::PostMouseMove(i, i);
    dt::PostRestore();
  });
  EXPECT_EQ(result, 0);
  // Esc was down through every minimised pass, yet the window lived until the
  // first active pass after the restore.
  ASSERT_EQ(g_script.passes, 3);
  EXPECT_TRUE(g_script.records[2].windowAlive);
  EXPECT_EQ(g_script.records[2].appActive, 1);
  EXPECT_EQ(dt::FramesPresented(), 3);
  ExpectEndedCleanly();
}

TEST_F(WinMainTest, MinimisedLoopRendersNothingAndRestoresBeforeDrawing) {
  static bool canvasLostAtResume;
  canvasLostAtResume = true;
  const int result = Run([](int pass) {
    if (pass == 1) {
      dt::PostMinimise();
      for (int i = 0; i < 3; ++i) dt::PostMouseMove(i, i);
      dt::PostRestore();
    }
    // The canvas lives in video memory, so the minimise lost it; the pass
    // that resumes must have restored it before calling the frame.
    if (pass == 2) {
      canvasLostAtResume = Canvas->IsLost() != DD_OK || PrimarySurface->IsLost() != DD_OK;
      QuitRequested = 1;
    }
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_script.passes, 2);
  EXPECT_FALSE(canvasLostAtResume);
  EXPECT_EQ(dt::FramesPresented(), 2);
}

TEST_F(WinMainTest, InactivatingActivateWithHighWordZeroKeepsFramesGoing) {
  const int result = Run([](int pass) {
    if (pass == 2) PostMessageA(MainWindow, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    if (pass == 5) QuitRequested = 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_script.passes, 5);
  for (const PassRecord& r : g_script.records) EXPECT_EQ(r.appActive, 1);
}

TEST_F(WinMainTest, LoopEndsWhenThePrimarySurfaceIsGone) {
  // No primary surface on an active pass: the loop ends at once, with no
  // message and the window still there. WinMain returns 0, but the run
  // counts as failed and stderr says why.
  ::testing::internal::CaptureStderr();
  const int result = Run([](int pass) {
    if (pass == 2) ReleaseDirectDraw();
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "game: the display has no primary surface any more\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_script.passes, 2);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
  EXPECT_TRUE(IsWindow(MainWindow));
  EXPECT_FALSE(FatalErrorShown);
  EXPECT_TRUE(RunFailed);
}

TEST_F(WinMainTest, FatalReportDuringTheLoopEndsItOnTheQuitMessage) {
  const int result = Run([](int pass) {
    if (pass == 2) ShowFatalError(MainWindow, "pWave-Open sounds");
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_script.passes, 2);
  EXPECT_TRUE(FatalErrorShown);
  const auto boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Drelk");
  ExpectEndedCleanly();
  const auto journal = dt::Journal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "DestroyWindow"), 1);
}

TEST_F(WinMainTest, DefaultFrameRoutineRunsWhenNoneIsSet) {
  // The demonstration frame presents; Esc held from the start ends the run
  // on the first pass.
  SetFrameRoutine(nullptr);
  dt::SetKey(VK_ESCAPE, true);
  const Watchdog watchdog("WinMain");
  EXPECT_EQ(WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
  EXPECT_EQ(g_script.passes, 0);
  EXPECT_GE(dt::FramesPresented(), 1);
  ExpectEndedCleanly();
}

TEST_F(WinMainTest, StartUpLeavesTheDocumentedState) {
  static std::int32_t width, height;
  static std::uint16_t depth;
  static int cursor;
  static LONG style;
  static std::uint8_t active;
  Run([](int pass) {
    if (pass == 1) {
      width = ScreenWidth;
      height = ScreenHeight;
      depth = ColorDepth;
      cursor = dt::CursorShowCount();
      style = GetWindowLongA(MainWindow, GWL_STYLE);
      active = AppActive;
      // The 1000 ms timer's message comes through the loop and changes nothing.
      dt::AdvanceClock(1000);
    }
    if (pass == 3) QuitRequested = 1;
  });
  EXPECT_EQ(g_script.passes, 3);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(depth, 32);
  EXPECT_EQ(active, 1);  // shown, so activated, before the display started
  EXPECT_NE(static_cast<DWORD>(style) & WS_POPUP, 0u);
  EXPECT_LT(cursor, 0);  // hidden for the whole run
  EXPECT_EQ(dt::DisplayDepth(), 0);  // given back at shutdown
}

// WinMain returns 0 with no box, but the run counts as failed (the process
// exits 1) and stderr says which step.
TEST_F(WinMainTest, WindowFailuresReturnZeroWithoutABoxButFail) {
  const struct {
    const char* call;
    const char* gameName;  // null: the game did not name itself
    const char* line;
  } kCases[] = {
      {"RegisterClassA", nullptr, "game: the window class \"game\" could not be registered\n"},
      {"CreateWindowExA", nullptr, "game: the window \"game\" could not be created\n"},
      // A named game's window has its name; the class stays "game".
      {"RegisterClassA", "orbits", "orbits: the window class \"game\" could not be registered\n"},
      {"CreateWindowExA", "orbits", "orbits: the window \"orbits\" could not be created\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.call);
    dt::UseHeadlessBackend();
    drelk_test::ResetSystemGlobals();
    SetGameName(c.gameName);
    SetFrameRoutine(ScriptedFrame);
    g_script = FrameScript{};
    dt::FailNextCall(c.call);
    const Watchdog watchdog("WinMain");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(g_script.passes, 0);
    EXPECT_TRUE(dt::MessageBoxesShown().empty());
    EXPECT_FALSE(FatalErrorShown);
    EXPECT_TRUE(RunFailed);
    EXPECT_EQ(DirectDraw, nullptr);
  }
}

// ---- A failed display start-up ----------------------------------------------

// "Программа прервана\nОшибка в <label>" in Windows-1251 bytes.
std::string FatalText(const char* label) {
  const std::u32string prefix = U"Программа прервана\nОшибка в ";
  std::string bytes;
  for (char32_t c : prefix) bytes.push_back(static_cast<char>(drelk::platform::UnicodeToCp1251(c)));
  return bytes + label;
}

constexpr std::size_t kScreenBytes = 800u * 600u * 4u;

struct StartFailure {
  const char* name;
  const char* failCall;  // null: no fault injected
  int failCount;
  std::int32_t surfaceMemory;
  std::size_t videoBudget;  // 0: the default
  std::vector<int> depths;  // empty: the default
  const char* label;
};

class DisplayStartFails : public WinMainTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(DisplayStartFails, OneBoxNamesTheStepAndNothingIsLeft) {
  const StartFailure& c = GetParam();
  if (c.failCall) dt::FailNextCall(c.failCall, c.failCount);
  if (c.videoBudget) dt::SetVideoMemoryBudget(c.videoBudget);
  if (!c.depths.empty()) dt::SetSupportedDepths(c.depths);
  SurfaceMemory = c.surfaceMemory;

  EXPECT_EQ(Run(nullptr), 0);
  EXPECT_TRUE(FatalErrorShown);
  EXPECT_TRUE(RunFailed);
  EXPECT_EQ(g_script.passes, 0);
  const auto boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, FatalText(c.label));
  EXPECT_EQ(boxes[0].caption, "Drelk");
  ExpectNothingLeft();
  EXPECT_EQ(ColorProbe, nullptr);
  EXPECT_EQ(FlipBuffer, nullptr);
  EXPECT_EQ(dt::DisplayDepth(), 0);
  // WinMain returns at once: the quit message the destruction posted waits.
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  // The display was given back before the box went up: nothing is released
  // after it.
  const auto order = JournalLinesStartingWith({"Release", "MessageBoxA"});
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), "MessageBoxA");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DisplayStartFails,
    ::testing::Values(
        StartFailure{"DirectDrawCreate", "DirectDrawCreateEx", 1, 3, 0, {}, "DirectDrawCreate"},
        StartFailure{"SetCooperativeLevel", "SetCooperativeLevel", 1, 3, 0, {}, "SetCooperativeLevel"},
        StartFailure{"SetDisplayMode", "SetDisplayMode", 1, 3, 0, {}, "SetDisplayMode"},
        StartFailure{"DepthNotOffered", nullptr, 0, 3, 0, {8, 16}, "SetDisplayMode"},
        StartFailure{"PrimarySurface", "CreateSurface", 1, 3, 0, {}, "CreateMainSurfaces"},
        StartFailure{"BackBuffer", "GetAttachedSurface", 1, 3, 0, {}, "CreateMainSurfaces"},
        // Video only, and room for the primary chain but not the canvas.
        StartFailure{"CanvasNoVideoRoom", nullptr, 0, 2, 2 * kScreenBytes + 4096, {}, "CreateMainSurfaces"},
        // Video only, room for the chain and the canvas but not the probe.
        StartFailure{"ProbeNoVideoRoom", nullptr, 0, 2, 3 * kScreenBytes + 512, {}, "CreateMainSurfaces"},
        // No placement policy: no off-screen surface at all.
        StartFailure{"NoPolicy", nullptr, 0, 0, 0, {}, "CreateMainSurfaces"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The window procedure ---------------------------------------------------

struct ActivateCase {
  WORD low;
  WORD high;
  std::uint8_t expected;
};

std::string ActivateName(const ActivateCase& c) {
  static const char* const kLow[] = {"Inactive", "Active", "ClickActive"};
  return std::string(kLow[c.low]) + "_High" + std::to_string(c.high);
}

class ActivateMessage : public ShellTest, public ::testing::WithParamInterface<ActivateCase> {};

TEST_P(ActivateMessage, OnlyTheHighWordDecides) {
  const ActivateCase& c = GetParam();
  MainWindow = MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  for (std::uint8_t before : {std::uint8_t{0}, std::uint8_t{1}}) {
    AppActive = before;
    EXPECT_EQ(WindowProc(MainWindow, WM_ACTIVATE, MAKEWPARAM(c.low, c.high), 0), 0);
    EXPECT_EQ(AppActive, c.expected) << "from " << int(before);
  }
  EXPECT_TRUE(IsWindow(MainWindow));
}

INSTANTIATE_TEST_SUITE_P(Words, ActivateMessage,
                         ::testing::Values(ActivateCase{WA_INACTIVE, 0, 1}, ActivateCase{WA_ACTIVE, 0, 1},
                                           ActivateCase{WA_CLICKACTIVE, 0, 1},
                                           ActivateCase{WA_INACTIVE, 1, 0}, ActivateCase{WA_ACTIVE, 1, 0},
                                           ActivateCase{WA_ACTIVE, 0xFFFF, 0}),
                         [](const auto& p) { return ActivateName(p.param); });

TEST_F(ShellTest, ShowingTheWindowActivatesItBeforeTheDisplayStarts) {
  MainWindow = MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  EXPECT_EQ(AppActive, 0);
  ShowWindow(MainWindow, SW_SHOWDEFAULT);
  EXPECT_EQ(AppActive, 1);
}

TEST_F(ShellTest, InputAndTimerMessagesAreTakenNotDefaulted) {
  MainWindow = MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  AppActive = 1;
  drelk::testing::EnableJournal(true);
  // The default procedure answers these with 0 as well: only the journal
  // tells a message WindowProc took from one it passed on.
  for (UINT message : {WM_TIMER, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                       WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_ACTIVATE}) {
    drelk::testing::ClearJournal();
    EXPECT_EQ(WindowProc(MainWindow, message, 1, 0), 0) << message;
    EXPECT_EQ(JournalLinesStartingWith({"DefWindowProcA"}), std::vector<std::string>{}) << message;
  }
  EXPECT_TRUE(IsWindow(MainWindow));
  EXPECT_EQ(AppActive, 1);
  // Any other message does reach it.
  drelk::testing::ClearJournal();
  EXPECT_EQ(WindowProc(MainWindow, 0x0405, 0, 0), 0);
  EXPECT_EQ(JournalLinesStartingWith({"DefWindowProcA"}), std::vector<std::string>{"DefWindowProcA 0x0405"});
  // WM_CLOSE goes to the default procedure, which destroys the window.
  drelk::testing::ClearJournal();
  EXPECT_EQ(WindowProc(MainWindow, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(JournalLinesStartingWith({"DefWindowProcA"}), std::vector<std::string>{"DefWindowProcA 0x0010"});
  EXPECT_FALSE(IsWindow(MainWindow));
  EXPECT_EQ(AppActive, 0);
  drelk::testing::EnableJournal(false);
}

TEST_F(ShellTest, PumpMessageTakesOneMessageAndStopsOnQuit) {
  MainWindow = MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  EXPECT_FALSE(PumpMessage());  // nothing waiting

  // An ordinary message is dispatched: WM_ACTIVATE reaches WindowProc.
  PostMessageA(MainWindow, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
  PostMessageA(MainWindow, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
  EXPECT_FALSE(PumpMessage());
  EXPECT_EQ(AppActive, 1);  // one message per call
  EXPECT_FALSE(PumpMessage());
  EXPECT_EQ(AppActive, 0);

  PostQuitMessage(0);
  EXPECT_TRUE(PumpMessage());
  EXPECT_FALSE(PumpMessage());  // the quit message was taken
}

// ---- The shutdown order -----------------------------------------------------

// The display's objects in their release order, then (once those services
// exist) sound's, then input's, then the quit message. Both the window's
// destruction and a fatal report release in this order.
enum class Shutdown { DestroyWindow, FatalReport };

class ReleaseOrder : public shell_test::ShellDisplayTest, public ::testing::WithParamInterface<Shutdown> {};

TEST_P(ReleaseOrder, DisplayInOrderThenQuitMessage) {
  ASSERT_TRUE(StartDisplay(8));
  // The palette of 8-bit mode and two sprite table entries, so every kind
  // of display object is there to be released.
  ASSERT_NE(Palette, nullptr);
  SpriteSurfaces[0] = CreateSpriteSurface(3, 3);
  SpriteSurfaces[1] = CreateSpriteSurface(5, 7);
  ASSERT_NE(SpriteSurfaces[0], nullptr);
  ASSERT_NE(SpriteSurfaces[1], nullptr);
  SpriteCount = 2;
  // And a joystick, so input has its device and DirectInput to release.
  dt::AttachVirtualJoystick();
  ASSERT_EQ(InitDirectInput(MainWindow), 1);

  dt::EnableJournal(true);
  if (GetParam() == Shutdown::DestroyWindow)
    DestroyWindow(MainWindow);
  else
    ShowFatalError(MainWindow, "SetDisplayMode");

  const std::vector<std::string> expected = {
      "Release surface 800x600 primary",
      "Release surface 800x600 video",  // the canvas
      "Release palette",
      "Release surface 3x3 video",
      "Release surface 5x7 video",
      "Release surface 16x16 video",  // the colour probe
      "Release DirectDraw",
      // Sound's releases come here.
      "Release DirectInputDevice",
      "Release DirectInput",
      "PostQuitMessage 0",
  };
  EXPECT_EQ(JournalLinesStartingWith({"Release", "PostQuitMessage"}), expected);
  EXPECT_EQ(SpriteSurfaces[0], nullptr);
  EXPECT_EQ(SpriteSurfaces[1], nullptr);
  EXPECT_EQ(SpriteCount, 2);  // the count is game code's
  EXPECT_EQ(Palette, nullptr);
  EXPECT_EQ(AppActive, 0);
  EXPECT_FALSE(IsWindow(MainWindow));
  EXPECT_EQ(dt::VideoMemoryInUse(), 0u);
  if (GetParam() == Shutdown::FatalReport) {
    // The box goes up after every service is given back, before the window goes.
    EXPECT_EQ(JournalLinesStartingWith({"Release DirectDraw", "Release DirectInput", "MessageBoxA", "DestroyWindow"}),
              (std::vector<std::string>{"Release DirectDraw", "Release DirectInputDevice", "Release DirectInput",
                                        "MessageBoxA", "DestroyWindow"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ReleaseOrder, ::testing::Values(Shutdown::DestroyWindow, Shutdown::FatalReport),
                         [](const auto& p) {
                           return std::string(p.param == Shutdown::DestroyWindow ? "Destroy" : "Fatal");
                         });

TEST_F(ShellTest, FatalReportFitsTheLongestLabelAndASecondStaysOffScreen) {
  MainWindow = MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  ShowWindow(MainWindow, SW_SHOW);
  dt::EnableJournal(true);
  ShowFatalError(MainWindow, "CreateDirectDrawPalette");
  const auto boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, FatalText("CreateDirectDrawPalette"));
  EXPECT_TRUE(FatalErrorShown);
  EXPECT_FALSE(IsWindow(MainWindow));
  // A second report, with the quit message already posted, shows nothing.
  ShowFatalError(MainWindow, "InitDirectDraw");
  EXPECT_EQ(dt::MessageBoxesShown().size(), 1u);
}

TEST_F(ShellTest, FatalReportTakesALabelOfAnyLength) {
  // Game code reports its own steps too; a long label must neither run past
  // the message buffer nor lose the text in front of it.
  MainWindow = MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  const std::string longLabel(600, 'x');
  ShowFatalError(MainWindow, longLabel.c_str());
  auto boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, FatalText(longLabel.c_str()));

  // Longer than the formatter writes: cut, the front kept.
  dt::UseHeadlessBackend();
  MainWindow = MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  const std::string hugeLabel(5000, 'y');
  ShowFatalError(MainWindow, hugeLabel.c_str());
  boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(FatalText("yyy"), 0), 0u);
  EXPECT_LT(boxes[0].text.size(), hugeLabel.size());
}

// ---- The fatal report's line on stderr ---------------------------------------

struct FatalLineCase {
  const char* name;
  const char* gameName;  // null: the game did not name itself
  const char* label;     // Windows-1251
  const char* file;      // null: no cause noted
  const char* cause;
  const char* line;      // UTF-8
};

class FatalLine : public ShellTest, public ::testing::WithParamInterface<FatalLineCase> {};

TEST_P(FatalLine, NamesTheGameTheLabelTheFileAndTheCauseWhileTheBoxKeepsItsText) {
  const FatalLineCase& c = GetParam();
  SetGameName(c.gameName);
  MainWindow = MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  ShowWindow(MainWindow, SW_SHOW);
  if (c.file) NoteFailureCause(c.file, c.cause);
  ::testing::internal::CaptureStderr();
  ShowFatalError(MainWindow, c.label);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
  const auto boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, FatalText(c.label));
  EXPECT_EQ(boxes[0].caption, "Drelk");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FatalLine,
    ::testing::Values(
        FatalLineCase{"LabelOnly", nullptr, "InitDirectSound", nullptr, nullptr, "game: InitDirectSound\n"},
        FatalLineCase{"EmptyNameIsGame", "", "SetDisplayMode", nullptr, nullptr, "game: SetDisplayMode\n"},
        FatalLineCase{"MissingFile", "bounce", "pWave-Open sounds", "bounce/ping.wav", "no such file",
                      "bounce: pWave-Open sounds: bounce/ping.wav: no such file\n"},
        // The game's own label is the file's name: said once.
        FatalLineCase{"LabelIsTheFile", "bounce", "bounce/ball.bmp", "bounce/ball.bmp", "no such file",
                      "bounce: bounce/ball.bmp: no such file\n"},
        FatalLineCase{"CauseWithoutFile", "tone", "pWave-Open sounds", "", "24-bit samples",
                      "tone: pWave-Open sounds: 24-bit samples\n"},
        // A game's own label in Russian: the terminal gets UTF-8.
        FatalLineCase{"RussianLabel", "board", "\xCA\xE8\xF1\xF2\xFC", nullptr, nullptr, "board: Кисть\n"},
        // A name longer than the shell keeps is cut, never overrun.
        FatalLineCase{"LongName", "a-game-whose-name-runs-on-far-beyond-what-any-window-title-needs-to-be",
                      "pWave", nullptr, nullptr,
                      "a-game-whose-name-runs-on-far-beyond-what-any-window-title-need: pWave\n"},
        // Cut where a character begins: 31 two-byte letters fit, not the 32nd's first byte.
        FatalLineCase{"LongNameInUtf8", "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", "pWave", nullptr, nullptr,
                      "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ: pWave\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WinMainTest, AFailedDisplayStartWritesOneLineAndTheCauseIsForgotten) {
  // The display's own report names the step; the shell's "InitDirectDraw"
  // that follows shows no box, and writes no second line either.
  SetGameName("bounce");
  NoteFailureCause("bounce/sky.bmp", "bit count 12");
  dt::FailNextCall("SetDisplayMode");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(nullptr), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "bounce: SetDisplayMode: bounce/sky.bmp: bit count 12\n");
  ASSERT_EQ(dt::MessageBoxesShown().size(), 1u);
  // A report of the next run says nothing of the old cause.
  dt::UseHeadlessBackend();
  MainWindow = MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  ::testing::internal::CaptureStderr();
  ShowFatalError(MainWindow, "pWave");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "bounce: pWave\n");
}

TEST_F(WinMainTest, TheWindowIsTitledWithTheGamesName) {
  static std::string title;
  SetGameName("bounce");
  Run([](int pass) {
    if (pass == 1) {
      title = drelk::platform::LookOfWindow(MainWindow).title;
      QuitRequested = 1;
    }
  });
  EXPECT_EQ(title, "bounce");
  EXPECT_STREQ(GameName(), "bounce");
  title.clear();
  SetGameName(nullptr);  // back to the design's name
  dt::UseHeadlessBackend();
  g_script = FrameScript{};
  Run([](int pass) {
    if (pass == 1) {
      title = drelk::platform::LookOfWindow(MainWindow).title;
      QuitRequested = 1;
    }
  });
  EXPECT_EQ(title, "game");
}

// ---- Runs one after another in one process ----------------------------------

// What one run saw of the system's state, for comparing runs.
struct RunSeen {
  int passes = 0;
  std::int32_t firstDraws[3] = {};
  std::int32_t slot = -1;  // LoadNextSound's slot on the first pass
  std::uint8_t joystick = 0;
};

RunSeen g_seen;

void SeeingFrame() {
  ++g_seen.passes;
  if (g_seen.passes == 1) {
    for (std::int32_t& draw : g_seen.firstDraws) draw = Random(0, 1000000);
    g_seen.slot = LoadNextSound("tone.wav");
    g_seen.joystick = JoystickPresent;
  }
  PresentCanvas();
  if (g_seen.passes == 3) QuitRequested = 1;
}

// A game's tests run WinMain again and again in one process, with only
// UseHeadlessBackend between the runs, as the public test header says.
TEST(RunsInOneProcess, EachRunAfterUseHeadlessBackendStartsAsTheFirst) {
  drelk_test::ScratchDir dir;
  dir.Enter();
  const auto tone = drelk_test::WaveBytes(drelk_test::Pcm16(drelk_test::Tone(440, 44100, 441, 0.5)));
  ASSERT_TRUE(drelk_test::WriteBytes("tone.wav", tone));
  const auto run = [] {
    g_seen = RunSeen{};
    SetFrameRoutine(SeeingFrame);
    const Watchdog watchdog("WinMain");
    return WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  };

  // A first run with a joystick, which ends on QuitRequested.
  dt::UseHeadlessBackend();
  dt::AttachVirtualJoystick();
  EXPECT_EQ(run(), 0);
  const RunSeen first = g_seen;
  EXPECT_EQ(first.passes, 3);
  EXPECT_EQ(first.slot, 0);
  EXPECT_EQ(first.joystick, 1);

  // A failed run: the display refuses its mode.
  dt::UseHeadlessBackend();
  dt::FailNextCall("SetDisplayMode");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(RunFailed);
  EXPECT_TRUE(FatalErrorShown);
  EXPECT_EQ(ScreenWidth, 800);

  // Between runs every global is back at its start.
  dt::UseHeadlessBackend();
  EXPECT_FALSE(RunFailed);
  EXPECT_FALSE(FatalErrorShown);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_EQ(JoystickPresent, 0);
  EXPECT_EQ(MainWindow, nullptr);
  EXPECT_EQ(ScreenWidth, 1024);
  EXPECT_EQ(ScreenHeight, 768);
  EXPECT_EQ(ColorDepth, 16);
  EXPECT_EQ(NextSoundSlot, 0);
  EXPECT_EQ(DirectSound, nullptr);
  EXPECT_EQ(DirectInput, nullptr);

  // And a normal run, without a joystick, goes as the first did.
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(RunFailed);
  EXPECT_FALSE(FatalErrorShown);
  EXPECT_EQ(g_seen.passes, 3);  // not ended at once by the first run's QuitRequested
  EXPECT_EQ(g_seen.slot, 0);
  EXPECT_EQ(g_seen.joystick, 0);
  EXPECT_EQ(std::vector<std::int32_t>(std::begin(g_seen.firstDraws), std::end(g_seen.firstDraws)),
            std::vector<std::int32_t>(std::begin(first.firstDraws), std::end(first.firstDraws)));
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
  dt::UseHeadlessBackend();
  SetFrameRoutine(nullptr);
}

}  // namespace
