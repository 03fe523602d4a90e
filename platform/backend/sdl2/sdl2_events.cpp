// SDL2 events: each pending SDL event becomes PlatformEvents, in order.
//
// Layer: platform backend (SDL2). Needs SDL2 events and the Windows-1251
// table (platform/win32/cp1251.h).
// Choices: keys are posted as every backend with a keyboard posts them
// (platform/backend/keys.h). Focus loss in full screen counts as
// minimising; each change is posted once. The close request comes from SDL
// as a window close and then a quit; one Close is posted for the pair.
#include "platform/backend/keys.h"
#include "platform/backend/sdl2/sdl2_audio.h"
#include "platform/backend/sdl2/sdl2_video.h"
#include "platform/win32/cp1251.h"
#include "platform/win32/win32.h"

namespace drelk::platform {

static void Sdl2PostSimple(PlatformEvent::Kind kind) {
  PlatformEvent event;
  event.kind = kind;
  PostPlatformEvent(event);
}

static void Sdl2OnKey(Sdl2State& state, const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  PostKeyChange(state.modifiers, Sdl2VirtualKey(key.keysym.scancode), down, down && key.repeat != 0);
}

static void Sdl2OnText(const char* text) {
  for (char32_t c = Sdl2NextCodePoint(&text); c != 0; c = Sdl2NextCodePoint(&text)) {
    const int byte = UnicodeToCp1251(c);
    if (byte >= 0) PostTypedChar(static_cast<std::uint8_t>(byte));
  }
}

static void Sdl2OnMouseMotion(const Sdl2State& state, const SDL_MouseMotionEvent& motion) {
  PlatformEvent event;
  event.kind = PlatformEvent::Kind::MouseMove;
  Sdl2ToDisplay(state.viewport, state.modeWidth, state.modeHeight, motion.x, motion.y, &event.x, &event.y);
  PostPlatformEvent(event);
}

static void Sdl2OnMouseButton(const Sdl2State& state, const SDL_MouseButtonEvent& button) {
  PlatformEvent event;
  event.kind = PlatformEvent::Kind::MouseButton;
  if (button.button == SDL_BUTTON_LEFT) {
    event.button = 0;
  } else if (button.button == SDL_BUTTON_RIGHT) {
    event.button = 1;
  } else {
    return;
  }
  event.down = button.type == SDL_MOUSEBUTTONDOWN;
  // Double clicks are the core's to find, by the desktop's time and box.
  Sdl2ToDisplay(state.viewport, state.modeWidth, state.modeHeight, button.x, button.y, &event.x, &event.y);
  PostPlatformEvent(event);
}

static void Sdl2SetMinimised(Sdl2State& state, bool minimised) {
  if (state.minimised == minimised) return;
  state.minimised = minimised;
  // No frame comes while minimised: the sound device need not wait for one.
  if (minimised) Sdl2AudioFrameShown();
  Sdl2PostSimple(minimised ? PlatformEvent::Kind::Minimised : PlatformEvent::Kind::Restored);
}

void Sdl2LentScreenGoes(Sdl2State& state) {
  // While minimised the display is lost already, and its restore maps the
  // screen afresh.
  if (!state.mappedPixels || state.minimised) return;
  state.mappedPixels = nullptr;
  Sdl2PostSimple(PlatformEvent::Kind::Minimised);
  Sdl2PostSimple(PlatformEvent::Kind::Restored);
}

void Sdl2PumpEvents(Sdl2State& state) {
  bool closePosted = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        Sdl2OnKey(state, event.key);
        break;
      case SDL_TEXTINPUT:
        Sdl2OnText(event.text.text);
        break;
      case SDL_MOUSEMOTION:
        Sdl2OnMouseMotion(state, event.motion);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        Sdl2OnMouseButton(state, event.button);
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
            // The desktop may have lost what the window showed: the next
            // scaled frame sends the bars again with it.
            state.barsDrawnOn = nullptr;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            Sdl2SetMinimised(state, true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // SDL_FULLSCREEN_DESKTOP includes this bit as well.
            if (state.fullScreen) Sdl2SetMinimised(state, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            state.barsDrawnOn = nullptr;
            Sdl2SetMinimised(state, false);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            Sdl2LentScreenGoes(state);
            state.barsDrawnOn = nullptr;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            if (!closePosted) Sdl2PostSimple(PlatformEvent::Kind::Close);
            closePosted = true;
            break;
          default:
            break;
        }
        break;
      case SDL_QUIT:
        if (!closePosted) Sdl2PostSimple(PlatformEvent::Kind::Close);
        closePosted = true;
        break;
      case SDL_AUDIODEVICEADDED:
      case SDL_AUDIODEVICEREMOVED:
        Sdl2AudioDeviceEvent(event.adevice);
        break;
      default:
        break;
    }
  }
}

}  // namespace drelk::platform
