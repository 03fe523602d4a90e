// F12 in the main loop: "screen.bmp" holds the frame of the pass, written
// again on every pass F12 is held, and no screenshot is tried once a fatal
// report from the frame has released the display.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "draw/rect.h"
#include "tests/support/bitmap_files.h"
#include "tests/support/display_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace dt = drelk::testing;

int g_pass = 0;
int g_mismatches = -1;  // of the file against the canvas, checked on the next pass
bool g_fatalOnFirstPass = false;

// The number of pixels of "screen.bmp" (32 bits, bottom-up) unlike the canvas.
int MismatchesWithCanvas() {
  const drelk_test::Bytes file = drelk_test::ReadWholeFile("screen.bmp");
  if (file.size() != 1920054) return -1;
  const drelk_test::Pixels canvas = drelk_test::ReadPixels(Canvas);
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      std::uint32_t v = 0;
      std::memcpy(&v, file.data() + 54 + (static_cast<std::size_t>(599 - y) * 800 + x) * 4, 4);
      wrong += v != canvas.At(x, y);
    }
  return wrong;
}

void Frame() {
  ++g_pass;
  if (g_fatalOnFirstPass) {
    dt::SetKey(VK_F12, true);
    ShowFatalError(MainWindow, "pWave-Open sounds");  // a game's own fatal step
    return;
  }
  if (g_pass == 1) {
    drelk_test::PaintPattern(Canvas, 32);
    FillBox(0, 599, 1, 1, ColorWhite);  // the bottom-left pixel, the file's first
    dt::SetKey(VK_F12, true);
  } else if (g_pass == 2) {
    g_mismatches = MismatchesWithCanvas();
    FillBox(100, 100, 300, 200, ColorOrange);  // held: the next file shows this
  } else {
    const int second = MismatchesWithCanvas();
    if (second != 0) g_mismatches = second;
    dt::SetKey(VK_F12, false);
    QuitRequested = 1;
  }
  PresentCanvas();
}

class ScreenshotTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    scratch_.Enter();
    g_pass = 0;
    g_mismatches = -1;
    g_fatalOnFirstPass = false;
    SetFrameRoutine(Frame);
  }
  void TearDown() override {
    ShellTest::TearDown();
    scratch_.Leave();
  }
  static int Run() {
    const shell_test::Watchdog watchdog("WinMain");
    return WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  }
  drelk_test::ScratchDir scratch_;
};

TEST_F(ScreenshotTest, HeldF12WritesEachPassesFrame) {
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(g_pass, 3);
  EXPECT_EQ(g_mismatches, 0);
}

TEST_F(ScreenshotTest, NoScreenshotAfterAFatalReportInTheFrame) {
  g_fatalOnFirstPass = true;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(g_pass, 1);
  struct stat info {};
  EXPECT_NE(::stat("screen.bmp", &info), 0);
  EXPECT_EQ(Canvas, nullptr);
}

}  // namespace
