// The game controller contract: a driver table, as the video and audio ones.
//
// Layer: platform backend. The portable core (platform/dinput) maps axes to
// the ranges, dead zones and saturations a game sets and keeps acquisition;
// a driver only lists the attached controllers and reads their raw state.
// The core learns of removal from the read (a device that has gone answers
// false) and of arrival from the list, when a game enumerates or acquires;
// so a driver posts no events, and works whichever video driver runs.
//
// The list (backends.cpp) holds "sdl2" and "headless"; the headless driver's
// controllers are virtual, attached and moved by tests (test_support.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drelk::platform {

constexpr int kJoystickMaxAxes = 8;
constexpr int kJoystickMaxHats = 4;
constexpr int kJoystickMaxButtons = 32;

struct JoystickInfo {
  // Unique for one attachment: a controller plugged in again gets a new id.
  int instanceId = -1;
  std::string name;  // UTF-8, as the device names itself
  int axes = 0;
  int buttons = 0;
  int hats = 0;
};

// Hat directions, as bits.
enum : std::uint8_t { kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8 };

struct JoystickReading {
  std::int16_t axes[kJoystickMaxAxes] = {};  // -32768 .. 32767, centre 0
  std::uint8_t hats[kJoystickMaxHats] = {};  // kHat* bits; 0 is centred
  std::uint32_t buttons = 0;                 // bit n: button n is down
};

class JoystickBackend {
 public:
  virtual ~JoystickBackend() = default;
  // Starts the controller subsystem (DirectInput8Create). False when it
  // cannot start at all; no controllers attached is not a failure.
  virtual bool Start(std::string* why) = 0;
  // Closes every open device and stops the subsystem. Safe when not started.
  virtual void Stop() = 0;
  // The controllers attached now, in the order the device layer reports them.
  virtual std::vector<JoystickInfo> Devices() = 0;
  virtual bool Open(int instanceId) = 0;
  virtual void Close(int instanceId) = 0;
  // Reads an open device's state as it is now. False when it has gone.
  virtual bool Read(int instanceId, JoystickReading* reading) = 0;
};

struct JoystickDriver {
  const char* name;
  const char* description;
  JoystickBackend* (*create)();
};

extern const JoystickDriver* const kJoystickDrivers[];

// The driver the joystick core talks to: the selected one, or while a
// recording or replay runs, the session's driver over it (replay/replay.h).
JoystickBackend& CurrentJoystick();
// The selected driver itself, whatever session runs.
JoystickBackend& JoystickDriverInUse();
bool SelectJoystick(const char* name);

}  // namespace drelk::platform
