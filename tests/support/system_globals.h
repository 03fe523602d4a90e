// Every global of the system back to its start value, for test fixtures: a
// test that fails half-way must leave nothing behind for the next one. The
// display objects must already be released (or never made).
#pragma once

#include <cstdint>

#include "app/fps.h"
#include "app/frame.h"
#include "app/winmain.h"
#include "display/colors.h"
#include "display/display.h"
#include "platform/test_support.h"

namespace drelk_test {

inline void ResetSystemGlobals() {
  MainWindow = nullptr;
  AppActive = 0;
  JoystickPresent = 0;
  QuitRequested = 0;
  ScreenWidth = 1024;
  ScreenHeight = 768;
  ColorDepth = 16;
  FatalErrorShown = false;
  RunFailed = false;
  SetFrameRoutine(nullptr);
  SurfaceMemory = 3;
  SpriteCount = 0;
  for (auto& entry : SpriteSurfaces) entry = nullptr;
  ColorKey = 0;
  for (std::uint32_t* colour : {&ColorNearBlack, &ColorWhite, &ColorBlue, &ColorRed, &ColorGreen, &ColorOrange,
                                &ColorYellow, &ColorPurple, &ColorKhaki, &ColorGray, &ColorSilver, &ColorSlate,
                                &ColorMaroon})
    *colour = 0;
  FpsFrameCount = 0;
  FpsPrevTime = 0;
  FpsCurTime = 0;
  FpsValue = 0;
  RandomState = 1;
  delete[] TextBuffer;
  TextBuffer = nullptr;
  drelk::testing::ReleaseAllKeys();
  drelk::testing::EnableJournal(false);
}

}  // namespace drelk_test
