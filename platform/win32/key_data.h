// The key data that WM_KEYDOWN, WM_KEYUP and the WM_CHAR made from them
// carry in lParam, packed as a desktop packs it.
//
// Layer: platform, portable core (internal). Bits 0-15: the repeat count
// (1); 16-23: the key's scan code (PC set 1, as the keys sit on a US
// keyboard); 24: an extended key (the right-hand Ctrl and Alt, the arrows
// and the block above them, Num Lock, Print Screen, the keypad's divide,
// the Windows and menu keys; the keypad's Enter arrives as VK_RETURN and
// is packed as the main Enter); 29: the context code (0: Alt plays no part here); 30: the key
// was down before; 31: the key is going up. Keys with no scan code of
// their own (mouse buttons, VK_PACKET) have 0 there.
#pragma once

#include "platform/win32/win32.h"

namespace drelk::platform {

// The scan code of a virtual key (0 when it has none); *extended says
// whether it is an extended key.
int ScanCodeOf(int virtualKey, bool* extended);

LPARAM KeyMessageParam(int virtualKey, bool down, bool wasDown);

}  // namespace drelk::platform
