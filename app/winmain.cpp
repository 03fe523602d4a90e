// Program entry, the window procedure, the main loop, the fatal report and
// the start-up and shutdown orders.
//
// Layer: system (application shell). Needs the display (display/) and,
// through the frame routine, the demonstration frame (app/frame.h). Every
// service is started here and released on WM_DESTROY, display first.
#include "app/winmain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/frame.h"
#include "display/bitmap.h"
#include "display/colors.h"
#include "display/display.h"
#include "input/joystick.h"
#include "input/mouse.h"
#include "platform/capture/capture.h"
#include "platform/replay/replay.h"
#include "platform/win32/cp1251.h"
#include "sound/bank.h"

HWND MainWindow = nullptr;
std::uint8_t AppActive = 0;
std::uint8_t JoystickPresent = 0;
std::uint8_t QuitRequested = 0;
std::int32_t ScreenWidth = 1024;
std::int32_t ScreenHeight = 768;
std::uint16_t ColorDepth = 16;
bool FatalErrorShown = false;
bool RunFailed = false;

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 1000;
constexpr WORD kIconResource = 101;

// "Программа прервана\nОшибка в %s" in Windows-1251: the program was
// aborted, error in the named step.
constexpr char kFatalFormat[] =
    "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 \xEF\xF0\xE5\xF0\xE2\xE0\xED\xE0\n"
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2 %s";

FrameRoutine g_frameRoutine = nullptr;

constexpr char kDefaultGameName[] = "game";
char g_gameName[64] = "game";

// The cause a loader noted for the next fatal report (NoteFailureCause).
char g_causeFile[256] = "";
char g_cause[256] = "";

// Frames a second asked for (SetFrameLimit); 0: a frame on every pass.
int g_frameLimit = 0;

// The schedule of frames under a limit, in the clock's whole milliseconds:
// frame `next` of the second that began at `start` is due at start + next *
// 1000 / limit, and each whole second moves `start` on by 1000, so the
// schedule neither drifts nor gathers the periods' fractions. A frame that
// begins a whole period late (a slow frame, the window back after a while)
// starts the schedule again from itself rather than hurrying to catch up.
struct FramePace {
  bool started = false;
  std::uint32_t start = 0;
  int next = 0;
  int limit = 0;

  std::uint32_t Due() const {
    return start + static_cast<std::uint32_t>(static_cast<std::int64_t>(next) * 1000 / limit);
  }
  // Milliseconds until the next frame is due; 0 when it is due now.
  DWORD WaitBefore(std::uint32_t now) const {
    if (!started) return 0;
    const std::int32_t left = static_cast<std::int32_t>(Due() - now);
    return left > 0 ? static_cast<DWORD>(left) : 0;
  }
  // A frame begins at `now`: the one due, or the first of a new schedule.
  void Begin(std::uint32_t now) {
    const std::int32_t period = std::max(1, 1000 / limit);
    if (!started || static_cast<std::int32_t>(now - Due()) >= period) {
      started = true;
      start = now;
      next = 0;
    }
    if (++next >= limit) {
      start += 1000;
      next -= limit;
    }
  }
};

// Releases, in the shutdown order, every service that exists.
void ReleaseServices() {
  ReleaseDirectDraw();
  ReleaseDirectSound();
  ReleaseDirectInput();
}

// A failure that ends the run without a box: one line on stderr, and the
// process exits with status 1.
void NoteSilentFailure(const char* what) {
  std::fprintf(stderr, "%s: %s\n", g_gameName, what);
  RunFailed = true;
}

// The fatal report's line: "<game>: <label>", then the file (unless the label
// is the file's name) and the cause where a loader noted them. The label is the system's text (Windows-1251,
// though every label the system passes is ASCII): UTF-8 on the terminal.
void WriteFatalLine(const char* label) {
  std::string line = g_gameName;
  line += ": ";
  line += drelk::platform::Cp1251ToUtf8(label, std::strlen(label));
  // A game whose label is the file it could not load says the name once.
  const char* file = std::strcmp(g_causeFile, label) == 0 ? "" : g_causeFile;
  for (const char* part : {file, static_cast<const char*>(g_cause)})
    if (part[0]) {
      line += ": ";
      line += part;
    }
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

}  // namespace

void SetFrameRoutine(FrameRoutine routine) { g_frameRoutine = routine; }

void SetGameName(const char* name) {
  const char* text = name && *name ? name : kDefaultGameName;
  std::size_t length = strnlen(text, sizeof g_gameName - 1);
  // Cut at the start of a UTF-8 character, never inside one.
  if (text[length] != '\0')
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  std::memcpy(g_gameName, text, length);
  g_gameName[length] = '\0';
}

const char* GameName() { return g_gameName; }

void SetFrameLimit(int framesPerSecond) { g_frameLimit = std::clamp(framesPerSecond, 0, 1000); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      AppActive = 0;
      KillTimer(MainWindow, kTimerId);
      ReleaseServices();
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      AppActive = HIWORD(wParam) == 0 ? 1 : 0;
      return 0;
    case WM_TIMER:
      return 0;
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      HandleInputMessage(message, wParam, lParam);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool PumpMessage() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) return true;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return false;
}

