// The SDL2 joystick driver: game controllers through SDL's joystick
// subsystem (which also offers its virtual joysticks, as the tests use).
//
// Layer: platform backend (SDL2). Needs SDL_INIT_JOYSTICK, started and
// stopped through sdl2_subsystems.h. SDL's joystick events are turned off:
// the driver asks SDL for the state when the core reads it and updates
// SDL's joystick state itself, so controllers work whichever video driver
// runs, and no event piles up in SDL's queue where no one takes it.
// Known limits: axes, hats and buttons past the contract's maxima are not
// seen; balls are ignored.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/backend/joystick.h"
#include "platform/backend/sdl2/sdl2_subsystems.h"

namespace drelk::platform {

namespace {

struct Sdl2Open {
  SDL_JoystickID id;
  SDL_Joystick* joystick;
  int opens;
};

std::uint8_t Sdl2HatBits(Uint8 hat) {
  std::uint8_t bits = 0;
  if (hat & SDL_HAT_UP) bits |= kHatUp;
  if (hat & SDL_HAT_RIGHT) bits |= kHatRight;
  if (hat & SDL_HAT_DOWN) bits |= kHatDown;
  if (hat & SDL_HAT_LEFT) bits |= kHatLeft;
  return bits;
}

class Sdl2Joystick final : public JoystickBackend {
 public:
  ~Sdl2Joystick() override { Stop(); }

  bool Start(std::string* why) override {
    if (started_) return true;
    if (!Sdl2StartSubsystem(SDL_INIT_JOYSTICK, why)) return false;
    SDL_JoystickEventState(SDL_IGNORE);
    started_ = true;
    return true;
  }

  void Stop() override {
    if (!started_) return;
    for (Sdl2Open& o : open_) SDL_JoystickClose(o.joystick);
    open_.clear();
    known_.clear();
    Sdl2StopSubsystem(SDL_INIT_JOYSTICK);
    started_ = false;
  }

  std::vector<JoystickInfo> Devices() override {
    std::vector<JoystickInfo> list;
    if (!started_) return list;
    SDL_JoystickUpdate();  // notices controllers plugged in or out
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      JoystickInfo info;
      info.instanceId = SDL_JoystickGetDeviceInstanceID(i);
      if (info.instanceId < 0) continue;
      if (const JoystickInfo* known = Known(info.instanceId)) {
        list.push_back(*known);
        continue;
      }
      const char* name = SDL_JoystickNameForIndex(i);
      info.name = name ? name : "";
      // The counts need an open device: each controller is opened once for
      // them and remembered by its id, which SDL never gives out again.
      SDL_Joystick* joystick = SDL_JoystickOpen(i);
      if (!joystick) continue;
      info.axes = std::min(SDL_JoystickNumAxes(joystick), kJoystickMaxAxes);
      info.buttons = std::min(SDL_JoystickNumButtons(joystick), kJoystickMaxButtons);
      info.hats = std::min(SDL_JoystickNumHats(joystick), kJoystickMaxHats);
      SDL_JoystickClose(joystick);
      known_.push_back(info);
      list.push_back(info);
    }
    return list;
  }

  bool Open(int instanceId) override {
    if (!started_) return false;
    if (Sdl2Open* o = Find(instanceId)) {
      ++o->opens;
      return true;
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) != instanceId) continue;
      SDL_Joystick* joystick = SDL_JoystickOpen(i);
      if (!joystick) return false;
      open_.push_back(Sdl2Open{instanceId, joystick, 1});
      return true;
    }
    return false;
  }

  void Close(int instanceId) override {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (it->id != instanceId) continue;
      if (--it->opens == 0) {
        SDL_JoystickClose(it->joystick);
        open_.erase(it);
      }
      return;
    }
  }

  bool Read(int instanceId, JoystickReading* reading) override {
    Sdl2Open* o = Find(instanceId);
    if (!o) return false;
    SDL_JoystickUpdate();
    SDL_Joystick* j = o->joystick;
    if (!SDL_JoystickGetAttached(j)) return false;
    JoystickReading r;
    const int axes = std::min(SDL_JoystickNumAxes(j), kJoystickMaxAxes);
    for (int i = 0; i < axes; ++i) r.axes[i] = SDL_JoystickGetAxis(j, i);
    const int hats = std::min(SDL_JoystickNumHats(j), kJoystickMaxHats);
    for (int i = 0; i < hats; ++i) r.hats[i] = Sdl2HatBits(SDL_JoystickGetHat(j, i));
    const int buttons = std::min(SDL_JoystickNumButtons(j), kJoystickMaxButtons);
    for (int i = 0; i < buttons; ++i)
      if (SDL_JoystickGetButton(j, i)) r.buttons |= 1u << i;
    *reading = r;
    return true;
  }

 private:
  const JoystickInfo* Known(int instanceId) const {
    for (const JoystickInfo& k : known_)
      if (k.instanceId == instanceId) return &k;
    return nullptr;
  }

  Sdl2Open* Find(int instanceId) {
    for (Sdl2Open& o : open_)
      if (o.id == instanceId) return &o;
    return nullptr;
  }

  bool started_ = false;
  std::vector<Sdl2Open> open_;
  std::vector<JoystickInfo> known_;
};

JoystickBackend* Sdl2JoystickCreate() { return new Sdl2Joystick; }

}  // namespace

extern const JoystickDriver kSdl2JoystickDriver = {"sdl2", "game controllers through SDL2", Sdl2JoystickCreate};

}  // namespace drelk::platform
