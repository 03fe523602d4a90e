// A physical key's change posted as the desktop posts it, for every backend
// with a real keyboard (sdl2, web): the backend finds the VK_ code of the
// key, this does the rest the same way for all of them.
//
// Layer: platform backend (shared). Needs the intake (platform/intake.h).
// Choices: Shift, Ctrl and Alt arrive as the generic VK_SHIFT, VK_CONTROL and
// VK_MENU, as WM_KEYDOWN carries them; the generic key goes down with the
// first of its pair and up with the last. Auto-repeat is posted as further
// KeyDowns, as Windows does. Backspace, Tab, Enter and Esc also give their
// control characters (8, 9, 13, 27), which Windows types and the backends'
// text events leave out.
#pragma once

#include <cstdint>

namespace drelk::platform {

// Which of each pair of modifiers is down (bit 0 left, bit 1 right).
struct HeldModifiers {
  int shifts = 0;
  int controls = 0;
  int alts = 0;
};

// Posts the change of the key with code `vk` (0: none, nothing is posted).
void PostKeyChange(HeldModifiers& held, int vk, bool down, bool repeat);
// Posts a typed character (a Windows-1251 code).
void PostTypedChar(std::uint8_t ch);

}  // namespace drelk::platform
