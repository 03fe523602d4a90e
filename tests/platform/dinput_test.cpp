// DirectInput 8 over the headless joystick driver: the list of controllers
// and their GUIDs, the checks of the set-up calls, the axis mapping with
// range, dead zone and saturation, the state record (axes, hats, buttons),
// acquisition against the window's foreground, exclusive use, unplugging
// and plugging back in, and the driver's start and stop.
#include "platform/dinput/dinput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/test_support.h"
#include "tests/support/test_window.h"

namespace {

namespace dt = drelk::testing;

// Hands every message to the default procedure, so the minimise and restore a test posts get no
// handling of the test's own.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Each test gets a fresh window and DirectInput object. The usual path is to attach a virtual
// controller, make a device with Device(), call Acquire on it and check what Read() returns;
// Device() leaves the acquiring to the test, since many tests are about when it succeeds.
class DirectInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dt::UseHeadlessBackend();
    window_ = drelk_test::MakeWindow("pad test", PlainProc, 800, 600);
    ASSERT_NE(window_, nullptr);
    // Devices from Device() are foreground ones by default, and Acquire refuses those while the
    // window is in the background.
    ShowWindow(window_, SW_SHOW);
    void* object = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr), DI_OK);
    di_ = static_cast<LPDIRECTINPUT8A>(object);
  }
  // Runs even when an assertion in SetUp failed, hence the null check on di_. Devices go before
  // the object that made them.
  void TearDown() override {
    for (LPDIRECTINPUTDEVICE8A d : devices_) d->Release();
    if (di_) di_->Release();
    dt::UseHeadlessBackend();
  }

  // Copies each record by value into the vector behind context, so the list can be used after the
  // enumeration has returned.
  static BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
    return DIENUM_CONTINUE;
  }
  std::vector<DIDEVICEINSTANCEA> List(DWORD deviceClass = DI8DEVCLASS_GAMECTRL) {
    std::vector<DIDEVICEINSTANCEA> list;
    EXPECT_EQ(di_->EnumDevices(deviceClass, Collect, &list, DIEDFL_ATTACHEDONLY), DI_OK);
    return list;
  }

  // A device on the n-th listed controller, set up as a game sets it:
  // exclusive and foreground on the window, the joystick format.
  LPDIRECTINPUTDEVICE8A Device(std::size_t n = 0, DWORD cooperation = DISCL_EXCLUSIVE | DISCL_FOREGROUND) {
    // The list is taken anew on each call, so n counts the controllers attached now; calling twice
    // with the same n gives two devices on one controller.
    const auto list = List();
    if (list.size() <= n) {
      // ASSERT macros return void and cannot be used in a function with a result, so the failure
      // is recorded and callers check for null.
      ADD_FAILURE() << "no controller " << n;
      return nullptr;
    }
    LPDIRECTINPUTDEVICE8A d = nullptr;
    EXPECT_EQ(di_->CreateDevice(list[n].guidInstance, &d, nullptr), DI_OK);
    if (!d) return nullptr;
    // Stored before the set-up calls, so TearDown releases the device even if one of them fails.
    devices_.push_back(d);
    EXPECT_EQ(d->SetCooperativeLevel(window_, cooperation), DI_OK);
    EXPECT_EQ(d->SetDataFormat(&c_dfDIJoystick), DI_OK);
    return d;
  }

  // The header takes the object before the way of addressing it, the reverse of this helper's
  // parameters. The first size covers the whole record, the second the header alone.
  static HRESULT Range(LPDIRECTINPUTDEVICE8A d, DWORD how, DWORD obj, LONG min, LONG max) {
    DIPROPRANGE r{{sizeof r, sizeof r.diph, obj, how}, min, max};
    return d->SetProperty(DIPROP_RANGE, &r.diph);
  }
  static HRESULT Word(LPDIRECTINPUTDEVICE8A d, DIPROPID property, DWORD how, DWORD obj, DWORD value) {
    DIPROPDWORD w{{sizeof w, sizeof w.diph, obj, how}, value};
    return d->SetProperty(property, &w.diph);
  }
  // The record is filled with 0xAB first, so a caller can tell fields the call wrote from a record
  // it left alone.
  static DIJOYSTATE Read(LPDIRECTINPUTDEVICE8A d, HRESULT expected = DI_OK) {
    DIJOYSTATE s;
    std::memset(&s, 0xAB, sizeof s);
    EXPECT_EQ(d->GetDeviceState(sizeof s, &s), expected);
    return s;
  }
  // Posted minimise and restore requests take effect only once dispatched, so tests call this
  // between posting and checking.
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  HWND window_ = nullptr;
  LPDIRECTINPUT8A di_ = nullptr;
  // Holds one reference per device, released in TearDown. A test that releases a device itself
  // must take it out of here first.
  std::vector<LPDIRECTINPUTDEVICE8A> devices_;
};

