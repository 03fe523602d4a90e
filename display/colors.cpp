// Colour values and pixel access; see colors.h.
//
// Layer: system (display). Needs the display device (display/display.h), the
// screen globals (display/screen.h) and GDI on surfaces (platform/gdi/gdi.h):
// painting through a device context is the one conversion of a colour
// reference that is known to match what the display shows.
#include "display/colors.h"

#include <cstring>

#include "display/display.h"
#include "display/screen.h"
#include "display/surface_desc.h"
#include "platform/gdi/gdi.h"

std::uint32_t ColorNearBlack = 0;
std::uint32_t ColorWhite = 0;
std::uint32_t ColorBlue = 0;
std::uint32_t ColorRed = 0;
std::uint32_t ColorGreen = 0;
std::uint32_t ColorOrange = 0;
std::uint32_t ColorYellow = 0;
std::uint32_t ColorPurple = 0;
std::uint32_t ColorKhaki = 0;
std::uint32_t ColorGray = 0;
std::uint32_t ColorSilver = 0;
std::uint32_t ColorSlate = 0;
std::uint32_t ColorMaroon = 0;

namespace {

// Element `index` of memory taken as an array of 8-, 16- or 32-bit pixels by
// ColorDepth; 0 at any other depth.
std::uint32_t ReadElement(const void* memory, std::size_t index) {
  const auto* bytes = static_cast<const std::uint8_t*>(memory);
  switch (ColorDepth) {
    case 8: return bytes[index];
    case 16: {
      std::uint16_t value;
      std::memcpy(&value, bytes + index * 2, sizeof value);
      return value;
    }
    case 32: {
      std::uint32_t value;
      std::memcpy(&value, bytes + index * 4, sizeof value);
      return value;
    }
    default: return 0;
  }
}

}  // namespace

void InitColors() {
  struct Named {
    std::uint32_t* colour;
    std::uint8_t red, green, blue;
  };
  // In this order: each conversion paints the probe afresh.
  static const Named kNamed[] = {
      {&ColorNearBlack, 15, 15, 15}, {&ColorWhite, 255, 255, 255}, {&ColorBlue, 0, 0, 255},
      {&ColorRed, 200, 0, 0},        {&ColorGreen, 0, 255, 0},     {&ColorOrange, 251, 103, 4},
      {&ColorYellow, 255, 255, 40},  {&ColorPurple, 180, 0, 180},  {&ColorKhaki, 156, 168, 100},
      {&ColorGray, 120, 120, 120},   {&ColorSilver, 192, 192, 192}, {&ColorSlate, 152, 168, 168},
      {&ColorMaroon, 128, 0, 0},
  };
  for (const Named& n : kNamed) *n.colour = RgbToPixel(n.red, n.green, n.blue);
}

std::uint32_t RgbToPixel(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  if (!ColorProbe) return 0;
  // The probe lives in video memory and is lost with every minimise; its
  // device context is refused while it is lost, so LockSurface's own restore
  // would never be reached. Bring it back here first.
  if (ColorProbe->IsLost() != DD_OK) ColorProbe->Restore();
  HDC dc = nullptr;
  if (ColorProbe->GetDC(&dc) != DD_OK) return 0;
  SetBkColor(dc, (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
  // The default background mode is opaque: the space's cell, which covers
  // (0, 0), is filled with the background colour and gets no ink.
  TextOutA(dc, 0, 0, " ", 1);
  ColorProbe->ReleaseDC(dc);

  const void* pixels = LockSurface(ColorProbe);
  if (!pixels) return 0;
  const std::uint32_t value = ReadElement(pixels, 0);
  UnlockSurface(ColorProbe);
  return value;
}

std::uint32_t ReadCanvasPixel(std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return 0;
  if (ColorDepth != 8 && ColorDepth != 16 && ColorDepth != 32) return 0;
  if (!Canvas) return 0;
  const void* pixels = LockSurface(Canvas);
  if (!pixels) return 0;
  // Rows step by ScreenWidth pixels; a canvas smaller than the screen (or
  // one with a pitch narrower than that stride) must still not be read past
  // its locked memory.
  std::uint32_t value = 0;
  DDSURFACEDESC2 desc;
  ZeroSurfaceDesc(desc);
  if (Canvas->GetSurfaceDesc(&desc) == DD_OK && desc.lPitch > 0) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(desc.lPitch) * desc.dwHeight;
    const std::uint64_t index = static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(ScreenWidth) +
                                static_cast<std::uint64_t>(x);
    const std::uint64_t size = ColorDepth / 8;
    if ((index + 1) * size <= bytes) value = ReadElement(pixels, static_cast<std::size_t>(index));
  }
  UnlockSurface(Canvas);
  return value;
}

bool GetSurfaceSize(std::int32_t& pitch, std::int32_t& height, LPDIRECTDRAWSURFACE7 surface) {
  if (!surface) return false;
  DDSURFACEDESC2 desc;
  ZeroSurfaceDesc(desc);
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) < 0) return false;
  pitch = desc.lPitch;
  height = static_cast<std::int32_t>(desc.dwHeight);
  surface->Unlock(nullptr);
  return true;
}
