// A physical key's change posted as the desktop posts it; see keys.h.
//
// Layer: platform backend (shared).
#include "platform/backend/keys.h"

#include "platform/intake.h"
#include "platform/win32/win32.h"

namespace drelk::platform {

namespace {

// Folds a sided modifier into its generic key. Returns false for other keys;
// otherwise *post says whether the generic key changed state.
bool FoldModifier(HeldModifiers& held, int vk, bool down, bool repeat, int* generic, bool* post) {
  int* mask = nullptr;
  int bit = 0;
  switch (vk) {
    case VK_LSHIFT: mask = &held.shifts; bit = 1; *generic = VK_SHIFT; break;
    case VK_RSHIFT: mask = &held.shifts; bit = 2; *generic = VK_SHIFT; break;
    case VK_LCONTROL: mask = &held.controls; bit = 1; *generic = VK_CONTROL; break;
    case VK_RCONTROL: mask = &held.controls; bit = 2; *generic = VK_CONTROL; break;
    case VK_LMENU: mask = &held.alts; bit = 1; *generic = VK_MENU; break;
    case VK_RMENU: mask = &held.alts; bit = 2; *generic = VK_MENU; break;
    default: return false;
  }
  const int before = *mask;
  *mask = down ? (before | bit) : (before & ~bit);
  *post = repeat || (before == 0) != (*mask == 0);
  return true;
}

}  // namespace

void PostTypedChar(std::uint8_t ch) {
  PlatformEvent event;
  event.kind = PlatformEvent::Kind::Char;
  event.ch = ch;
  PostPlatformEvent(event);
}

void PostKeyChange(HeldModifiers& held, int vk, bool down, bool repeat) {
  if (vk == 0) return;
  int generic = 0;
  bool post = true;
  if (FoldModifier(held, vk, down, repeat, &generic, &post)) {
    if (!post) return;
    vk = generic;
  }
  PlatformEvent event;
  event.kind = down ? PlatformEvent::Kind::KeyDown : PlatformEvent::Kind::KeyUp;
  event.vk = vk;
  PostPlatformEvent(event);
  if (!down) return;
  switch (vk) {
    case VK_BACK: PostTypedChar(8); break;
    case VK_TAB: PostTypedChar(9); break;
    case VK_RETURN: PostTypedChar(13); break;
    case VK_ESCAPE: PostTypedChar(27); break;
    default: break;
  }
}

}  // namespace drelk::platform