TEST_F(DirectInputTest, CreateAsksForVersionEightAndItsInterface) {
  // Starts non-null so that the check below proves a failed call clears the pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &object, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0900, IID_IDirectInput8A, &object, nullptr), DIERR_BETADIRECTINPUTVERSION);
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID{}, &object, nullptr), DIERR_NOINTERFACE);
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, nullptr, nullptr),
            DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, ControllersAreListedInOrderWithGuidsThatStayWhileAttached) {
  EXPECT_TRUE(List().empty());
  const int a = dt::AttachVirtualJoystick("Pad A");
  dt::AttachVirtualJoystick("\xD0\x9F\xD1\x83\xD0\xBB\xD1\x8C\xD1\x82 \xE2\x98\x85");  // "Пульт ★" in UTF-8
  const auto first = List();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_STREQ(first[0].tszInstanceName, "Pad A");
  EXPECT_STREQ(first[1].tszProductName, "\xCF\xF3\xEB\xFC\xF2 ?");  // Windows-1251, '?' for the star
  EXPECT_EQ(first[0].dwSize, sizeof(DIDEVICEINSTANCEA));
  EXPECT_EQ(first[0].dwDevType & 0xFF, DI8DEVTYPE_JOYSTICK);
  EXPECT_FALSE(IsEqualGUID(first[0].guidInstance, first[1].guidInstance));
  EXPECT_TRUE(List(DI8DEVCLASS_ALL).size() == 2u);
  EXPECT_TRUE(List(DI8DEVCLASS_KEYBOARD).empty());

  dt::DetachVirtualJoystick(a);
  const int again = dt::AttachVirtualJoystick("Pad A");
  // The second pad never left, so it moves up to index 0, and the pad plugged in again is listed
  // after it.
  const auto second = List();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_TRUE(IsEqualGUID(second[0].guidInstance, first[1].guidInstance));  // still attached: same GUID
  EXPECT_FALSE(IsEqualGUID(second[1].guidInstance, first[0].guidInstance));  // plugged in again: a new one
  EXPECT_TRUE(IsEqualGUID(second[1].guidProduct, first[0].guidProduct));     // the same product
  (void)again;
}

