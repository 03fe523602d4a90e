// A DirectInput device on one game controller: cooperative level, data
// format, axis properties, acquisition and the state read.
//
// Layer: platform, portable core. Needs the joystick driver in use and the
// window state (foreground, times the foreground was lost). Known limits:
// only the standard joystick format; no buffered data, no force feedback.
#include <cstdio>
#include <cstring>

#include "platform/diagnostics.h"
#include "platform/dinput/dinput_state.h"
#include "platform/win32/window_state.h"

namespace drelk::platform {

namespace {

constexpr int kPovAngles[16] = {
    // Index: the hat's bits (up 1, right 2, down 4, left 8); -1 centred or
    // impossible (up and down at once).
    -1, 0, 9000, 4500, 18000, -1, 13500, -1, 27000, 31500, -1, -1, 22500, -1, -1, -1,
};

const char* PropertyName(DIPROPID property) {
  switch (property.id) {
    case 4: return "DIPROP_RANGE";
    case 5: return "DIPROP_DEADZONE";
    case 6: return "DIPROP_SATURATION";
    default: return "DIPROP_?";
  }
}

// The axis index a property header names, -1 for the whole device, -2 for
// none that the format has.
int AxisOfHeader(const DIPROPHEADER& header) {
  if (header.dwHow == DIPH_DEVICE) return header.dwObj == 0 ? -1 : -2;
  if (header.dwHow != DIPH_BYOFFSET) return -2;
  if (header.dwObj % 4 != 0 || header.dwObj > DIJOFS_SLIDER1) return -2;
  return static_cast<int>(header.dwObj / 4);
}

bool LostTheForeground(const InputDeviceState& d) {
  if (!(d.cooperation & DISCL_FOREGROUND)) return false;
  return !WindowInForeground(d.window) || WindowForegroundLosses(d.window) != d.foregroundLossesAtAcquire;
}

// Marks the device unplugged: acquisition ends and the next read says so.
void LoseController(InputDeviceState& d) {
  d.gone = true;
  if (d.acquired) d.lostPending = true;
  d.acquired = false;
}

bool Attached(int instanceId) {
  JoystickReading unused;
  return CurrentJoystick().Read(instanceId, &unused);
}

// A controller of the same name, attached and not held by another device,
// for a device whose own was unplugged.
bool TakeReplugged(InputDeviceState& d) {
  JoystickBackend& driver = CurrentJoystick();
  for (const JoystickInfo& c : driver.Devices()) {
    if (c.name != d.controller.name || BoundByAnother(&d, c.instanceId)) continue;
    if (!driver.Open(c.instanceId)) continue;
    driver.Close(d.controller.instanceId);
    d.controller = c;
    d.gone = false;
    d.lostPending = false;
    return true;
  }
  return false;
}

void FillState(const InputDeviceState& d, const JoystickReading& reading, DIJOYSTATE* out) {
  DIJOYSTATE s{};
  LONG* axes[kJoystickMaxAxes] = {&s.lX, &s.lY, &s.lZ, &s.lRx, &s.lRy, &s.lRz, &s.rglSlider[0], &s.rglSlider[1]};
  for (int i = 0; i < kJoystickMaxAxes; ++i)
    *axes[i] = i < d.controller.axes ? MapAxis(reading.axes[i], d.axes[i]) : 0;
  for (int i = 0; i < 4; ++i) {
    const int angle = i < d.controller.hats ? kPovAngles[reading.hats[i] & 0x0F] : -1;
    s.rgdwPOV[i] = angle < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(angle);
  }
  for (int i = 0; i < kJoystickMaxButtons && i < d.controller.buttons; ++i)
    s.rgbButtons[i] = (reading.buttons >> i) & 1u ? 0x80 : 0x00;
  std::memcpy(out, &s, sizeof s);
}

}  // namespace

LONG MapAxis(int raw, const AxisSettings& axis) {
  // Distances from the centre are compared in ten-thousandths of the travel
  // to that side: 32767 up, 32768 down. With t the raw distance and M the
  // travel, the fraction past the dead zone is
  //   (t * 10000 - dead * M) / ((saturation - dead) * M),
  // worked in 64 bits and rounded to the nearest unit of the range.
  const std::int64_t min = axis.min;
  const std::int64_t max = axis.max;
  const std::int64_t centre = min + (max - min) / 2;
  const bool up = raw >= 0;
  const std::int64_t travel = up ? 32767 : 32768;
  const std::int64_t t = up ? raw : -static_cast<std::int64_t>(raw);
  const std::int64_t half = up ? max - centre : centre - min;
  const std::int64_t dead = axis.deadZone;
  const std::int64_t saturation = axis.saturation;
  const std::int64_t past = t * 10000 - dead * travel;
  std::int64_t offset;
  if (past <= 0) {
    offset = 0;
  } else if (saturation <= dead || t * 10000 >= saturation * travel) {
    offset = half;
  } else {
    const std::int64_t span = (saturation - dead) * travel;
    offset = (past * half * 2 + span) / (span * 2);
  }
  return static_cast<LONG>(up ? centre + offset : centre - offset);
}

}  // namespace drelk::platform

using namespace drelk::platform;

ULONG IDirectInputDevice8A::AddRef() { return ++state_->refs; }

