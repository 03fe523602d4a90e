// The primary surface in memory the screen lends (the SDL2 backend's window
// surface): frames still reach the screen, a restored display maps afresh,
// and nothing touches the lent memory once it is given back. The headless
// screen frees its memory on every unmap and remap, so a stale pointer is
// caught by the address sanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "display/display.h"
#include "draw/rect.h"
#include "platform/test_support.h"
#include "tests/support/shell_fixture.h"

namespace {

using drelk::testing::ScreenMappings;

class ScreenMappingTest : public shell_test::ShellDisplayTest {
 protected:
  void SetUp() override {
    ShellDisplayTest::SetUp();
    drelk::testing::SetScreenMapping(true);
  }

  // Every pixel of the last frame the screen showed, at 32 bits.
  static bool FrameIsAll(std::uint32_t value) {
    const drelk::testing::FrameRecord frame = drelk::testing::LastFrame();
    if (frame.width != 800 || frame.height != 600 || frame.bitsPerPixel != 32) return false;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        std::uint32_t p;
        std::memcpy(&p, frame.pixels.data() + static_cast<std::size_t>(y) * frame.pitch + 4u * x, 4);
        if (p != value) return false;
      }
    return true;
  }

  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
};

TEST_F(ScreenMappingTest, FramesReachTheLentScreen) {
  ASSERT_TRUE(StartDisplay(32));
  EXPECT_EQ(ScreenMappings().maps, 1);
  FillBox(0, 0, 800, 600, 0x123456);
  PresentCanvas();
  EXPECT_TRUE(FrameIsAll(0x123456));
}

TEST_F(ScreenMappingTest, ARestoredDisplayMapsAfreshAndStillShowsFrames) {
  ASSERT_TRUE(StartDisplay(32));
  drelk::testing::PostMinimise();
  Pump();
  EXPECT_EQ(AppActive, 0);
  EXPECT_EQ(PrimarySurface->IsLost(), DDERR_SURFACELOST);
  drelk::testing::PostRestore();
  Pump();
  ASSERT_EQ(AppActive, 1);
  ASSERT_TRUE(RestoreSurfaces());
  EXPECT_EQ(PrimarySurface->IsLost(), DD_OK);
  EXPECT_EQ(ScreenMappings().maps, 2);
  FillBox(0, 0, 800, 600, 0x00ABCDEF);
  PresentCanvas();
  EXPECT_TRUE(FrameIsAll(0x00ABCDEF));
}

TEST_F(ScreenMappingTest, ReleasingTheDisplayGivesTheScreenBackOnce) {
  ASSERT_TRUE(StartDisplay(32));
  ReleaseDirectDraw();
  EXPECT_EQ(ScreenMappings().unmaps, 1);
  EXPECT_EQ(PrimarySurface, nullptr);
}

TEST_F(ScreenMappingTest, APrimaryThatOutlivesItsDeviceIsLostForGood) {
  ASSERT_TRUE(StartDisplay(32));
  // The device goes first; the surfaces the system still holds must fail
  // safely instead of writing into the screen memory that went with it.
  DirectDraw->Release();
  DirectDraw = nullptr;
  EXPECT_EQ(ScreenMappings().unmaps, 1);
  RECT all{0, 0, 800, 600};
  EXPECT_EQ(PrimarySurface->BltFast(0, 0, Canvas, &all, DDBLTFAST_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(PrimarySurface->Restore(), DDERR_INVALIDOBJECT);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  EXPECT_EQ(PrimarySurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  for (LPDIRECTDRAWSURFACE7* s : {&PrimarySurface, &Canvas, &ColorProbe}) {
    (*s)->Release();
    *s = nullptr;
  }
  FlipBuffer = nullptr;
}

TEST_F(ScreenMappingTest, WithoutScreenMemoryThePrimaryKeepsItsOwn) {
  drelk::testing::SetScreenMapping(false);
  ASSERT_TRUE(StartDisplay(32));
  EXPECT_EQ(ScreenMappings().maps, 0);
  FillBox(0, 0, 800, 600, 0x00FF00);
  PresentCanvas();
  EXPECT_TRUE(FrameIsAll(0x00FF00));
}

}  // namespace
