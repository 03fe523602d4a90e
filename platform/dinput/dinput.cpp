// DirectInput 8 objects: creation, the list of attached game controllers,
// device creation, and the bookkeeping that keeps the joystick driver
// running while any object or device lives.
//
// Layer: platform, portable core. Needs the joystick driver in use
// (platform/backend/joystick.h) and the Windows-1251 table for names.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/dinput/dinput_state.h"
#include "platform/win32/cp1251.h"

const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};

const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), 16, 1 /* absolute axes */, sizeof(DIJOYSTATE), 44};

namespace drelk::platform {

namespace {

// What keeps the driver running: it may stop once objects is 0 and devices is empty. The device
// pointers are borrowed; each state is deleted by its device's last Release, which unregisters it
// first.
struct Registry {
  int objects = 0;  // live IDirectInput8A objects
  std::vector<InputDeviceState*> devices;
  bool started = false;
};

Registry& Reg() {
  static Registry registry;
  return registry;
}

// The last 8 bytes of every GUID this layer makes: "drelkjoy".
constexpr std::uint8_t kGuidTail[8] = {'d', 'r', 'e', 'l', 'k', 'j', 'o', 'y'};

GUID ProductGuid(const std::string& name) {
  // FNV-1a of the name: the same product gives the same GUID.
  std::uint32_t hash = 2166136261u;
  // The unsigned char keeps bytes above 0x7F from being sign-extended into the hash; the product
  // wraps at 32 bits.
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  GUID guid{hash, 0x0000, 0x0000, {}};
  std::memcpy(guid.Data4, kGuidTail, sizeof kGuidTail);
  return guid;
}

// Windows-1251, '?' for what the code page lacks, cut to fit with its zero.
void CopyName(const std::string& utf8, char* out, std::size_t size) {
  const std::string name = Utf8ToCp1251(utf8.c_str(), '?');
  // One byte is kept for the zero, so a 260-byte field takes at most 259 characters. A size of 0
  // would wrap here; the callers pass whole arrays.
  const std::size_t n = name.size() < size - 1 ? name.size() : size - 1;
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
}

}  // namespace

// The id fills the first field, so different ids give different GUIDs. CreateDevice finds a
// controller by building this again for each one attached and comparing.
GUID InstanceGuid(int instanceId) {
  GUID guid{static_cast<std::uint32_t>(instanceId), 0x6A6F, 0x7900, {}};
  std::memcpy(guid.Data4, kGuidTail, sizeof kGuidTail);
  return guid;
}

bool StartControllers() {
  Registry& r = Reg();
  if (r.started) return true;
  std::string why;
  // A failed start leaves started false, so the next DirectInput8Create tries again.
  if (!CurrentJoystick().Start(&why)) {
    if (!why.empty()) std::fprintf(stderr, "drelk: %s\n", why.c_str());
    return false;
  }
  r.started = true;
  return true;
}

// Call after the object or device has been taken off the registry, or it still counts as a user
// and the driver runs on.
void StopControllersIfUnused() {
  Registry& r = Reg();
  if (!r.started || r.objects > 0 || !r.devices.empty()) return;
  CurrentJoystick().Stop();
  r.started = false;
}

void RegisterInputDevice(InputDeviceState* device) { Reg().devices.push_back(device); }

// A pointer that is not listed is ignored, as happens when a device is released after
// ResetDirectInput.
void UnregisterInputDevice(InputDeviceState* device) {
  auto& devices = Reg().devices;
  for (auto it = devices.begin(); it != devices.end(); ++it)
    if (*it == device) {
      devices.erase(it);
      break;
    }
}

bool HeldExclusivelyByAnother(const InputDeviceState* device) {
  for (const InputDeviceState* d : Reg().devices)
    if (d != device && d->acquired && (d->cooperation & DISCL_EXCLUSIVE) &&
        d->controller.instanceId == device->controller.instanceId)
      return true;
  return false;
}

// An unplugged device keeps its old id in controller, so gone is tested to stop it from claiming
// that id.
bool BoundByAnother(const InputDeviceState* device, int instanceId) {
  for (const InputDeviceState* d : Reg().devices)
    if (d != device && !d->gone && d->controller.instanceId == instanceId) return true;
  return false;
}

void ResetDirectInput() {
  Registry& r = Reg();
  // Objects a failed test left behind are forgotten, not freed: their
  // owners may still hold them.
  r.devices.clear();
  r.objects = 0;
  if (r.started) CurrentJoystick().Stop();
  r.started = false;
}

}  // namespace drelk::platform

