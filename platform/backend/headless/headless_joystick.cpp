// The headless joystick driver: controllers that live in memory, plugged
// in, moved and unplugged by tests through platform/test_support.h.
//
// Layer: platform backend (headless); its accessors are in headless.h.
// Instance ids count up from 0 and are never reused, as a real driver's are
// not, so a controller plugged in again is a new one.
#include "platform/backend/headless/headless.h"

#include <algorithm>
#include <vector>

#include "platform/backend/joystick.h"

namespace drelk::platform {

namespace {

// One plugged-in controller. Tests change the reading whether or not a handle is open, so the
// first Read after Open already sees the current state.
struct VirtualController {
  JoystickInfo info;
  JoystickReading reading;
  int opens = 0;
};

class HeadlessJoystick final : public JoystickBackend {
 public:
  bool Start(std::string* why) override {
    if (refuseStart) {
      *why = "headless joystick: refused to start";
      return false;
    }
    started = true;
    return true;
  }
  // Drops every handle at once, however often each was opened, so Read fails until Open is called
  // again. The controllers, their ids and their readings stay.
  void Stop() override {
    for (VirtualController& c : controllers) c.opens = 0;
    started = false;
  }
  std::vector<JoystickInfo> Devices() override {
    std::vector<JoystickInfo> list;
    for (const VirtualController& c : controllers) list.push_back(c.info);
    return list;
  }
  bool Open(int instanceId) override {
    VirtualController* c = Find(instanceId);
    if (!c) return false;
    ++c->opens;
    return true;
  }
  void Close(int instanceId) override {
    VirtualController* c = Find(instanceId);
    // An unknown id or a surplus Close is ignored, so the count never goes below 0.
    if (c && c->opens > 0) --c->opens;
  }
  bool Read(int instanceId, JoystickReading* reading) override {
    // Counted before the lookup, so a read that fails for an unknown or unopened controller counts
    // too.
    ++reads;
    VirtualController* c = Find(instanceId);
    if (!c || c->opens == 0) return false;
    *reading = c->reading;
    return true;
  }

  // The pointer goes into the vector: attaching or detaching a controller can invalidate it, so
  // look it up afresh for each use.
  VirtualController* Find(int instanceId) {
    for (VirtualController& c : controllers)
      if (c.info.instanceId == instanceId) return &c;
    return nullptr;
  }

  std::vector<VirtualController> controllers;
  int nextId = 0;
  int reads = 0;
  bool started = false;
  bool refuseStart = false;
};

JoystickBackend* HeadlessJoystickCreate() { return new HeadlessJoystick; }

// Asks for JoystickDriverInUse, not CurrentJoystick, whose result goes through ReplayJoystick: the
// cast needs the driver's own object.
HeadlessJoystick* Headless() { return dynamic_cast<HeadlessJoystick*>(&JoystickDriverInUse()); }

VirtualController* Controller(int instanceId) {
  HeadlessJoystick* h = Headless();
  return h ? h->Find(instanceId) : nullptr;
}

}  // namespace

extern const JoystickDriver kHeadlessJoystickDriver = {"headless", "virtual controllers, for tests",
                                                       HeadlessJoystickCreate};

int HeadlessAttachJoystick(const std::string& name, int axes, int buttons, int hats) {
  HeadlessJoystick* h = Headless();
  if (!h) return -1;
  VirtualController c;
  // Attach, detach and attach again gives ids 0 and then 1.
  c.info.instanceId = h->nextId++;
  c.info.name = name;
  // The clamped counts are the limits that the move and press routines check their index against;
  // a negative count becomes 0.
  c.info.axes = std::clamp(axes, 0, kJoystickMaxAxes);
  c.info.buttons = std::clamp(buttons, 0, kJoystickMaxButtons);
  c.info.hats = std::clamp(hats, 0, kJoystickMaxHats);
  h->controllers.push_back(c);
  return c.info.instanceId;
}

void HeadlessDetachJoystick(int instanceId) {
  HeadlessJoystick* h = Headless();
  if (!h) return;
  auto& list = h->controllers;
  // Open handles go with the controller: a later Read of this id returns false and Close does
  // nothing.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [instanceId](const VirtualController& c) { return c.info.instanceId == instanceId; }),
             list.end());
}

void HeadlessMoveJoystickAxis(int instanceId, int axis, int value) {
  VirtualController* c = Controller(instanceId);
  if (!c || axis < 0 || axis >= c->info.axes) return;
  // Clamped before narrowing: 40000 becomes 32767, where the cast alone would wrap it to -25536.
  c->reading.axes[axis] = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

void HeadlessPressJoystickButton(int instanceId, int button, bool down) {
  VirtualController* c = Controller(instanceId);
  if (!c || button < 0 || button >= c->info.buttons) return;
  const std::uint32_t bit = 1u << button;
  // Only this button's bit changes: button 3 sets or clears 8, and the others stay held.
  c->reading.buttons = down ? (c->reading.buttons | bit) : (c->reading.buttons & ~bit);
}

void HeadlessMoveJoystickHat(int instanceId, int hat, std::uint8_t bits) {
  VirtualController* c = Controller(instanceId);
  if (!c || hat < 0 || hat >= c->info.hats) return;
  c->reading.hats[hat] = bits;
}

// Stays in force until set back, since Start does not clear it; a driver already started keeps
// running.
void HeadlessRefuseJoystickStart(bool refuse) {
  if (HeadlessJoystick* h = Headless()) h->refuseStart = refuse;
}

int HeadlessJoystickReads() { return Headless() ? Headless()->reads : 0; }

int HeadlessJoystickOpenCount(int instanceId) {
  VirtualController* c = Controller(instanceId);
  return c ? c->opens : 0;
}

}  // namespace drelk::platform
