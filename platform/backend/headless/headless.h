// What the headless backends keep that tests look at and set: the owner's
// accessors, read and written only by platform/test_support.cpp.
//
// Layer: platform backend (headless). The video state lives in the headless
// video backend's object; HeadlessVideo() finds it when that backend is the
// one in use. The headless audio and joystick drivers add theirs here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/intake.h"
#include "platform/test_support.h"

namespace drelk::platform {

struct HeadlessVideoState {
  std::vector<int> depths{8, 16, 32};  // what SetDisplayMode accepts
  int depth = 0;                       // 0 while no mode is set
  int frames = 0;                      // frames presented
  bool capture = true;                 // keep the last frame (a copy a frame)
  testing::FrameRecord last;  // rows packed: pitch is width times bytes per pixel
  bool mapping = false;  // lend screen memory to the primary surface
  int maps = 0;
  int unmaps = 0;
  // Desktop events waiting for the next PumpEvents, in order.
  std::vector<PlatformEvent> pending;
  // Events held back until the clock reaches their time (HoldEventsUntil),
  // in the order they were posted; a pump hands on those that are due after
  // the pending ones.
  struct HeldEvent {
    std::uint32_t due;
    PlatformEvent event;
  };
  std::vector<HeldEvent> held;
  std::uint32_t holdUntil = 0;
  bool holding = false;  // events posted now go to `held`, due at holdUntil
  int pointerX = 0;  // where the test's mouse is: its buttons press there
  int pointerY = 0;
  std::uint32_t clock = 0;  // what timeGetTime reads
};

// The state of the video backend in use when it is the headless one, else
// null. Like CurrentVideo(), makes the selected backend when none exists yet.
HeadlessVideoState* HeadlessVideo();

// The headless joystick driver's virtual controllers. Each routine acts on
// the joystick driver in use when it is the headless one, and does nothing
// otherwise. A controller plugged in: its instance id, or -1 when the headless driver
// is not the one in use.
int HeadlessAttachJoystick(const std::string& name, int axes, int buttons, int hats);
void HeadlessDetachJoystick(int instanceId);
// Raw values: axes -32768..32767 (centre 0), hats as kHat* bits.
void HeadlessMoveJoystickAxis(int instanceId, int axis, int value);
void HeadlessPressJoystickButton(int instanceId, int button, bool down);
void HeadlessMoveJoystickHat(int instanceId, int hat, std::uint8_t bits);
// The driver refuses to start (no controller subsystem on this machine).
void HeadlessRefuseJoystickStart(bool refuse);
// Reads the driver has answered, and open handles now: benchmarks and tests
// look at what the core asks of a driver.
int HeadlessJoystickReads();
int HeadlessJoystickOpenCount(int instanceId);

// The headless audio device (headless_audio.cpp). It mixes only when pulled:
// `frames` stereo frames into out on the caller's thread; false (out
// untouched) while no device is open.
bool HeadlessPullAudio(std::int16_t* out, int frames);
bool HeadlessAudioOpen();
int HeadlessAudioRate();         // the open device's rate
int HeadlessAudioBlockFrames();  // and the block it was asked to pull in
// The rate the next open plays at (44100 by default).
void HeadlessSetAudioRate(int rate);
// What the next open answers (Opened by default; once).
void HeadlessSetNextAudioOpen(AudioOpen result);
void HeadlessResetAudio();

}  // namespace drelk::platform
