// The joystick driver of a session: every answer the joystick core gets
// from its driver, recorded or replayed; see replay.h (ReplayJoystick).
//
// Layer: platform, portable core. The core (platform/dinput) asks its driver
// whether the subsystem starts, which controllers are attached, whether one
// opens and what one reads; those answers are what a run took from the
// controllers, and each is one reading record. Stop and Close answer nothing
// and, replaying, reach no device.
//
// Answers, as bytes: Start and Open, 1 byte (1 yes); the list, per
// controller: instance id (i32), axes, buttons, hats (u8 each), name length
// (u8) and the name's bytes, as many controllers as fit kMaxReadingBytes;
// Read, 1 byte (1 attached), the 8 axes (i16 each), the 4 hats, the buttons
// (u32), all little end.
#include <cstring>
#include <string>
#include <vector>

#include "platform/replay/replay.h"

namespace drelk::platform {

namespace {

constexpr std::size_t kReadBytes = 1 + 2 * kJoystickMaxAxes + kJoystickMaxHats + 4;

// A yes-or-no answer: the live one recorded, or the recorded one.
bool Answer(DeviceReading kind, bool live) {
  std::uint8_t b = live ? 1 : 0;
  ReplayDeviceReading(kind, &b, 1);
  return b != 0;
}

class SessionJoystick final : public JoystickBackend {
 public:
  JoystickBackend* live = nullptr;

  bool Start(std::string* why) override {
    if (g_replayMode == ReplayMode::Recording) return Answer(DeviceReading::JoystickStart, live->Start(why));
    const bool started = Answer(DeviceReading::JoystickStart, false);
    if (!started) *why = "the recorded run had no controller subsystem";
    return started;
  }
  void Stop() override {
    if (g_replayMode == ReplayMode::Recording) live->Stop();
  }
  std::vector<JoystickInfo> Devices() override {
    if (g_replayMode == ReplayMode::Recording) {
      std::vector<JoystickInfo> list = live->Devices();
      Record(list);
      return list;
    }
    std::vector<JoystickInfo> list;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (ReplayedReading(DeviceReading::JoystickDevices, &bytes, &size) && !Decode(bytes, size, &list)) {
      ReplayReadingRefused("a controller list that decodes");
      list.clear();
    }
    return list;
  }
  bool Open(int instanceId) override {
    if (g_replayMode == ReplayMode::Recording) return Answer(DeviceReading::JoystickOpen, live->Open(instanceId));
    return Answer(DeviceReading::JoystickOpen, false);
  }
  void Close(int instanceId) override {
    if (g_replayMode == ReplayMode::Recording) live->Close(instanceId);
  }
  bool Read(int instanceId, JoystickReading* reading) override {
    std::uint8_t bytes[kReadBytes] = {};
    if (g_replayMode == ReplayMode::Recording) {
      const bool attached = live->Read(instanceId, reading);
      bytes[0] = attached ? 1 : 0;
      for (int i = 0; i < kJoystickMaxAxes; ++i) {
        const auto v = static_cast<std::uint16_t>(reading->axes[i]);
        bytes[1 + 2 * i] = static_cast<std::uint8_t>(v);
        bytes[2 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
      }
      std::memcpy(bytes + 1 + 2 * kJoystickMaxAxes, reading->hats, kJoystickMaxHats);
      WriteU32(bytes + 1 + 2 * kJoystickMaxAxes + kJoystickMaxHats, reading->buttons);
      RecordReading(DeviceReading::JoystickRead, bytes, sizeof bytes);
      return attached;
    }
    ReplayDeviceReading(DeviceReading::JoystickRead, bytes, sizeof bytes);
    for (int i = 0; i < kJoystickMaxAxes; ++i)
      reading->axes[i] = static_cast<std::int16_t>(bytes[1 + 2 * i] | bytes[2 + 2 * i] << 8);
    std::memcpy(reading->hats, bytes + 1 + 2 * kJoystickMaxAxes, kJoystickMaxHats);
    reading->buttons = ReadU32(bytes + 1 + 2 * kJoystickMaxAxes + kJoystickMaxHats);
    return bytes[0] == 1;
  }

 private:
  static void Record(const std::vector<JoystickInfo>& list) {
    std::vector<std::uint8_t> bytes;
    for (const JoystickInfo& c : list) {
      const std::size_t nameLength = c.name.size() > 255 ? 255 : c.name.size();
      if (bytes.size() + 8 + nameLength > kMaxReadingBytes) break;
      std::uint8_t fixed[8];
      WriteU32(fixed, static_cast<std::uint32_t>(c.instanceId));
      fixed[4] = static_cast<std::uint8_t>(c.axes);
      fixed[5] = static_cast<std::uint8_t>(c.buttons);
      fixed[6] = static_cast<std::uint8_t>(c.hats);
      fixed[7] = static_cast<std::uint8_t>(nameLength);
      bytes.insert(bytes.end(), fixed, fixed + 8);
      bytes.insert(bytes.end(), c.name.begin(), c.name.begin() + static_cast<std::ptrdiff_t>(nameLength));
    }
    RecordReading(DeviceReading::JoystickDevices, bytes.data(), bytes.size());
  }
  // The counts are the driver's own limits at most, as a driver reports them.
  static bool Decode(const std::uint8_t* bytes, std::size_t size, std::vector<JoystickInfo>* list) {
    std::size_t at = 0;
    while (at < size) {
      if (size - at < 8) return false;
      JoystickInfo c;
      c.instanceId = static_cast<int>(ReadU32(bytes + at));
      c.axes = bytes[at + 4];
      c.buttons = bytes[at + 5];
      c.hats = bytes[at + 6];
      const std::size_t nameLength = bytes[at + 7];
      at += 8;
      if (c.axes > kJoystickMaxAxes || c.buttons > kJoystickMaxButtons || c.hats > kJoystickMaxHats ||
          size - at < nameLength)
        return false;
      c.name.assign(reinterpret_cast<const char*>(bytes + at), nameLength);
      at += nameLength;
      list->push_back(std::move(c));
    }
    return true;
  }
};

}  // namespace

JoystickBackend& ReplayJoystick(JoystickBackend& live) {
  if (g_replayMode == ReplayMode::Off) return live;
  static SessionJoystick session;
  session.live = &live;
  return session;
}

}  // namespace drelk::platform
