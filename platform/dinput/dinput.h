// DirectInput 8 as Drelk's joystick code calls it: game controllers listed,
// one bound to a window, its axes scaled, its state read.
//
// Layer: platform, portable core. The raw state of a controller comes from
// the joystick driver in use (platform/backend/joystick.h: SDL2 for the
// program, headless for tests); this layer keeps the devices, their
// acquisition and properties, and maps raw axes to the ranges a game sets.
//
// What the system relies on, and what this layer guarantees:
// - 0 (DI_OK) for success, the SDK's DIERR_ codes otherwise.
// - Instance GUIDs stay the same for a controller while it is attached.
// - An axis reads in its range (default 0..65535), with the dead zone and
//   saturation in ten-thousandths of the travel from the centre: inside the
//   dead zone it reads the centre, past the saturation the end of the range,
//   and linearly in between.
// - Exclusive foreground devices are unacquired when their window loses the
//   foreground; GetDeviceState then says DIERR_INPUTLOST once, and
//   DIERR_NOTACQUIRED while the device is not acquired. A controller that is
//   unplugged does the same; Acquire then says DIERR_UNPLUGGED until a
//   controller of the same name is plugged in again, which the device takes.
// - Only the standard joystick format c_dfDIJoystick (DIJOYSTATE, 80 bytes)
//   exists; hats read in hundredths of degrees clockwise from up, or
//   0xFFFFFFFF when centred; buttons read 0x80 when down.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/win32/com.h"
#include "platform/win32/win32.h"

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

extern DRELK_API const GUID IID_IDirectInput8A;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;  // S_FALSE: nothing to do (already acquired)
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481u);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DIERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DIERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);

// EnumDevices.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_DEVICE = 1;
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ALLDEVICES = 0;
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
constexpr DWORD DI8DEVTYPEJOYSTICK_STANDARD = 2;
constexpr DWORD DIDEVTYPE_HID = 0x00010000;

// SetCooperativeLevel.
constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
constexpr DWORD DISCL_FOREGROUND = 0x00000004;
constexpr DWORD DISCL_BACKGROUND = 0x00000008;

// Property headers name an object by its offset in the data format, or the
// whole device (every axis).
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;

// Offsets of DIJOYSTATE's fields, which name its axes.
constexpr DWORD DIJOFS_X = 0;
constexpr DWORD DIJOFS_Y = 4;
constexpr DWORD DIJOFS_Z = 8;
constexpr DWORD DIJOFS_RX = 12;
constexpr DWORD DIJOFS_RY = 16;
constexpr DWORD DIJOFS_RZ = 20;
constexpr DWORD DIJOFS_SLIDER0 = 24;
constexpr DWORD DIJOFS_SLIDER1 = 28;

// Properties are named by small numbers (the SDK passes them as pretend GUID
// pointers; a type of their own says the same without the pointer).
struct DIPROPID {
  unsigned id;
};
constexpr DIPROPID DIPROP_RANGE{4};
constexpr DIPROPID DIPROP_DEADZONE{5};
constexpr DIPROPID DIPROP_SATURATION{6};

// Range, dead zone and saturation defaults, and the scale of the last two.
constexpr LONG DIPROPRANGE_DEFAULT_MIN = 0;
constexpr LONG DIPROPRANGE_DEFAULT_MAX = 65535;
constexpr DWORD DI_DEGREES = 100;
constexpr DWORD DI_FFNOMINALMAX = 10000;

struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
};
using LPCDIPROPHEADER = const DIPROPHEADER*;

struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};

struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};

static_assert(sizeof(DIPROPHEADER) == 16);
static_assert(sizeof(DIPROPDWORD) == 20);
static_assert(sizeof(DIPROPRANGE) == 24);

// The standard joystick record: six axes, two sliders, four point-of-view
// hats and 32 buttons.
struct DIJOYSTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  LONG lRx;
  LONG lRy;
  LONG lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[32];
};
using LPDIJOYSTATE = DIJOYSTATE*;
static_assert(sizeof(DIJOYSTATE) == 80);

// A data format. Only c_dfDIJoystick exists; its fields say what it is.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  DWORD dwDataSize;
  DWORD dwNumObjs;
};
using LPCDIDATAFORMAT = const DIDATAFORMAT*;
extern DRELK_API const DIDATAFORMAT c_dfDIJoystick;

// What EnumDevices reports of a controller. Names are Windows-1251, cut to
// fit; characters the code page lacks read as '?'.
struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  char tszInstanceName[260];
  char tszProductName[260];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};
using DIDEVICEINSTANCE = DIDEVICEINSTANCEA;
using LPCDIDEVICEINSTANCEA = const DIDEVICEINSTANCEA*;
static_assert(sizeof(DIDEVICEINSTANCEA) == 580);

using LPDIENUMDEVICESCALLBACKA = BOOL(CALLBACK*)(LPCDIDEVICEINSTANCEA instance, LPVOID context);

class IDirectInputDevice8A;
class IDirectInput8A;
using LPDIRECTINPUTDEVICE8A = IDirectInputDevice8A*;
using LPDIRECTINPUT8A = IDirectInput8A*;
using LPDIRECTINPUTDEVICE8 = LPDIRECTINPUTDEVICE8A;
using LPDIRECTINPUT8 = LPDIRECTINPUT8A;

namespace drelk::platform {
struct InputDeviceState;
struct DirectInputState;
}  // namespace drelk::platform

// One controller, bound to a window.
class DRELK_API IDirectInputDevice8A {
 public:
  ULONG AddRef();
  // The last release unacquires the device and closes the controller.
  ULONG Release();
  // One of DISCL_EXCLUSIVE and DISCL_NONEXCLUSIVE, one of DISCL_FOREGROUND and
  // DISCL_BACKGROUND, and a live window. Refused while acquired.
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  // Only &c_dfDIJoystick. Refused while acquired.
  HRESULT SetDataFormat(LPCDIDATAFORMAT format);
  // DIPROP_RANGE (DIPROPRANGE, lMin < lMax), DIPROP_DEADZONE and
  // DIPROP_SATURATION (DIPROPDWORD, 0..10000), by axis offset or for the
  // whole device. An axis the controller lacks is DIERR_OBJECTNOTFOUND.
  HRESULT SetProperty(DIPROPID property, LPCDIPROPHEADER header);
  // Needs the data format. A foreground device needs its window in the
  // foreground (else DIERR_OTHERAPPHASPRIO), an exclusive one that no other
  // device holds the controller exclusively. DI_NOEFFECT when acquired already.
  HRESULT Acquire();
  // DI_NOEFFECT when not acquired.
  HRESULT Unacquire();
  HRESULT Poll();
  // size must be sizeof(DIJOYSTATE). On failure the record is left alone.
  HRESULT GetDeviceState(DWORD size, LPVOID data);

  drelk::platform::InputDeviceState* state_ = nullptr;  // owned; layer-internal
};

class DRELK_API IDirectInput8A {
 public:
  ULONG AddRef();
  // The last release of the last DirectInput object stops the controllers'
  // subsystem; devices made from it keep working until their own release.
  ULONG Release();
  // Lists attached game controllers (DI8DEVCLASS_GAMECTRL or _ALL) until the
  // callback answers DIENUM_STOP. No other class of device is listed.
  HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD flags);
  // A device for an attached controller's instance GUID.
  HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, IUnknown* outer);

  drelk::platform::DirectInputState* state_ = nullptr;  // owned; layer-internal
};

// Version 0x0800 and IID_IDirectInput8A only; starts the controllers'
// subsystem (the joystick driver) with the first object.
DRELK_API HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* object, IUnknown* outer);
