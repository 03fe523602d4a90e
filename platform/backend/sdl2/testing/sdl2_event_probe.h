// A probe for the tests of the SDL2 backend's event translation, without a
// display: the test describes desktop events without SDL's types, the probe
// queues them in SDL (only its events subsystem runs) and runs the
// backend's own pump over them, which posts what they become to the intake
// as in a running game.
//
// Layer: tests' access to the platform backend (SDL2). This header names no
// SDL type; its one source file (sdl2_event_probe.cpp) is linked into the
// test program only, never into the library.
#pragma once

#include <memory>
#include <vector>

namespace drelk::platform {

// One event as SDL delivers it. Scancodes are USB HID usage numbers, as SDL's
// are; mouse buttons are SDL's (1 left, 3 right).
struct Sdl2ProbeEvent {
  enum class Type {
    KeyDown,
    KeyUp,
    Text,         // text: UTF-8
    Minimized,    // the window events, in SDL's names
    Restored,
    FocusLost,
    FocusGained,
    SizeChanged,
    WindowClose,
    Quit,         // SDL's quit request (the last window closed, SIGTERM)
    MouseMotion,  // x, y in window pixels
    MouseButtonDown,
    MouseButtonUp,
  };
  Type type = Type::KeyDown;
  int scancode = 0;
  bool repeat = false;
  const char* text = "";
  int x = 0;
  int y = 0;
  int button = 1;
  int clicks = 1;
};

// The window the events come to.
struct Sdl2ProbeWindow {
  bool fullScreen = true;
  bool screenLent = false;  // the primary surface draws straight into the window surface
  int modeWidth = 800;
  int modeHeight = 600;
  int windowWidth = 800;
  int windowHeight = 600;
};

class Sdl2EventProbe {
 public:
  // Starts SDL's events subsystem; Started() tells whether it did.
  explicit Sdl2EventProbe(const Sdl2ProbeWindow& window);
  ~Sdl2EventProbe();
  Sdl2EventProbe(const Sdl2EventProbe&) = delete;
  Sdl2EventProbe& operator=(const Sdl2EventProbe&) = delete;

  bool Started() const;
  // Queues the events and runs one pump over them (what one PeekMessageA
  // does). The backend's state (modifiers held, minimised) carries over to
  // the next call. False when SDL refused an event.
  bool Pump(const std::vector<Sdl2ProbeEvent>& events);
  // Whether the backend still counts the window surface as lent.
  bool ScreenLent() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace drelk::platform