ULONG IDirectInputDevice8A::Release() {
  if (--state_->refs > 0) return state_->refs;
  Journalf("Release DirectInputDevice");
  CurrentJoystick().Close(state_->controller.instanceId);
  UnregisterInputDevice(state_);
  delete state_;
  delete this;
  StopControllersIfUnused();
  return 0;
}

HRESULT IDirectInputDevice8A::SetCooperativeLevel(HWND window, DWORD flags) {
  if (ShouldFail("SetCooperativeLevel(DirectInput)")) return DIERR_INVALIDPARAM;
  const DWORD exclusive = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
  const DWORD foreground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
  if (exclusive == 0 || exclusive == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE)) return DIERR_INVALIDPARAM;
  if (foreground == 0 || foreground == (DISCL_FOREGROUND | DISCL_BACKGROUND)) return DIERR_INVALIDPARAM;
  if (!IsWindow(window)) return DIERR_INVALIDPARAM;
  if (state_->acquired) return DIERR_ACQUIRED;
  state_->window = window;
  state_->cooperation = exclusive | foreground;
  return DI_OK;
}

HRESULT IDirectInputDevice8A::SetDataFormat(LPCDIDATAFORMAT format) {
  if (format != &c_dfDIJoystick) return DIERR_INVALIDPARAM;
  if (state_->acquired) return DIERR_ACQUIRED;
  if (ShouldFail("SetDataFormat")) return DIERR_INVALIDPARAM;
  state_->formatSet = true;
  return DI_OK;
}

HRESULT IDirectInputDevice8A::SetProperty(DIPROPID property, LPCDIPROPHEADER header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  const int axis = AxisOfHeader(*header);
  HRESULT result = DI_OK;
  char fault[64];
  std::snprintf(fault, sizeof fault, "SetProperty %s %u", PropertyName(property),
                static_cast<unsigned>(header->dwObj));
  if (ShouldFail("SetProperty") || ShouldFail(fault)) {
    result = DIERR_OBJECTNOTFOUND;
  } else if (axis == -2 || axis >= state_->controller.axes || (axis >= 0 && !state_->formatSet)) {
    result = DIERR_OBJECTNOTFOUND;
  } else if (property.id == DIPROP_RANGE.id) {
    if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
    for (int i = 0; i < state_->controller.axes; ++i)
      if (axis < 0 || axis == i) {
        state_->axes[i].min = range->lMin;
        state_->axes[i].max = range->lMax;
      }
  } else if (property.id == DIPROP_DEADZONE.id || property.id == DIPROP_SATURATION.id) {
    if (header->dwSize != sizeof(DIPROPDWORD)) return DIERR_INVALIDPARAM;
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    if (value > DI_FFNOMINALMAX) return DIERR_INVALIDPARAM;
    for (int i = 0; i < state_->controller.axes; ++i)
      if (axis < 0 || axis == i) (property.id == DIPROP_DEADZONE.id ? state_->axes[i].deadZone : state_->axes[i].saturation) = value;
  } else {
    return DIERR_UNSUPPORTED;
  }
  Journalf("SetProperty %s %u = 0x%08x", PropertyName(property), static_cast<unsigned>(header->dwObj),
           static_cast<unsigned>(result));
  return result;
}

HRESULT IDirectInputDevice8A::Acquire() {
  if (ShouldFail("Acquire")) return DIERR_OTHERAPPHASPRIO;
  if (!state_->formatSet) return DIERR_INVALIDPARAM;
  if (state_->acquired && !LostTheForeground(*state_)) return DI_NOEFFECT;
  state_->acquired = false;
  if (!state_->gone && !Attached(state_->controller.instanceId)) LoseController(*state_);
  if (state_->gone && !TakeReplugged(*state_)) return DIERR_UNPLUGGED;
  if ((state_->cooperation & DISCL_FOREGROUND) && !WindowInForeground(state_->window)) return DIERR_OTHERAPPHASPRIO;
  if ((state_->cooperation & DISCL_EXCLUSIVE) && HeldExclusivelyByAnother(state_)) return DIERR_OTHERAPPHASPRIO;
  state_->acquired = true;
  state_->lostPending = false;
  state_->foregroundLossesAtAcquire = WindowForegroundLosses(state_->window);
  return DI_OK;
}

HRESULT IDirectInputDevice8A::Unacquire() {
  if (!state_->acquired) return DI_NOEFFECT;
  state_->acquired = false;
  return DI_OK;
}

HRESULT IDirectInputDevice8A::Poll() {
  if (!state_->acquired) return DIERR_NOTACQUIRED;
  return DI_OK;
}

HRESULT IDirectInputDevice8A::GetDeviceState(DWORD size, LPVOID data) {
  if (!data || size != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
  InputDeviceState& d = *state_;
  if (d.acquired && LostTheForeground(d)) {
    d.acquired = false;
    d.lostPending = true;
  }
  if (d.acquired && ShouldFail("GetDeviceState")) {
    d.acquired = false;
    d.lostPending = true;
  }
  if (d.lostPending) {
    d.lostPending = false;
    return DIERR_INPUTLOST;
  }
  if (!d.acquired) return DIERR_NOTACQUIRED;
  JoystickReading reading;
  if (!CurrentJoystick().Read(d.controller.instanceId, &reading)) {
    LoseController(d);
    d.lostPending = false;  // said now
    return DIERR_INPUTLOST;
  }
  FillState(d, reading, static_cast<DIJOYSTATE*>(data));
  return DI_OK;
}
