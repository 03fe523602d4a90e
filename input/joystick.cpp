// The joystick; see joystick.h.
//
// Layer: system (input). All halves are integer divisions that truncate
// toward zero, as the range and the thresholds are worked out.
#include "input/joystick.h"

#include <cstring>

#include "display/screen.h"

LPDIRECTINPUT8 DirectInput = nullptr;
LPDIRECTINPUTDEVICE8 JoystickDevice = nullptr;
GUID JoystickGuid = {};
std::int32_t JoystickFound = 0;
HWND JoystickWindow = nullptr;
char JoystickError[32] = {};
std::int32_t JoystickX = 0;
std::int32_t JoystickY = 0;
std::uint8_t JoyLeft = 0, JoyRight = 0, JoyUp = 0, JoyDown = 0;
std::uint8_t JoyButton0 = 0, JoyButton1 = 0, JoyButton2 = 0, JoyButton3 = 0, JoyButton4 = 0, JoyButton5 = 0,
             JoyButton6 = 0, JoyButton7 = 0, JoyButton8 = 0, JoyButton9 = 0, JoyButton10 = 0;

namespace {

constexpr DWORD kDeadZone = 1000;     // ten-thousandths of the travel
constexpr DWORD kSaturation = 9000;

std::uint8_t* const kButtons[11] = {&JoyButton0, &JoyButton1, &JoyButton2, &JoyButton3,
                                    &JoyButton4, &JoyButton5, &JoyButton6, &JoyButton7,
                                    &JoyButton8, &JoyButton9, &JoyButton10};

bool SetRange(DWORD axis, LONG half) {
  DIPROPRANGE range{};
  range.diph.dwSize = sizeof range;
  range.diph.dwHeaderSize = sizeof range.diph;
  range.diph.dwObj = axis;
  range.diph.dwHow = DIPH_BYOFFSET;
  range.lMin = -half;
  range.lMax = half;
  return JoystickDevice->SetProperty(DIPROP_RANGE, &range.diph) == DI_OK;
}

bool SetDword(DIPROPID property, DWORD axis, DWORD value) {
  DIPROPDWORD word{};
  word.diph.dwSize = sizeof word;
  word.diph.dwHeaderSize = sizeof word.diph;
  word.diph.dwObj = axis;
  word.diph.dwHow = DIPH_BYOFFSET;
  word.dwData = value;
  return JoystickDevice->SetProperty(property, &word.diph) == DI_OK;
}

std::int32_t WrappingSum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The controller is gone: nothing it held stays held.
void ReleaseFlags() {
  JoyLeft = JoyRight = JoyUp = JoyDown = 0;
  for (std::uint8_t* button : kButtons) *button = 0;
}

}  // namespace

int InitDirectInput(HWND window) {
  JoystickWindow = window;
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE));
  void* object = nullptr;
  if (DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr) != DI_OK) return 0;
  DirectInput = static_cast<LPDIRECTINPUT8>(object);
  if (DirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoystickCallback, nullptr, DIEDFL_ATTACHEDONLY) != DI_OK)
    return 0;
  if (!JoystickFound) return 0;
  if (DirectInput->CreateDevice(JoystickGuid, &JoystickDevice, nullptr) != DI_OK) return 0;
  if (JoystickDevice->SetCooperativeLevel(JoystickWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND) != DI_OK) return 0;
  if (JoystickDevice->SetDataFormat(&c_dfDIJoystick) != DI_OK) return 0;
  if (!CalibrateJoystick()) return 0;
  JoystickDevice->Acquire();
  return 1;
}

BOOL CALLBACK EnumJoystickCallback(LPCDIDEVICEINSTANCEA instance, LPVOID) {
  JoystickGuid = instance->guidInstance;
  JoystickFound = 1;
  return DIENUM_STOP;
}

int CalibrateJoystick() {
  // Evaluated one by one: the first failure skips the rest.
  const char* label = nullptr;
  if (!SetRange(DIJOFS_X, ScreenWidth / 2)) {
    label = "Calibrate X error";
  } else if (!SetRange(DIJOFS_Y, ScreenHeight / 2)) {
    label = "Calibrate Y error";
  } else if (!SetDword(DIPROP_DEADZONE, DIJOFS_X, kDeadZone)) {
    label = "Dead zone X error";
  } else if (!SetDword(DIPROP_DEADZONE, DIJOFS_Y, kDeadZone)) {
    label = "Dead zone Y error";
  } else if (!SetDword(DIPROP_SATURATION, DIJOFS_X, kSaturation) ||
             !SetDword(DIPROP_SATURATION, DIJOFS_Y, kSaturation)) {
    label = "Saturation Error";
  }
  if (!label) return 1;
  wsprintfA(JoystickError, "%s", label);
  return 0;
}

void AcquireJoystick(int acquire) {
  if (!JoystickDevice) return;
  if (acquire)
    JoystickDevice->Acquire();
  else
    JoystickDevice->Unacquire();
}

void ReadJoystick() {
  if (!JoystickDevice) return;  // released (game code after a fatal report)
  JoystickDevice->Poll();
  DIJOYSTATE state{};
  HRESULT result = JoystickDevice->GetDeviceState(sizeof state, &state);
  if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
    // Acquiring again on "not acquired" too: a device whose one try came
    // while the window was in the background would otherwise stay dead.
    if (JoystickDevice->Acquire() == DIERR_UNPLUGGED) {
      ReleaseFlags();
      return;
    }
    result = JoystickDevice->GetDeviceState(sizeof state, &state);
  }
  if (result != DI_OK) return;

  // Summed as 32-bit words: a range game code set wider than ours may carry
  // the position past the int range, where it wraps as such a sum does.
  JoystickX = WrappingSum(ScreenWidth / 2, state.lX);
  JoystickY = WrappingSum(ScreenHeight / 2, state.lY);
  const std::int32_t q = ScreenWidth / 4;
  JoyLeft = JoystickX < ScreenWidth / 2 - q;
  JoyRight = JoystickX > ScreenWidth / 2 + q;
  JoyUp = JoystickY < ScreenHeight / 2 - q;
  JoyDown = JoystickY > ScreenHeight / 2 + q;
  for (int k = 0; k < 11; ++k) *kButtons[k] = (state.rgbButtons[k] & 0x80) != 0;
}

void ReleaseDirectInput() {
  if (JoystickDevice) {
    JoystickDevice->Unacquire();
    JoystickDevice->Release();
    JoystickDevice = nullptr;
  }
  if (DirectInput) {
    DirectInput->Release();
    DirectInput = nullptr;
  }
}
