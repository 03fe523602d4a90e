// Palettes of 8-bit surfaces, and the one conversion of a colour reference
// (0x00BBGGRR) to a pixel of each format, shared by text, background fills
// and the colour probe so that every path agrees on what a colour becomes.
//
// Layer: platform, portable core.
#include <cstring>
#include <new>

#include "platform/ddraw/ddraw_state.h"
#include "platform/diagnostics.h"

namespace drelk::platform {

const PALETTEENTRY* DefaultPalette() {
  // 3-3-2 levels: where no palette was attached, indices still show colours.
  static const auto table = [] {
    struct Table {
      PALETTEENTRY e[256];
    } t{};
    for (int i = 0; i < 256; ++i) {
      t.e[i].peRed = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
      t.e[i].peGreen = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
      t.e[i].peBlue = static_cast<BYTE>((i & 3) * 255 / 3);
    }
    return t;
  }();
  return table.e;
}

const PaletteState* EffectivePalette(const SurfaceState* surface) {
  if (surface->palette) return surface->palette->state_;
  const DeviceState* device = surface->device;
  if (device && device->primary && device->primary->state_->palette)
    return device->primary->state_->palette->state_;
  return nullptr;
}

namespace {

// Nearest entry by squared distance; the lowest index wins a tie.
std::uint32_t NearestEntry(const PALETTEENTRY* entries, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  std::uint32_t best = 0;
  long bestDistance = -1;
  for (std::uint32_t i = 0; i < 256; ++i) {
    const long dr = static_cast<long>(entries[i].peRed) - static_cast<long>(r);
    const long dg = static_cast<long>(entries[i].peGreen) - static_cast<long>(g);
    const long db = static_cast<long>(entries[i].peBlue) - static_cast<long>(b);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

}  // namespace

std::uint32_t ColorRefToPixel(COLORREF color, int bitsPerPixel, const PaletteState* palette) {
  const std::uint32_t r = color & 0xFF;
  const std::uint32_t g = (color >> 8) & 0xFF;
  const std::uint32_t b = (color >> 16) & 0xFF;
  switch (bitsPerPixel) {
    case 32: return (r << 16) | (g << 8) | b;
    case 16: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case 8: {
      // The default palette never changes either.
      static NearestMemo defaultMemo;
      NearestMemo& memo = palette ? palette->nearest : defaultMemo;
      const std::uint32_t key = (color & 0x00FFFFFFu) + 1;
      const std::size_t slot = (r ^ (g >> 2) ^ (b >> 4)) & 15u;
      if (memo.keys[slot] == key) return memo.pixels[slot];
      const std::uint32_t best = NearestEntry(palette ? palette->entries : DefaultPalette(), r, g, b);
      memo.keys[slot] = key;
      memo.pixels[slot] = static_cast<std::uint8_t>(best);
      return best;
    }
    default: return 0;
  }
}

}  // namespace drelk::platform

using namespace drelk::platform;

ULONG IDirectDrawPalette::AddRef() { return ++state_->refs; }

ULONG IDirectDrawPalette::Release() {
  if (--state_->refs > 0) return state_->refs;
  Journalf("Release palette");
  delete state_;
  delete this;
  return 0;
}

HRESULT IDirectDraw7::CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                    IUnknown* outer) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = nullptr;
  if (!entries || outer || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
  if (ShouldFail("CreatePalette")) return DDERR_OUTOFMEMORY;
  auto* object = new (std::nothrow) IDirectDrawPalette;
  auto* state = new (std::nothrow) PaletteState;
  if (!object || !state) {
    delete object;
    delete state;
    return DDERR_OUTOFMEMORY;
  }
  std::memcpy(state->entries, entries, sizeof state->entries);
  object->state_ = state;
  *palette = object;
  return DD_OK;
}
