// The state behind the DirectInput objects (internal to the layer).
//
// Layer: platform, portable core. A device is bound to one controller of the
// joystick driver by the driver's instance id; the id changes when the
// controller is plugged in again, and the device then takes the new one by
// the controller's name.
#pragma once

#include <string>

#include "platform/backend/joystick.h"
#include "platform/dinput/dinput.h"

namespace drelk::platform {

struct DirectInputState {
  ULONG refs = 1;
};

struct AxisSettings {
  LONG min = DIPROPRANGE_DEFAULT_MIN;
  LONG max = DIPROPRANGE_DEFAULT_MAX;
  DWORD deadZone = 0;            // ten-thousandths of the travel from the centre
  DWORD saturation = 10000;      // likewise
};

struct InputDeviceState {
  ULONG refs = 1;
  JoystickInfo controller;  // the controller bound; instanceId -1 once closed
  bool gone = false;        // unplugged: Acquire looks for it again
  HWND window = nullptr;
  DWORD cooperation = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool formatSet = false;
  bool acquired = false;
  bool lostPending = false;       // the next read says DIERR_INPUTLOST
  DWORD foregroundLossesAtAcquire = 0;
  AxisSettings axes[kJoystickMaxAxes];
};

// The axis value for a raw reading (-32768 .. 32767, centre 0).
LONG MapAxis(int raw, const AxisSettings& axis);

// The instance GUID that enumeration reports for a driver's instance id.
GUID InstanceGuid(int instanceId);

// Devices and DirectInput objects alive: the driver runs while any is.
bool StartControllers();
void StopControllersIfUnused();
void RegisterInputDevice(InputDeviceState* device);
void UnregisterInputDevice(InputDeviceState* device);
// Whether another acquired exclusive device holds the controller.
bool HeldExclusivelyByAnother(const InputDeviceState* device);
// Whether a live, not unplugged device other than this one is bound to the id.
bool BoundByAnother(const InputDeviceState* device, int instanceId);

// Forgets every device and object and stops the driver (tests' reset).
void ResetDirectInput();

}  // namespace drelk::platform
