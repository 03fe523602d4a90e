// SDL2 keys: the VK_ code of each physical key (SDL scancode).
//
// Layer: platform backend (SDL2). Needs SDL2's scancode names only.
// Keys go by position: Windows keeps VK_A..VK_Z and the digits on the same
// physical keys under a Cyrillic layout, and so do we; what is typed arrives
// separately as text. Known limits: keys with no VK_ code in win32.h (media
// keys, Pause's second meaning, the international extras) give 0.
#include <SDL_scancode.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/backend/sdl2/sdl2_mapping.h"
#include "platform/win32/win32.h"

namespace drelk::platform {

using Sdl2KeyTable = std::array<std::uint8_t, SDL_NUM_SCANCODES>;

static constexpr Sdl2KeyTable Sdl2BuildKeyTable() {
  Sdl2KeyTable t{};
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<std::uint8_t>('A' + i);
  // SDL orders the digit row 1..9, 0.
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<std::uint8_t>('1' + i);
  t[SDL_SCANCODE_0] = '0';
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<std::uint8_t>(VK_F1 + i);

  t[SDL_SCANCODE_ESCAPE] = VK_ESCAPE;
  t[SDL_SCANCODE_RETURN] = VK_RETURN;
  t[SDL_SCANCODE_KP_ENTER] = VK_RETURN;
  t[SDL_SCANCODE_SPACE] = VK_SPACE;
  t[SDL_SCANCODE_TAB] = VK_TAB;
  t[SDL_SCANCODE_BACKSPACE] = VK_BACK;
  t[SDL_SCANCODE_CAPSLOCK] = VK_CAPITAL;
  t[SDL_SCANCODE_NUMLOCKCLEAR] = VK_NUMLOCK;
  t[SDL_SCANCODE_SCROLLLOCK] = VK_SCROLL;
  t[SDL_SCANCODE_PAUSE] = VK_PAUSE;
  t[SDL_SCANCODE_PRINTSCREEN] = VK_SNAPSHOT;

  t[SDL_SCANCODE_LEFT] = VK_LEFT;
  t[SDL_SCANCODE_RIGHT] = VK_RIGHT;
  t[SDL_SCANCODE_UP] = VK_UP;
  t[SDL_SCANCODE_DOWN] = VK_DOWN;
  t[SDL_SCANCODE_INSERT] = VK_INSERT;
  t[SDL_SCANCODE_DELETE] = VK_DELETE;
  t[SDL_SCANCODE_HOME] = VK_HOME;
  t[SDL_SCANCODE_END] = VK_END;
  t[SDL_SCANCODE_PAGEUP] = VK_PRIOR;
  t[SDL_SCANCODE_PAGEDOWN] = VK_NEXT;

  t[SDL_SCANCODE_LSHIFT] = VK_LSHIFT;
  t[SDL_SCANCODE_RSHIFT] = VK_RSHIFT;
  t[SDL_SCANCODE_LCTRL] = VK_LCONTROL;
  t[SDL_SCANCODE_RCTRL] = VK_RCONTROL;
  t[SDL_SCANCODE_LALT] = VK_LMENU;
  t[SDL_SCANCODE_RALT] = VK_RMENU;
  t[SDL_SCANCODE_LGUI] = VK_LWIN;
  t[SDL_SCANCODE_RGUI] = VK_RWIN;
  t[SDL_SCANCODE_APPLICATION] = VK_APPS;

  // The numeric keypad, as with Num Lock on. SDL orders it 1..9, 0.
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<std::uint8_t>(VK_NUMPAD0 + 1 + i);
  t[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
  t[SDL_SCANCODE_KP_PERIOD] = VK_DECIMAL;
  t[SDL_SCANCODE_KP_DIVIDE] = VK_DIVIDE;
  t[SDL_SCANCODE_KP_MULTIPLY] = VK_MULTIPLY;
  t[SDL_SCANCODE_KP_MINUS] = VK_SUBTRACT;
  t[SDL_SCANCODE_KP_PLUS] = VK_ADD;

  // Punctuation on a US keyboard's positions.
  t[SDL_SCANCODE_SEMICOLON] = VK_OEM_1;
  t[SDL_SCANCODE_EQUALS] = VK_OEM_PLUS;
  t[SDL_SCANCODE_COMMA] = VK_OEM_COMMA;
  t[SDL_SCANCODE_MINUS] = VK_OEM_MINUS;
  t[SDL_SCANCODE_PERIOD] = VK_OEM_PERIOD;
  t[SDL_SCANCODE_SLASH] = VK_OEM_2;
  t[SDL_SCANCODE_GRAVE] = VK_OEM_3;
  t[SDL_SCANCODE_LEFTBRACKET] = VK_OEM_4;
  t[SDL_SCANCODE_BACKSLASH] = VK_OEM_5;
  t[SDL_SCANCODE_RIGHTBRACKET] = VK_OEM_6;
  t[SDL_SCANCODE_APOSTROPHE] = VK_OEM_7;
  t[SDL_SCANCODE_NONUSBACKSLASH] = VK_OEM_5;
  return t;
}

static constexpr Sdl2KeyTable kSdl2KeyTable = Sdl2BuildKeyTable();

int Sdl2VirtualKey(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kSdl2KeyTable[static_cast<std::size_t>(scancode)];
}

}  // namespace drelk::platform
