// The joystick: one game controller through DirectInput 8, read as a
// position around the screen's centre, four direction flags and eleven
// buttons.
//
// Layer: system (input). Needs the platform's DirectInput and windows, and
// the screen size (display/screen.h). WinMain calls InitDirectInput first of
// all devices and keeps its result in JoystickPresent; the demonstration
// frame calls ReadJoystick once a frame while it is set; WM_DESTROY and
// ShowFatalError call ReleaseDirectInput.
//
// How it works: the axes are given the range of the screen size at start
// (-512..512 and -384..384: the size is still 1024 x 768 then), a dead zone
// of 10% and saturation at 90%, so an axis reads as a pixel offset; the
// reading centres on the size current at reading time (400, 300 at 800 x
// 600). Both axes set their direction flags beyond a quarter of the screen
// width from the centre. A read that finds the input lost or the device not
// acquired acquires once and reads again; a controller that is unplugged
// reads as released (directions and buttons; the position keeps its last
// value) until one of its name is plugged in again; any other failed read
// keeps every value.
#pragma once

#include <cstdint>

#include "platform/dinput/dinput.h"
#include "platform/export.h"
#include "platform/win32/win32.h"

extern DRELK_API LPDIRECTINPUT8 DirectInput;
extern DRELK_API LPDIRECTINPUTDEVICE8 JoystickDevice;
extern DRELK_API GUID JoystickGuid;
extern DRELK_API std::int32_t JoystickFound;
extern DRELK_API HWND JoystickWindow;
extern DRELK_API char JoystickError[32];  // the failed calibration step's label
extern DRELK_API std::int32_t JoystickX;
extern DRELK_API std::int32_t JoystickY;
extern DRELK_API std::uint8_t JoyLeft, JoyRight, JoyUp, JoyDown;
extern DRELK_API std::uint8_t JoyButton0, JoyButton1, JoyButton2, JoyButton3, JoyButton4, JoyButton5, JoyButton6,
    JoyButton7, JoyButton8, JoyButton9, JoyButton10;

// 1 when a controller is ready, 0 on any failure (what was made stays until
// ReleaseDirectInput).
DRELK_API int InitDirectInput(HWND window);
// Keeps the first controller reported and stops the enumeration.
DRELK_API BOOL CALLBACK EnumJoystickCallback(LPCDIDEVICEINSTANCEA instance, LPVOID context);
// Sets the six axis properties; 0 at the first failure, its label in
// JoystickError.
DRELK_API int CalibrateJoystick();
// Acquire (non-zero) or Unacquire (0); nothing without a device.
DRELK_API void AcquireJoystick(int acquire);
// Polls and reads the controller into the globals. Nothing without a device.
DRELK_API void ReadJoystick();
// Releases the device, then DirectInput; again, nothing.
DRELK_API void ReleaseDirectInput();
