// The web joystick driver: the browser's Gamepad interface.
//
// Layer: platform backend (web). Needs Emscripten and the page script
// (page/pre.js, the gamepad part), which gives each gamepad attachment an
// instance id of its own (the browser's index comes back when another pad
// is plugged in) and reads navigator.getGamepads() when asked.
// Choices: axes from -1..1 to -32768..32767 with the centre at 0; buttons
// by their index, pressed or not (analogue triggers count as pressed past
// the browser's own threshold); no hats: a standard-mapping pad's d-pad is
// buttons 12 to 15, as the browser reports it. Known limits: browsers list a
// pad only after it has been used once while the page is shown.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/backend/joystick.h"

namespace drelk::platform {

// Up to `max` records of 4 ints: instance id, axes, buttons, name length;
// the names, NUL-separated, into `names` (at most namesSize bytes).
EM_JS(int, drelk_web_pads_list, (int* out, int max, char* names, int namesSize), {
  return Module.drelk.padsList(out, max, names, namesSize);
});
// The pad's axes (as -1..1 scaled to 16 bits) and buttons; 0 when gone.
EM_JS(int, drelk_web_pad_read, (int instanceId, int* axes, int maxAxes, std::uint32_t* buttons), {
  return Module.drelk.padRead(instanceId, axes, maxAxes, buttons);
});

namespace {

constexpr int kMaxPads = 8;
constexpr int kNamesSize = 1024;

class WebJoystick final : public JoystickBackend {
 public:
  bool Start(std::string*) override { return true; }
  void Stop() override {}

  std::vector<JoystickInfo> Devices() override {
    int records[4 * kMaxPads] = {};
    char names[kNamesSize] = {};
    const int n = std::clamp(drelk_web_pads_list(records, kMaxPads, names, kNamesSize), 0, kMaxPads);
    std::vector<JoystickInfo> pads;
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
      JoystickInfo info;
      info.instanceId = records[4 * i];
      info.axes = std::clamp(records[4 * i + 1], 0, kJoystickMaxAxes);
      info.buttons = std::clamp(records[4 * i + 2], 0, kJoystickMaxButtons);
      const std::size_t length = static_cast<std::size_t>(std::max(records[4 * i + 3], 0));
      if (at + length < sizeof names) info.name.assign(names + at, length);
      at += length + 1;
      pads.push_back(std::move(info));
    }
    return pads;
  }

  bool Open(int instanceId) override {
    for (const JoystickInfo& pad : Devices())
      if (pad.instanceId == instanceId) return true;
    return false;
  }
  void Close(int) override {}

  bool Read(int instanceId, JoystickReading* reading) override {
    int axes[kJoystickMaxAxes] = {};
    std::uint32_t buttons = 0;
    if (!drelk_web_pad_read(instanceId, axes, kJoystickMaxAxes, &buttons)) return false;
    *reading = JoystickReading{};
    for (int i = 0; i < kJoystickMaxAxes; ++i) reading->axes[i] = static_cast<std::int16_t>(std::clamp(axes[i], -32768, 32767));
    reading->buttons = buttons;
    return true;
  }
};

JoystickBackend* WebCreateJoystick() { return new (std::nothrow) WebJoystick; }

}  // namespace

extern const JoystickDriver kWebJoystickDriver = {"web", "the browser's gamepads", WebCreateJoystick};

}  // namespace drelk::platform