void NoteFailureCause(const char* file, const char* cause) {
  std::snprintf(g_causeFile, sizeof g_causeFile, "%s", file ? file : "");
  std::snprintf(g_cause, sizeof g_cause, "%s", cause ? cause : "");
}

void ShowFatalError(HWND window, const char* label) {
  if (!label) label = "";
  // One line for the step that failed. A later report in the same run (the
  // shell's "InitDirectDraw" after the display's own report) shows no box,
  // and writes no line either.
  if (!FatalErrorShown) WriteFatalLine(label);
  g_causeFile[0] = g_cause[0] = '\0';
  FatalErrorShown = true;
  RunFailed = true;
  ReleaseServices();
  ShowWindow(window, SW_HIDE);
  // wsprintfA writes up to 1024 bytes: room for that much, so a label of
  // game code's own of any length is cut there, never written past the end.
  char message[1024];
  wsprintfA(message, kFatalFormat, label);
  MessageBoxA(window, message, "Drelk", MB_OK);
  DestroyWindow(window);
}

namespace {

// The program from the window class to the end of the main loop.
void RunProgram(HINSTANCE instance, int showCommand) {
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = "game";
  wc.lpszClassName = "game";
  if (!RegisterClassA(&wc)) {
    NoteSilentFailure("the window class \"game\" could not be registered");
    return;
  }

  MainWindow = CreateWindowExA(0, "game", g_gameName, WS_POPUP, 0, 0, ScreenWidth, ScreenHeight, nullptr,
                               nullptr, instance, nullptr);
  if (!MainWindow) {
    NoteSilentFailure(("the window \"" + std::string(g_gameName) + "\" could not be created").c_str());
    return;
  }
  ShowWindow(MainWindow, showCommand);
  UpdateWindow(MainWindow);
  ShowCursor(FALSE);
  SetTimer(MainWindow, kTimerId, kTimerPeriodMs, nullptr);
  // The joystick is optional: without one the program runs on, silently.
  if (InitDirectInput(MainWindow)) JoystickPresent = 1;

  if (!InitDirectSound(MainWindow)) {
    ShowFatalError(MainWindow, "InitDirectSound");
    return;
  }
  ScreenWidth = 800;
  ScreenHeight = 600;
  ColorDepth = 32;
  if (!InitDirectDraw(MainWindow, ColorDepth)) {
    ShowFatalError(MainWindow, "InitDirectDraw");
    return;
  }
  InitColors();

  const FrameRoutine frame = g_frameRoutine ? g_frameRoutine : RenderFrame;
  FramePace pace;
  for (;;) {
    if (PumpMessage()) break;  // at most one message a pass; WM_QUIT ends the loop
    if (!AppActive) {
      // Nothing happens while the window is away but the messages: sleep
      // until the next one (a timer's at the latest) instead of polling.
      pace.started = false;
      WaitMessage();
      continue;
    }
    if (g_frameLimit > 0) {
      // Until the next frame is due, the messages only, each as it comes.
      if (pace.limit != g_frameLimit) pace = FramePace{false, 0, 0, g_frameLimit};
      const DWORD now = timeGetTime();
      const DWORD wait = pace.WaitBefore(now);
      if (wait > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
        continue;
      }
      pace.Begin(now);
    }
    if (!RestoreSurfaces()) {
      NoteSilentFailure("the display has no primary surface any more");
      break;
    }
    frame();
    if ((GetAsyncKeyState(VK_ESCAPE) & 0x8000) || QuitRequested) {
      DestroyWindow(MainWindow);
      continue;  // the display is gone: no screenshot in this pass
    }
    // Only while the canvas and the window stand: a fatal report from the
    // frame (a game's own) has released the display in this very pass.
    if ((GetAsyncKeyState(VK_F12) & 0x8000) && Canvas && IsWindow(MainWindow))
      SaveBitmapFile(0, 0, ScreenWidth, ScreenHeight, Canvas, "screen.bmp");
  }
}

}  // namespace

// A recording (DRELK_RECORD), a replay (DRELK_REPLAY) or a capture of a
// replay (DRELK_CAPTURE) covers the whole run; a replay file that is refused
// ends the run before it starts, as does a recording that cannot be written
// or a replay that left its recording. A replay of a cut-off recording that
// kept in step to where it stops returns 2, the program's exit status for
// it, after its line on stderr; its capture keeps what the recording holds.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  std::string why;
  // A capture (DRELK_CAPTURE) starts its own replay, off screen.
  if (!drelk::platform::StartCaptureFromEnvironment(&why) || !drelk::platform::StartSessionFromEnvironment(&why)) {
    NoteSilentFailure(why.c_str());
    return 0;
  }
  RunProgram(instance, showCommand);
  const bool replayed = drelk::platform::FinishReplaySession(&why);
  const bool cutOff = !replayed && drelk::platform::LastReplayOutcome().cutOff;
  std::string captureWhy;
  const bool captured = drelk::platform::FinishCapture(replayed || cutOff, &captureWhy);
  if (!replayed && !cutOff) NoteSilentFailure(why.c_str());
  if (!captured) NoteSilentFailure(captureWhy.c_str());
  if (!replayed && cutOff) {
    std::fprintf(stderr, "game: %s\n", why.c_str());
    return 2;
  }
  return 0;
}
