// Every global of the system back to its start value, for test fixtures: a
// test that fails half-way must leave nothing behind for the next one. The
// library's own reset (app/reset.h, which UseHeadlessBackend makes) is not
// among the public names the example games' tests link against, so the
// fixtures keep this one of their own; it also puts the game's settings
// (frame routine, name, frame limit) back, which that reset leaves alone. The
// display objects must already be released (or never made); the sound bank
// is released here.
#pragma once

#include <cstdint>

#include "app/fps.h"
#include "app/frame.h"
#include "app/winmain.h"
#include "display/colors.h"
#include "display/display.h"
#include "input/joystick.h"
#include "input/mouse.h"
#include "platform/test_support.h"
#include "sound/bank.h"

namespace drelk_test {

// The mouse, typed characters and the joystick; DirectInput's objects are
// released first (releasing is safe whatever state a test left).
inline void ResetInputGlobals() {
  ReleaseDirectInput();
  MouseX = MouseY = 0;
  LeftButtonDown = RightButtonDown = LeftDoubleClick = RightDoubleClick = 0;
  for (std::int32_t* p : {&LeftPressX, &LeftPressY, &LeftReleaseX, &LeftReleaseY, &RightPressX, &RightPressY,
                          &RightReleaseX, &RightReleaseY})
    *p = -1;
  LastChar = LastCharKeyData = 0;
  CharAvailable = 0;
  JoystickGuid = GUID{};
  JoystickFound = 0;
  JoystickWindow = nullptr;
  JoystickError[0] = '\0';
  JoystickX = JoystickY = 0;
  JoyLeft = JoyRight = JoyUp = JoyDown = 0;
  for (std::uint8_t* b : {&JoyButton0, &JoyButton1, &JoyButton2, &JoyButton3, &JoyButton4, &JoyButton5,
                          &JoyButton6, &JoyButton7, &JoyButton8, &JoyButton9, &JoyButton10})
    *b = 0;
}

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
  SetGameName(nullptr);
  SetFrameLimit(0);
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
  ResetInputGlobals();
  ReleaseDirectSound();
  NextSoundSlot = 0;
  drelk::testing::ReleaseAllKeys();
  drelk::testing::EnableJournal(false);
}

}  // namespace drelk_test