TEST_F(DirectInputTest, EnumerationStopsWhenTheCallbackSaysSo) {
  for (int i = 0; i < 3; ++i) dt::AttachVirtualJoystick();
  int calls = 0;
  // The first call makes the count 1 and continues; the second makes it 2 and stops, so the third
  // pad is never reported.
  const auto stopAtTwo = [](LPCDIDEVICEINSTANCEA, LPVOID context) -> BOOL {
    return ++*static_cast<int*>(context) < 2 ? DIENUM_CONTINUE : DIENUM_STOP;
  };
  EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, stopAtTwo, &calls, DIEDFL_ATTACHEDONLY), DI_OK);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, SetUpCallsRefuseWhatTheyCannotTake) {
  dt::AttachVirtualJoystick();
  LPDIRECTINPUTDEVICE8A d = nullptr;
  EXPECT_EQ(di_->CreateDevice(GUID{}, &d, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(d, nullptr);
  d = Device(0);
  ASSERT_NE(d, nullptr);
  // Exactly one of exclusive and non-exclusive, and exactly one of foreground and background, must
  // be given; each entry leaves out a choice or makes both.
  for (DWORD flags : {DWORD{0}, DISCL_EXCLUSIVE, DISCL_FOREGROUND, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND,
                      DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND})
    EXPECT_EQ(d->SetCooperativeLevel(window_, flags), DIERR_INVALIDPARAM) << flags;
  EXPECT_EQ(d->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
  // Equal in content to the accepted format and different only in address, so the format is
  // recognised by its pointer.
  DIDATAFORMAT copy = c_dfDIJoystick;
  EXPECT_EQ(d->SetDataFormat(&copy), DIERR_INVALIDPARAM);

  // Properties: sizes, values, and the axes the controller has (two).
  EXPECT_EQ(Range(d, DIPH_BYOFFSET, DIJOFS_X, 5, 5), DIERR_INVALIDPARAM);
  EXPECT_EQ(Range(d, DIPH_BYOFFSET, DIJOFS_Z, -1, 1), DIERR_OBJECTNOTFOUND);
  // Offset 2 falls inside the four bytes of X; only an offset where an axis starts names one.
  EXPECT_EQ(Range(d, DIPH_BYOFFSET, 2, -1, 1), DIERR_OBJECTNOTFOUND);
  EXPECT_EQ(Word(d, DIPROP_DEADZONE, DIPH_BYOFFSET, DIJOFS_X, 10001), DIERR_INVALIDPARAM);
  // 10000 is the top of the scale and is accepted, while 10001 above is not. DIPH_DEVICE sets the
  // whole device at once, with object 0.
  EXPECT_EQ(Word(d, DIPROP_SATURATION, DIPH_DEVICE, 0, 10000), DI_OK);
  // Claims 16 bytes, the header alone, leaving no room for the value.
  DIPROPDWORD shortRecord{{16, 16, DIJOFS_X, DIPH_BYOFFSET}, 0};
  EXPECT_EQ(d->SetProperty(DIPROP_DEADZONE, &shortRecord.diph), DIERR_INVALIDPARAM);
  // The same short record with an unknown property: the property is what gets reported, not the
  // size.
  EXPECT_EQ(d->SetProperty(DIPROPID{99}, &shortRecord.diph), DIERR_UNSUPPORTED);

  // Acquired, the level and format cannot change.
  ASSERT_EQ(d->Acquire(), DI_OK);
  EXPECT_EQ(d->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(d->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DIERR_ACQUIRED);
  EXPECT_EQ(d->SetDataFormat(&c_dfDIJoystick), DIERR_ACQUIRED);
  EXPECT_EQ(d->Unacquire(), DI_OK);
  EXPECT_EQ(d->Unacquire(), DI_NOEFFECT);
}

// Raw values through range, dead zone and saturation.
struct Mapping {
  const char* name;
  LONG min, max;
  // Both in ten-thousandths of the travel from the centre to either end: 1000 puts the edge of the
  // dead zone near raw 3276.
  DWORD deadZone, saturation;
  int raw;
  LONG value;
};

class AxisMapping : public DirectInputTest, public ::testing::WithParamInterface<Mapping> {};

TEST_P(AxisMapping, ReadsTheMappedValue) {
  const Mapping& m = GetParam();
  const int pad = dt::AttachVirtualJoystick();
  LPDIRECTINPUTDEVICE8A d = Device();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(Range(d, DIPH_BYOFFSET, DIJOFS_Y, m.min, m.max), DI_OK);
  ASSERT_EQ(Word(d, DIPROP_DEADZONE, DIPH_BYOFFSET, DIJOFS_Y, m.deadZone), DI_OK);
  ASSERT_EQ(Word(d, DIPROP_SATURATION, DIPH_BYOFFSET, DIJOFS_Y, m.saturation), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dt::MoveVirtualJoystickAxis(pad, 1, m.raw);
  // X goes to its low end, which is 0 in the default range; had Y's range of -512 to 512 leaked
  // over, it would read -512.
  dt::MoveVirtualJoystickAxis(pad, 0, -32768);
  const DIJOYSTATE s = Read(d);
  EXPECT_EQ(s.lY, m.value);
  EXPECT_EQ(s.lX, 0);  // X kept its own settings, the defaults
}

// Between dead zone and saturation the value grows linearly from the centre of the range. With
// 1000 and 9000 the edges are raw 3276 and 29491, so 3400 gives (3400 - 3276) * 512 / 26215 = 2.4,
// read as 2. The default centre is 65535 / 2, cut to 32767. Where both edges meet at 16384,
// saturation wins and the value jumps from 0 to 10. The widest range spans more than a 32-bit
// integer holds, so the arithmetic must be wider.
INSTANTIATE_TEST_SUITE_P(
    Table, AxisMapping,
    ::testing::Values(
        Mapping{"DefaultsLow", 0, 65535, 0, 10000, -32768, 0},
        Mapping{"DefaultsCentre", 0, 65535, 0, 10000, 0, 32767},
        Mapping{"DefaultsHigh", 0, 65535, 0, 10000, 32767, 65535},
        Mapping{"DeadZoneEdgeReadsCentre", -512, 512, 1000, 9000, 3276, 0},
        Mapping{"JustPastTheDeadZone", -512, 512, 1000, 9000, 3400, 2},
        Mapping{"HalfWayUp", -512, 512, 1000, 9000, 16384, 256},
        Mapping{"HalfWayDown", -512, 512, 1000, 9000, -16384, -256},
        Mapping{"SaturationEdgeReadsTheEnd", -512, 512, 1000, 9000, 29491, 512},
        Mapping{"PastSaturationDown", -512, 512, 1000, 9000, -30000, -512},
        Mapping{"OffCentreRange", 0, 100, 0, 10000, -32768, 0},
        Mapping{"OffCentreRangeMiddle", 0, 100, 0, 10000, 0, 50},
        Mapping{"SaturationAtTheDeadZoneIsAStep", -10, 10, 5000, 5000, 16384, 10},
        Mapping{"InsideThatStep", -10, 10, 5000, 5000, 16383, 0},
        Mapping{"WidestRange", -2147483647 - 1, 2147483647, 0, 10000, 32767, 2147483647}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DirectInputTest, HatsButtonsAndMissingAxes) {
  // Three axes, five buttons and two hats, so the checks below can set a control at rest against
  // one that does not exist.
  const int pad = dt::AttachVirtualJoystick("pad", 3, 5, 2);
  LPDIRECTINPUTDEVICE8A d = Device();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dt::PressVirtualJoystickButton(pad, 0, true);
  dt::PressVirtualJoystickButton(pad, 4, true);
  dt::PressVirtualJoystickButton(pad, 5, true);  // the pad has five: ignored
  struct Hat {
    std::uint8_t bits;
    DWORD pov;
  };
  // Bits 1, 2, 4 and 8 are up, right, down and left; the result is in hundredths of a degree
  // clockwise from up. Up and right together, 3, give 4500, and no bits give the all-ones centre
  // value.
  for (const Hat& h : {Hat{0, 0xFFFFFFFFu}, Hat{1, 0}, Hat{3, 4500}, Hat{2, 9000}, Hat{6, 13500}, Hat{4, 18000},
                       Hat{12, 22500}, Hat{8, 27000}, Hat{9, 31500}}) {
    dt::MoveVirtualJoystickHat(pad, 1, h.bits);
    const DIJOYSTATE s = Read(d);
    EXPECT_EQ(s.rgdwPOV[1], h.pov) << int{h.bits};
    EXPECT_EQ(s.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(s.rgdwPOV[2], 0xFFFFFFFFu);  // no such hat
    // An axis that exists but was not moved reads the middle of the default range, while a missing
    // one reads 0.
    EXPECT_EQ(s.lZ, 32767);
    EXPECT_EQ(s.lRx, 0);  // no such axis
    EXPECT_EQ(s.rglSlider[1], 0);
    EXPECT_EQ(s.rgbButtons[0], 0x80);
    EXPECT_EQ(s.rgbButtons[1], 0x00);
    EXPECT_EQ(s.rgbButtons[4], 0x80);
    EXPECT_EQ(s.rgbButtons[5], 0x00);
  }
  DIJOYSTATE s;
  EXPECT_EQ(d->GetDeviceState(sizeof s - 1, &s), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, TheForegroundGovernsAcquisition) {
  dt::AttachVirtualJoystick();
  LPDIRECTINPUTDEVICE8A d = Device();
  ASSERT_NE(d, nullptr);
  Read(d, DIERR_NOTACQUIRED);
  EXPECT_EQ(d->Poll(), DIERR_NOTACQUIRED);
  ASSERT_EQ(d->Acquire(), DI_OK);
  EXPECT_EQ(d->Poll(), DI_OK);
  Read(d);

  // Losing the foreground: lost once, then not acquired; no acquiring while
  // in the background.
  dt::PostMinimise();
  Pump();
  const DIJOYSTATE untouched = Read(d, DIERR_INPUTLOST);
  EXPECT_EQ(untouched.lX, static_cast<LONG>(0xABABABABu));  // the record is left alone
  Read(d, DIERR_NOTACQUIRED);
  EXPECT_EQ(d->Acquire(), DIERR_OTHERAPPHASPRIO);
  dt::PostRestore();
  Pump();
  ASSERT_EQ(d->Acquire(), DI_OK);
  Read(d);

  // Lost and back between two reads: still lost once.
  dt::PostMinimise();
  // Both messages are dispatched by one Pump, so the window is in front again by the time of the
  // read; the loss must have been remembered.
  dt::PostRestore();
  Pump();
  Read(d, DIERR_INPUTLOST);
  EXPECT_EQ(d->Acquire(), DI_OK);
  Read(d);

  // A background device does not care.
  LPDIRECTINPUTDEVICE8A b = Device(0, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  ASSERT_NE(b, nullptr);
  ShowWindow(window_, SW_MINIMIZE);
  EXPECT_EQ(b->Acquire(), DI_OK);
  Read(b);
  // The foreground device was still acquired when the window was minimised for the background one,
  // so it reports its own loss here.
  Read(d, DIERR_INPUTLOST);
}

TEST_F(DirectInputTest, ExclusiveUseIsOneDeviceAtATime) {
  dt::AttachVirtualJoystick();
  LPDIRECTINPUTDEVICE8A a = Device();
  LPDIRECTINPUTDEVICE8A b = Device();
  LPDIRECTINPUTDEVICE8A shared = Device(0, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  ASSERT_TRUE(a && b && shared);
  ASSERT_EQ(a->Acquire(), DI_OK);
  // A second exclusive device is refused although the window is in front; a non-exclusive one may
  // share the controller with the holder.
  EXPECT_EQ(b->Acquire(), DIERR_OTHERAPPHASPRIO);
  EXPECT_EQ(shared->Acquire(), DI_OK);
  a->Unacquire();
  EXPECT_EQ(b->Acquire(), DI_OK);
}

TEST_F(DirectInputTest, UnpluggedThenPluggedBackIn) {
  const int pad = dt::AttachVirtualJoystick("pad");
  LPDIRECTINPUTDEVICE8A d = Device();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dt::DetachVirtualJoystick(pad);
  Read(d, DIERR_INPUTLOST);
  Read(d, DIERR_NOTACQUIRED);
  EXPECT_EQ(d->Acquire(), DIERR_UNPLUGGED);
  // Asked twice to show that a failed attempt leaves the device in the same state.
  EXPECT_EQ(d->Acquire(), DIERR_UNPLUGGED);
  const int again = dt::AttachVirtualJoystick("pad");
  dt::MoveVirtualJoystickAxis(again, 0, 32767);
  // The device was made for the pad that was pulled out, yet it takes up the new one of the same
  // name. Reading 65535, the high end set just above, proves the input comes from the new pad.
  ASSERT_EQ(d->Acquire(), DI_OK);
  EXPECT_EQ(Read(d).lX, 65535);
  EXPECT_EQ(dt::VirtualJoystickOpenCount(again), 1);

  // Unplugged while not acquired: the next acquire says so at once.
  d->Unacquire();
  dt::DetachVirtualJoystick(again);
  EXPECT_EQ(d->Acquire(), DIERR_UNPLUGGED);
}

TEST_F(DirectInputTest, TheDriverRunsWhileAnObjectOrDeviceLives) {
  const int pad = dt::AttachVirtualJoystick();
  LPDIRECTINPUTDEVICE8A d = Device();
  ASSERT_NE(d, nullptr);
  // The controller is open as soon as the device exists, before any Acquire.
  EXPECT_EQ(dt::VirtualJoystickOpenCount(pad), 1);
  di_->Release();
  // Cleared so that TearDown does not release the object a second time; the device list is emptied
  // below for the same reason.
  di_ = nullptr;
  ASSERT_EQ(d->Acquire(), DI_OK);
  Read(d);  // the device outlives its DirectInput object
  devices_.clear();
  // The last reference goes while the device is still acquired, and the controller must be closed
  // all the same.
  EXPECT_EQ(d->Release(), 0u);
  EXPECT_EQ(dt::VirtualJoystickOpenCount(pad), 0);
}

TEST(WindowInstance, GetWindowLongGivesTheInstanceBackWhole) {
  dt::UseHeadlessBackend();
  // The class names no instance, so the value read back can only come from the window's creation.
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "instance test";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // An instance that does not fit in 32 bits, as modules load on 64-bit.
  const auto instance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7F12345678ABull));
  HWND window = CreateWindowExA(0, "instance test", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE)), instance);
  DestroyWindow(window);
  EXPECT_EQ(GetWindowLongA(window, GWL_HINSTANCE), 0);
  dt::UseHeadlessBackend();
}

}  // namespace
