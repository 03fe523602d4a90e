// A game built outside the tree against an installed Drelk, as a user builds
// one: only <drelk/...> headers, the library found by find_package or by
// pkg-config. It runs one frame headless and checks what the screen showed:
// the background, a filled box in a colour of its own, and drawn text.
#include <drelk/drelk.h>
#include <drelk/test_support.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

// The package hands its users the language level its headers are written in.
static_assert(__cplusplus >= 202002L, "drelk asks for C++20");

namespace {

std::uint32_t g_boxColour = 0;

void OneFrame() {
  g_boxColour = RgbToPixel(0x12, 0x34, 0x56);
  FillBox(0, 0, ScreenWidth, ScreenHeight, ColorNearBlack);
  FillBox(100, 200, 40, 30, g_boxColour);
  PrintText(30, 15, 12, 0x00FFFFFF, "Drelk");
  PresentCanvas();
  QuitRequested = 1;
}

std::uint32_t PixelAt(const drelk::testing::FrameRecord& frame, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, frame.pixels.data() + static_cast<std::size_t>(y) * frame.pitch + 4u * x, 4);
  return pixel & 0x00FFFFFFu;
}

}  // namespace

int main() {
  drelk::testing::UseHeadlessBackend();
  SetFrameRoutine(OneFrame);
  const int result = WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  if (FatalErrorShown || result != 0) {
    std::printf("WinMain ended with %d, fatal report %d\n", result, FatalErrorShown ? 1 : 0);
    return 1;
  }
  const drelk::testing::FrameRecord frame = drelk::testing::LastFrame();
  if (drelk::testing::FramesPresented() != 1 || frame.width != 800 || frame.height != 600 ||
      frame.bitsPerPixel != 32 || frame.pixels.size() < static_cast<std::size_t>(frame.pitch) * 600) {
    std::printf("frames %d, last %dx%dx%d\n", drelk::testing::FramesPresented(), frame.width, frame.height,
                frame.bitsPerPixel);
    return 1;
  }
  int failures = 0;
  const auto expect = [&](const char* what, int x, int y, std::uint32_t want) {
    const std::uint32_t got = PixelAt(frame, x, y);
    if (got != want) {
      std::printf("%s at (%d,%d): 0x%06x, want 0x%06x\n", what, x, y, got, want);
      ++failures;
    }
  };
  expect("background", 5, 590, 0x0F0F0F);
  expect("box", 100, 200, 0x123456);
  expect("box", 139, 229, 0x123456);
  expect("beside the box", 140, 229, 0x0F0F0F);
  int textPixels = 0;
  for (int y = 15; y < 35; ++y) {
    for (int x = 30; x < 90; ++x) textPixels += PixelAt(frame, x, y) != 0x0F0F0F;
  }
  if (textPixels < 20) {
    std::printf("the text left %d pixels\n", textPixels);
    ++failures;
  }
  if (failures == 0) std::printf("frame as drawn\n");
  return failures == 0 ? 0 : 1;
}
