// The surface description that every lock and creation in display/ fills:
// zeroed, with its size set as DirectDraw requires.
//
// Layer: system (display), internal to display/ (not part of drelk.h).
#pragma once

#include <cstring>

#include "platform/ddraw/ddraw.h"

// The record's size in bytes, which DirectDraw checks in dwSize.
constexpr DWORD kSurfaceDescSize = 124;
static_assert(sizeof(DDSURFACEDESC2) == kSurfaceDescSize);

inline void ZeroSurfaceDesc(DDSURFACEDESC2& desc) {
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = kSurfaceDescSize;
}
