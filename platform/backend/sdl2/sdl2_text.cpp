// SDL2 typed text: decoding the UTF-8 that SDL's text events carry.
//
// Layer: platform backend (SDL2). The decoding is the layer's own strict one
// (platform/win32/cp1251.h).
#include "platform/backend/sdl2/sdl2_mapping.h"
#include "platform/win32/cp1251.h"

namespace drelk::platform {

char32_t Sdl2NextCodePoint(const char** text) { return NextUtf8CodePoint(text); }

}  // namespace drelk::platform