using namespace drelk::platform;

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, LPVOID* object, IUnknown* outer) {
  if (!object) return DIERR_INVALIDPARAM;
  *object = nullptr;
  if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
  if (!IsEqualGUID(iid, IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  if (outer) return DIERR_INVALIDPARAM;
  if (ShouldFail("DirectInput8Create")) return DIERR_GENERIC;
  // The driver starts before the allocations, so the failure path below must offer to stop it;
  // other live objects or devices keep it running.
  if (!StartControllers()) return DIERR_GENERIC;
  auto* di = new (std::nothrow) IDirectInput8A;
  auto* state = new (std::nothrow) DirectInputState;
  if (!di || !state) {
    delete di;
    delete state;
    StopControllersIfUnused();
    return DIERR_OUTOFMEMORY;
  }
  di->state_ = state;
  // Counts objects, not references: AddRef leaves it alone, and the last Release takes it back.
  ++Reg().objects;
  *object = di;
  return DI_OK;
}

ULONG IDirectInput8A::AddRef() { return ++state_->refs; }

ULONG IDirectInput8A::Release() {
  if (--state_->refs > 0) return state_->refs;
  Journalf("Release DirectInput");
  // The state goes first, since state_ is a member of the object deleted next.
  delete state_;
  delete this;
  // The count may already be 0 if ResetDirectInput ran while this object was alive; going below
  // would make later live objects look unused.
  if (Reg().objects > 0) --Reg().objects;
  StopControllersIfUnused();
  return 0;
}

HRESULT IDirectInput8A::EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID context,
                                    DWORD) {
  if (!callback) return DIERR_INVALIDPARAM;
  if (ShouldFail("EnumDevices")) return DIERR_GENERIC;
  // Game controllers are the only devices this layer has.
  if (deviceClass != DI8DEVCLASS_ALL && deviceClass != DI8DEVCLASS_GAMECTRL) return DI_OK;
  // A local copy, so the loop is unaffected if the callback creates or releases devices.
  const std::vector<JoystickInfo> controllers = CurrentJoystick().Devices();
  for (const JoystickInfo& c : controllers) {
    DIDEVICEINSTANCEA instance{};
    instance.dwSize = sizeof instance;
    instance.guidInstance = InstanceGuid(c.instanceId);
    instance.guidProduct = ProductGuid(c.name);
    // Type in the low byte, subtype in the next, HID flag above: 0x14, 0x200 and 0x10000 give
    // 0x10214.
    instance.dwDevType = DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8) | DIDEVTYPE_HID;
    CopyName(c.name, instance.tszInstanceName, sizeof instance.tszInstanceName);
    CopyName(c.name, instance.tszProductName, sizeof instance.tszProductName);
    instance.wUsagePage = 0x01;  // generic desktop
    instance.wUsage = 0x04;      // joystick
    // Any answer other than 0 continues the listing.
    if (callback(&instance, context) == DIENUM_STOP) break;
  }
  return DI_OK;
}

HRESULT IDirectInput8A::CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, IUnknown* outer) {
  if (!device) return DIERR_INVALIDPARAM;
  *device = nullptr;
  if (outer) return DIERR_INVALIDPARAM;
  if (ShouldFail("CreateDevice")) return DIERR_DEVICENOTREG;
  const std::vector<JoystickInfo> controllers = CurrentJoystick().Devices();
  // Points into the local list, so it is valid only until this call returns; the state below takes
  // a copy.
  const JoystickInfo* found = nullptr;
  for (const JoystickInfo& c : controllers)
    if (IsEqualGUID(InstanceGuid(c.instanceId), instance)) found = &c;
  if (!found) return DIERR_DEVICENOTREG;
  // Opened before the allocations, so running out of memory must close it again. After success the
  // device's last Release does that.
  if (!CurrentJoystick().Open(found->instanceId)) return DIERR_DEVICENOTREG;
  auto* d = new (std::nothrow) IDirectInputDevice8A;
  auto* state = new (std::nothrow) InputDeviceState;
  if (!d || !state) {
    delete d;
    delete state;
    CurrentJoystick().Close(found->instanceId);
    return DIERR_OUTOFMEMORY;
  }
  state->controller = *found;
  d->state_ = state;
  // From here the device itself keeps the driver running, even after the last IDirectInput8A is
  // released.
  RegisterInputDevice(state);
  *device = d;
  return DI_OK;
}
