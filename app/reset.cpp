// The system's globals back to their start values; see reset.h.
//
// Layer: system (application shell). Knows every subsystem's globals by
// their owners' headers; each start value here is the one its definition
// gives.
#include "app/reset.h"

#include <cstdint>

#include "app/fps.h"
#include "app/frame.h"
#include "app/winmain.h"
#include "display/bitmap.h"
#include "display/colors.h"
#include "display/display.h"
#include "draw/plot.h"
#include "input/joystick.h"
#include "input/mouse.h"
#include "sound/bank.h"

namespace {

void ResetShell() {
  MainWindow = nullptr;
  AppActive = 0;
  JoystickPresent = 0;
  QuitRequested = 0;
  // RunProgram creates the window at this size and only then switches to 800 x 600 x 32, so
  // without these lines a second run would open its window at 800 x 600.
  ScreenWidth = 1024;
  ScreenHeight = 768;
  ColorDepth = 16;
  FatalErrorShown = false;
  RunFailed = false;
  // Nulls are stored as empty texts. A cause left by a load whose failure was not fatal would
  // otherwise be printed in the next run's fatal line.
  NoteFailureCause(nullptr, nullptr);
  FpsFrameCount = 0;
  FpsPrevTime = 0;
  FpsCurTime = 0;
  FpsValue = 0;
  RandomState = 1;
  delete[] TextBuffer;
  TextBuffer = nullptr;
}

void ResetDisplay() {
  SurfaceMemory = 3;
  SpriteCount = 0;
  // Drops the pointers without releasing anything, which is why ReleaseDirectDraw has to run
  // earlier.
  for (auto& entry : SpriteSurfaces) entry = nullptr;
  ColorKey = 0;
  for (PALETTEENTRY& entry : PaletteEntries) entry = PALETTEENTRY{};
  for (std::uint32_t* colour : {&ColorNearBlack, &ColorWhite, &ColorBlue, &ColorRed, &ColorGreen, &ColorOrange,
                                &ColorYellow, &ColorPurple, &ColorKhaki, &ColorGray, &ColorSilver, &ColorSlate,
                                &ColorMaroon})
    *colour = 0;
  PlotMemory = nullptr;
  PlotStride = 0;
}

void ResetInput() {
  MouseX = MouseY = 0;
  LeftButtonDown = RightButtonDown = LeftDoubleClick = RightDoubleClick = 0;
  // These start at -1 rather than 0, since 0 is a real coordinate on the window's left or top
  // edge.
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

}  // namespace

// The releases come before the resets, which overwrite pointers and handles without freeing what
// they refer to. The order is that of ReleaseServices in the shell: display, sound, input.
void ResetSystemState() {
  // Each release routine does nothing for what is not there.
  ReleaseDirectDraw();
  ReleaseDirectSound();
  ReleaseDirectInput();
  NextSoundSlot = 0;
  ResetShell();
  ResetDisplay();
  ResetInput();
}
