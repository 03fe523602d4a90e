// The SDL2 video backend's window memory when the display mode changes: the
// primary surface draws straight into the window's surface, and a mode of
// another size makes a new window. The surface the primary drew into goes
// with the old window, so the display counts as lost: nothing is drawn into
// memory that is gone, and once restored the frames reach the new window.
//
// SDL's "offscreen" video driver stands in for a desktop (no display is
// needed): its windows have surfaces in memory, which the test reads.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/winmain.h"
#include "display/colors.h"
#include "display/display.h"
#include "draw/rect.h"
#include "platform/backend/video.h"
#include "platform/test_support.h"
#include "tests/support/game_display.h"
#include "tests/support/system_globals.h"

namespace {

namespace dt = drelk::testing;

// The one window SDL has open, if any.
SDL_Window* OpenWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

// The window surface's pixel at its centre, as 0xRRGGBB; -1 when there is
// no window or surface.
long CentrePixel() {
  SDL_Window* window = OpenWindow();
  SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!screen) return -1;
  Uint32 pixel = 0;
  const auto* row = static_cast<const Uint8*>(screen->pixels) + (screen->h / 2) * screen->pitch;
  SDL_memcpy(&pixel, row + (screen->w / 2) * screen->format->BytesPerPixel, screen->format->BytesPerPixel);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, screen->format, &r, &g, &b);
  return static_cast<long>(r) << 16 | static_cast<long>(g) << 8 | b;
}

class Sdl2DisplayMode : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    dt::UseHeadlessBackend();
    drelk_test::ResetSystemGlobals();
    ASSERT_TRUE(drelk::platform::SelectVideo("sdl2"));
  }
  void TearDown() override {
    ReleaseDirectDraw();
    if (MainWindow) DestroyWindow(MainWindow);
    drelk_test::ResetSystemGlobals();
    dt::UseHeadlessBackend();  // the SDL2 video goes, and SDL with it
    unsetenv("SDL_VIDEODRIVER");
  }

  static void ShowFrame(std::uint32_t colour) {
    FillBox(0, 0, ScreenWidth, ScreenHeight, colour);
    PresentCanvas();
  }
};

TEST_F(Sdl2DisplayMode, ANewSizeLosesTheWindowMemoryAndFramesReachTheNewWindow) {
  ASSERT_TRUE(drelk_test::StartGameDisplay(32));
  InitColors();
  ShowFrame(ColorWhite);
  ASSERT_EQ(CentrePixel(), 0xFFFFFF);

  ASSERT_EQ(DirectDraw->SetDisplayMode(1024, 768, 32, 0, 0), DD_OK);
  // The primary's memory was the old window's: lost with it, so a copy onto
  // it is refused rather than written into memory that is gone.
  EXPECT_EQ(PrimarySurface->IsLost(), DDERR_SURFACELOST);
  RECT all{0, 0, ScreenWidth, ScreenHeight};
  EXPECT_EQ(PrimarySurface->BltFast(0, 0, Canvas, &all, DDBLTFAST_WAIT | DDBLTFAST_NOCOLORKEY), DDERR_SURFACELOST);

  // The window messages of the loss and the return, as the main loop takes
  // them; then the loop's restore, and frames show on the new window.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  ASSERT_EQ(AppActive, 1);
  ASSERT_TRUE(RestoreSurfaces());
  EXPECT_EQ(PrimarySurface->IsLost(), DD_OK);
  ShowFrame(ColorRed);
  EXPECT_EQ(CentrePixel(), 0xC80000);

  // And back to a size the primary fits again.
  ASSERT_EQ(DirectDraw->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  ASSERT_TRUE(RestoreSurfaces());
  ShowFrame(ColorGreen);
  EXPECT_EQ(CentrePixel(), 0x00FF00);
}

}  // namespace
