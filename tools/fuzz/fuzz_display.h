// The display a fuzz target draws on: the headless backend, a small screen
// at the depth asked for (8-bit needs the palette file, written once), and a
// scratch folder where each input is written as a file for the loaders.
//
// Layer: tools (fuzzing). Header only; each target includes it once.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/winmain.h"
#include "display/display.h"
#include "display/screen.h"
#include "platform/test_support.h"

namespace drelk_fuzz {

inline LRESULT CALLBACK FuzzWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) AppActive = HIWORD(wParam) == 0 ? 1 : 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

// A palette file of 256 grey levels, as "data/palette.bmp".
inline bool WriteGreyPalette() {
  std::uint8_t file[14 + 40 + 1024 + 4] = {};
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, sizeof file);
  put32(10, 14 + 40 + 1024);
  put32(14, 40);
  put32(18, 1);
  put32(22, 1);
  file[26] = 1;
  file[28] = 8;
  for (int i = 0; i < 256; ++i) file[54 + 4 * i] = file[55 + 4 * i] = file[56 + 4 * i] = static_cast<std::uint8_t>(i);
  if (::mkdir("data", 0755) != 0 && errno != EEXIST) return false;
  std::FILE* f = std::fopen("data/palette.bmp", "wb");
  if (!f) return false;
  const bool ok = std::fwrite(file, sizeof file, 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}

// Once per process: a scratch folder as the working directory.
inline bool EnterScratch() {
  static bool entered = false;
  if (entered) return true;
  char name[] = "/tmp/drelk-fuzz-XXXXXX";
  if (!mkdtemp(name) || chdir(name) != 0) return false;
  entered = WriteGreyPalette();
  return entered;
}

// The display at this depth (8, 16 or 32), started again only when the depth
// changes. Screen 64 x 48, so a restart costs little.
inline bool DisplayAt(int depth) {
  if (DirectDraw && ColorDepth == depth) return true;
  if (!EnterScratch()) return false;
  if (MainWindow) DestroyWindow(MainWindow);
  ReleaseDirectDraw();
  drelk::testing::UseHeadlessBackend();
  WNDCLASSA wc{};
  wc.lpfnWndProc = FuzzWindowProc;
  wc.lpszClassName = "fuzz";
  RegisterClassA(&wc);
  MainWindow = CreateWindowExA(0, "fuzz", "fuzz", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
  if (!MainWindow) return false;
  ShowWindow(MainWindow, SW_SHOW);
  ScreenWidth = 64;
  ScreenHeight = 48;
  return InitDirectDraw(MainWindow, depth) && ColorDepth == depth;
}

// Writes the input as the file "input.bmp" in the scratch folder.
inline const char* InputFile(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen("input.bmp", "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, size, 1, f) != 1) std::abort();
  if (std::fclose(f) != 0) std::abort();
  return "input.bmp";
}

}  // namespace drelk_fuzz
