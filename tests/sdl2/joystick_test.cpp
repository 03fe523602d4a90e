// The joystick on SDL2's joystick driver, with SDL's virtual joystick for a
// controller: found by WinMain's start-up, named by the status line, and
// followed by ReadJoystick as its axes and buttons move.
//
// A program of its own: SDL's joystick state is the whole process's. The
// video is headless (no display is needed), the controller is SDL's.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/fps.h"
#include "app/frame.h"
#include "app/winmain.h"
#include "display/colors.h"
#include "display/display.h"
#include "display/text.h"
#include "draw/rect.h"
#include "input/joystick.h"
#include "platform/backend/joystick.h"
#include "platform/test_support.h"
#include "tests/support/game_display.h"
#include "tests/support/system_globals.h"

namespace {

namespace dt = drelk::testing;

// The canvas rows of the status line.
std::vector<std::uint32_t> StatusBand() {
  std::vector<std::uint32_t> band;
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  if (Canvas->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return band;
  for (int y = 13; y < 28; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + static_cast<std::size_t>(y) * desc.lPitch;
    for (int x = 0; x < 800; ++x) {
      std::uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      band.push_back(v);
    }
  }
  Canvas->Unlock(nullptr);
  return band;
}

struct Script {
  SDL_Joystick* pad = nullptr;
  int passes = 0;
  bool presentAtFirstFrame = false;
  bool statusNamesTheJoystick = false;
  bool statusWithoutItDiffers = false;
  std::int32_t x = 0, y = 0;
  std::uint8_t button3 = 0, left = 0, down = 0;
} g_run;

void Frame() {
  ++g_run.passes;
  if (g_run.passes == 1) {
    g_run.presentAtFirstFrame = JoystickPresent == 1;
    FpsFrameCount = 0;  // the rate holds for this frame
    FpsValue = 60;
    RenderFrame();
    const auto drawn = StatusBand();
    FillBox(0, 0, 800, 600, ColorNearBlack);
    PrintText(30, 15, 12, 0x0028FFFF, "32 Fps - 060 joystick");
    g_run.statusNamesTheJoystick = drawn == StatusBand();
    FillBox(0, 0, 800, 600, ColorNearBlack);
    PrintText(30, 15, 12, 0x0028FFFF, "32 Fps - 060");
    g_run.statusWithoutItDiffers = drawn != StatusBand();
    // Full left and down, button 3 held: seen by the next frame's read.
    SDL_JoystickSetVirtualAxis(g_run.pad, 0, -32768);
    SDL_JoystickSetVirtualAxis(g_run.pad, 1, 32767);
    SDL_JoystickSetVirtualButton(g_run.pad, 3, SDL_PRESSED);
    return;
  }
  RenderFrame();
  g_run.x = JoystickX;
  g_run.y = JoystickY;
  g_run.button3 = JoyButton3;
  g_run.left = JoyLeft;
  g_run.down = JoyDown;
  QuitRequested = 1;
}

class Sdl2Joystick : public ::testing::Test {
 protected:
  void SetUp() override {
    dt::UseHeadlessBackend();
    drelk_test::ResetSystemGlobals();
    ASSERT_TRUE(drelk::platform::SelectJoystick("sdl2"));
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 11, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    g_run = Script{};
    g_run.pad = SDL_JoystickOpen(index_);
    ASSERT_NE(g_run.pad, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    drelk_test::ResetSystemGlobals();
    if (g_run.pad) SDL_JoystickClose(g_run.pad);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    dt::UseHeadlessBackend();  // the SDL2 driver goes, stopping its subsystem
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SDL_Quit();
  }
  int index_ = -1;
};

TEST_F(Sdl2Joystick, FoundAtStartNamedInTheStatusLineAndRead) {
  SetFrameRoutine(Frame);
  EXPECT_EQ(WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
  ASSERT_EQ(g_run.passes, 2);
  EXPECT_TRUE(g_run.presentAtFirstFrame);
  EXPECT_TRUE(g_run.statusNamesTheJoystick);
  EXPECT_TRUE(g_run.statusWithoutItDiffers);
  // The range was taken at 1024 x 768 and the reading centres on 800 x 600.
  EXPECT_EQ(g_run.x, -112);
  EXPECT_EQ(g_run.y, 684);
  EXPECT_EQ(g_run.button3, 1);
  EXPECT_EQ(g_run.left, 1);
  EXPECT_EQ(g_run.down, 1);
  EXPECT_EQ(JoystickDevice, nullptr);  // released on the way out
}

TEST_F(Sdl2Joystick, UnpluggedAndPluggedBackIn) {
  MainWindow = drelk_test::MakeGameWindow();
  ASSERT_NE(MainWindow, nullptr);
  ShowWindow(MainWindow, SW_SHOW);
  ASSERT_EQ(InitDirectInput(MainWindow), 1);
  ScreenWidth = 800;
  ScreenHeight = 600;
  SDL_JoystickSetVirtualButton(g_run.pad, 3, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(g_run.pad, 0, 32767);
  ReadJoystick();
  ASSERT_EQ(JoyButton3, 1);
  ASSERT_EQ(JoyRight, 1);

  SDL_JoystickClose(g_run.pad);
  g_run.pad = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(index_), 0) << SDL_GetError();
  index_ = -1;
  ReadJoystick();
  EXPECT_EQ(JoyButton3, 0);
  EXPECT_EQ(JoyRight, 0);
  EXPECT_EQ(JoystickX, 912);  // the position stays

  index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 11, 0);
  ASSERT_GE(index_, 0) << SDL_GetError();
  g_run.pad = SDL_JoystickOpen(index_);
  ASSERT_NE(g_run.pad, nullptr);
  SDL_JoystickSetVirtualButton(g_run.pad, 2, SDL_PRESSED);
  ReadJoystick();
  EXPECT_EQ(JoyButton2, 1);
  EXPECT_EQ(JoystickX, 400);
  ReleaseDirectInput();
  DestroyWindow(MainWindow);
}

}  // namespace
