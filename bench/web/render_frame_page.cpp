// RenderFrame in the page: the demonstration frame (clear, status line, two
// menu lines, a loaded text, present) on the headless backend with frame
// capture off, as the desktop's frame benchmark runs it, timed by the
// page's clock. Prints one line: "render_frame_us median=M min=N frames=F".
//
// Layer: benchmark (web build only; run by bench/web/run.mjs).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/frame.h"
#include "bench/headless_display.h"

namespace {

// "Привет! Это Drelk: текст из файла text.txt." in Windows-1251.
constexpr char kSampleText[] =
    "\xCF\xF0\xE8\xE2\xE5\xF2! \xDD\xF2\xEE Drelk: \xF2\xE5\xEA\xF1\xF2 \xE8\xE7 \xF4\xE0\xE9\xEB\xE0 text.txt.";
constexpr int kRounds = 15;
constexpr int kFramesPerRound = 200;

}  // namespace

int main() {
  if (!StartHeadlessDisplay(32)) {
    std::fprintf(stderr, "render_frame: the headless display did not start\n");
    return 1;
  }
  TextBuffer = new char[sizeof kSampleText];
  std::memcpy(TextBuffer, kSampleText, sizeof kSampleText);
  RenderFrame();  // faces and glyphs cached from here on
  std::vector<double> perFrame;
  for (int round = 0; round < kRounds; ++round) {
    const double start = emscripten_get_now();
    for (int i = 0; i < kFramesPerRound; ++i) RenderFrame();
    perFrame.push_back((emscripten_get_now() - start) * 1000.0 / kFramesPerRound);
  }
  std::sort(perFrame.begin(), perFrame.end());
  std::printf("render_frame_us median=%.1f min=%.1f frames=%d\n", perFrame[perFrame.size() / 2], perFrame[0],
              drelk::testing::FramesPresented());
  std::fflush(stdout);
  delete[] TextBuffer;
  TextBuffer = nullptr;
  ReleaseDirectDraw();
  return 0;
}
