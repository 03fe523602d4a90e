// The event probe; see sdl2_event_probe.h.
//
// Layer: tests' access to the platform backend (SDL2). Needs SDL2's events
// subsystem only, which runs without a display.
#include "platform/backend/sdl2/testing/sdl2_event_probe.h"

#include <cstring>

#include "platform/backend/sdl2/sdl2_subsystems.h"
#include "platform/backend/sdl2/sdl2_video.h"

namespace drelk::platform {

namespace {

// Never read: it only marks the window surface as lent.
std::uint8_t g_lentScreen[4];

// WindowClose has no case of its own and takes the default. ToSdl sends only the window types
// here, so a type added to the enum without a case in either switch would be queued as a window
// close.
Uint8 WindowEventOf(Sdl2ProbeEvent::Type type) {
  switch (type) {
    case Sdl2ProbeEvent::Type::Minimized: return SDL_WINDOWEVENT_MINIMIZED;
    case Sdl2ProbeEvent::Type::Restored: return SDL_WINDOWEVENT_RESTORED;
    case Sdl2ProbeEvent::Type::FocusLost: return SDL_WINDOWEVENT_FOCUS_LOST;
    case Sdl2ProbeEvent::Type::FocusGained: return SDL_WINDOWEVENT_FOCUS_GAINED;
    case Sdl2ProbeEvent::Type::SizeChanged: return SDL_WINDOWEVENT_SIZE_CHANGED;
    default: return SDL_WINDOWEVENT_CLOSE;
  }
}

// The whole union is zeroed first, so whatever a case leaves unset reaches the pump as 0, window
// IDs and timestamps included.
SDL_Event ToSdl(const Sdl2ProbeEvent& e) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  using Type = Sdl2ProbeEvent::Type;
  switch (e.type) {
    case Type::KeyDown:
    case Type::KeyUp:
      event.type = e.type == Type::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.state = e.type == Type::KeyDown ? SDL_PRESSED : SDL_RELEASED;
      event.key.repeat = e.repeat ? 1 : 0;
      // Only the scancode is filled in; keysym.sym and keysym.mod stay 0.
      event.key.keysym.scancode = static_cast<SDL_Scancode>(e.scancode);
      break;
    case Type::Text:
      event.type = SDL_TEXTINPUT;
      // Copies at most one byte less than the array holds; the zeroed last byte ends the string,
      // and longer text is cut at a byte, not a character.
      std::strncpy(event.text.text, e.text, sizeof event.text.text - 1);
      break;
    case Type::Quit:
      event.type = SDL_QUIT;
      break;
    case Type::MouseMotion:
      event.type = SDL_MOUSEMOTION;
      event.motion.x = e.x;
      event.motion.y = e.y;
      break;
    case Type::MouseButtonDown:
    case Type::MouseButtonUp:
      event.type = e.type == Type::MouseButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      event.button.button = static_cast<Uint8>(e.button);
      event.button.clicks = static_cast<Uint8>(e.clicks);
      event.button.x = e.x;
      event.button.y = e.y;
      break;
    // The window types end here. data1 and data2 stay 0, so SizeChanged carries no new size.
    default:
      event.type = SDL_WINDOWEVENT;
      event.window.event = WindowEventOf(e.type);
      break;
  }
  return event;
}

}  // namespace

struct Sdl2EventProbe::State {
  Sdl2State backend;
  bool started = false;
};

// No window is created: backend.window stays null, and the fields that Sdl2SetDisplayMode would
// set are filled by hand, the mode before the viewport is fitted, as there.
Sdl2EventProbe::Sdl2EventProbe(const Sdl2ProbeWindow& window) : state_(std::make_unique<State>()) {
  state_->started = Sdl2StartSubsystem(SDL_INIT_EVENTS, nullptr);
  // The video subsystem turns text events on; with events alone they are off.
  if (state_->started) SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
  Sdl2State& s = state_->backend;
  s.fullScreen = window.fullScreen;
  s.mappedPixels = window.screenLent ? g_lentScreen : nullptr;
  s.modeWidth = window.modeWidth;
  s.modeHeight = window.modeHeight;
  Sdl2FitViewport(s, window.windowWidth, window.windowHeight);
}

Sdl2EventProbe::~Sdl2EventProbe() {
  if (state_->started) {
    // SDL's queue is shared by the whole process, so leftovers are dropped while the subsystem
    // still runs and cannot reach a later probe.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Sdl2StopSubsystem(SDL_INIT_EVENTS);
  }
}

bool Sdl2EventProbe::Started() const { return state_->started; }

bool Sdl2EventProbe::Pump(const std::vector<Sdl2ProbeEvent>& events) {
  if (!state_->started) return false;
  bool queued = true;
  for (const Sdl2ProbeEvent& e : events) {
    SDL_Event event = ToSdl(e);
    // The push stands left of the &&, so later events are still queued after one is refused.
    queued = SDL_PushEvent(&event) == 1 && queued;
  }
  Sdl2PumpEvents(state_->backend);
  return queued;
}

bool Sdl2EventProbe::ScreenLent() const { return state_->backend.mappedPixels != nullptr; }

}  // namespace drelk::platform
