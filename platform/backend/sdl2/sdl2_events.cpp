// SDL2 events: each pending SDL event becomes PlatformEvents, in order.
//
// Layer: platform backend (SDL2). Needs SDL2 events and the Windows-1251
// table (platform/win32/cp1251.h).
// Choices: Shift, Ctrl and Alt arrive as the generic VK_SHIFT, VK_CONTROL and
// VK_MENU, as WM_KEYDOWN carries them; the generic key goes down with the
// first of its pair and up with the last. Auto-repeat is posted as further
// KeyDowns, as Windows does. Backspace, Tab, Enter and Esc also give their
// control characters (8, 9, 13, 27), which SDL's text events leave out and
// Windows types. Focus loss in full screen counts as minimising; each change
// is posted once. The close request comes from SDL as a window close and
// then a quit; one Close is posted for the pair.
#include "platform/backend/sdl2/sdl2_audio.h"
#include "platform/backend/sdl2/sdl2_video.h"
#include "platform/win32/cp1251.h"
#include "platform/win32/win32.h"

namespace drelk::platform {

static void Sdl2PostKey(int vk, bool down) {
  PlatformEvent event;
  event.kind = down ? PlatformEvent::Kind::KeyDown : PlatformEvent::Kind::KeyUp;
  event.vk = vk;
  PostPlatformEvent(event);
}

static void Sdl2PostChar(std::uint8_t ch) {
  PlatformEvent event;
  event.kind = PlatformEvent::Kind::Char;
  event.ch = ch;
  PostPlatformEvent(event);
}

static void Sdl2PostSimple(PlatformEvent::Kind kind) {
  PlatformEvent event;
  event.kind = kind;
  PostPlatformEvent(event);
}

// Folds a sided modifier into its generic key. Returns false for other keys;
// otherwise *post says whether the generic key changed state.
static bool Sdl2Modifier(Sdl2State& state, int vk, bool down, bool repeat, int* generic, bool* post) {
  int* mask = nullptr;
  int bit = 0;
  switch (vk) {
    case VK_LSHIFT: mask = &state.shiftsDown; bit = 1; *generic = VK_SHIFT; break;
    case VK_RSHIFT: mask = &state.shiftsDown; bit = 2; *generic = VK_SHIFT; break;
    case VK_LCONTROL: mask = &state.controlsDown; bit = 1; *generic = VK_CONTROL; break;
    case VK_RCONTROL: mask = &state.controlsDown; bit = 2; *generic = VK_CONTROL; break;
    case VK_LMENU: mask = &state.altsDown; bit = 1; *generic = VK_MENU; break;
    case VK_RMENU: mask = &state.altsDown; bit = 2; *generic = VK_MENU; break;
    default: return false;
  }
  const int before = *mask;
  *mask = down ? (before | bit) : (before & ~bit);
  *post = repeat || (before == 0) != (*mask == 0);
  return true;
}

static void Sdl2OnKey(Sdl2State& state, const SDL_KeyboardEvent& key) {
  int vk = Sdl2VirtualKey(key.keysym.scancode);
  if (vk == 0) return;
  const bool down = key.type == SDL_KEYDOWN;
  const bool repeat = down && key.repeat != 0;
  int generic = 0;
  bool post = true;
  if (Sdl2Modifier(state, vk, down, repeat, &generic, &post)) {
    if (!post) return;
    vk = generic;
  }
  Sdl2PostKey(vk, down);
  if (!down) return;
  switch (vk) {
    case VK_BACK: Sdl2PostChar(8); break;
    case VK_TAB: Sdl2PostChar(9); break;
    case VK_RETURN: Sdl2PostChar(13); break;
    case VK_ESCAPE: Sdl2PostChar(27); break;
    default: break;
  }
}

static void Sdl2OnText(const char* text) {
  for (char32_t c = Sdl2NextCodePoint(&text); c != 0; c = Sdl2NextCodePoint(&text)) {
    const int byte = UnicodeToCp1251(c);
    if (byte >= 0) Sdl2PostChar(static_cast<std::uint8_t>(byte));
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
