// The web backend's plain mapping, which needs no browser: physical keys
// (KeyboardEvent.code) to VK_ codes.
//
// Layer: platform backend (web).
#pragma once

namespace drelk::platform {

// The VK_ code of the key a KeyboardEvent.code names, 0 for keys the system
// has no code for.
int WebVirtualKey(const char* code);

}  // namespace drelk::platform
