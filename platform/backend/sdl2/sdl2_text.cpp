// SDL2 typed text: decoding the UTF-8 that SDL's text events carry.
//
// Layer: platform backend (SDL2). Needs nothing but the standard library.
// Strict decoding: overlong forms, surrogates, values past U+10FFFF and cut
// sequences each give U+FFFD for their first byte, then decoding goes on at
// the next byte.
#include "platform/backend/sdl2/sdl2_mapping.h"

namespace drelk::platform {

char32_t Sdl2NextCodePoint(const char** text) {
  const auto* s = reinterpret_cast<const unsigned char*>(*text);
  const unsigned lead = s[0];
  if (lead == 0) return 0;
  if (lead < 0x80) {
    *text += 1;
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    smallest = 0x10000;
  }
  bool good = length > 0;
  // A NUL is never a continuation byte, so this stops at the end of the text.
  for (int i = 1; good && i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      good = false;
    } else {
      value = (value << 6) | (s[i] & 0x3F);
    }
  }
  if (good && (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) {
    good = false;
  }
  if (!good) {
    *text += 1;
    return 0xFFFD;
  }
  *text += length;
  return value;
}

}  // namespace drelk::platform
