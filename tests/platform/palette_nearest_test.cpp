// The conversion of a colour reference to an 8-bit pixel: the nearest
// palette entry, which each palette remembers for the colours asked of it.
//
// Layer: tests (platform, portable core).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ddraw/ddraw_state.h"

namespace drelk::platform {
namespace {

// The nearest entry by squared distance, the lowest index on a tie.
std::uint32_t Nearest(const PALETTEENTRY* entries, COLORREF colour) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  std::uint32_t best = 0;
  long bestDistance = -1;
  for (std::uint32_t i = 0; i < 256; ++i) {
    const long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Many more colours than the memory has slots, asked of two palettes with
// different entries and of the default one, in three orders: every answer
// is the nearest entry of the palette asked.
TEST(PaletteNearest, EveryPaletteGivesItsOwnNearestEntryEveryTime) {
  auto grey = std::make_unique<PaletteState>();
  auto random = std::make_unique<PaletteState>();
  std::uint32_t seed = 12345;
  for (int i = 0; i < 256; ++i) {
    grey->entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    seed = seed * 1103515245u + 12345u;
    random->entries[i] = {static_cast<BYTE>(seed >> 8), static_cast<BYTE>(seed >> 16), static_cast<BYTE>(seed >> 24), 0};
  }
  // The demonstration's colours; then colours that differ only in the low
  // bits of blue or of green, which land in one slot of the memory.
  std::vector<COLORREF> colours = {0x0028FFFF, 0x00FFFFFF, 0x0064A89C, 0, 0x00FF00FF,
                                   0x00408020, 0x00478020, 0x004F8020, 0x00408320, 0x004F8320};
  for (int i = 0; i < 200; ++i) {
    seed = seed * 1103515245u + 12345u;
    colours.push_back(seed >> 8);
  }
  const PaletteState* palettes[] = {grey.get(), random.get(), nullptr};
  for (int round = 0; round < 3; ++round)
    for (std::size_t k = 0; k < colours.size(); ++k) {
      const COLORREF colour = colours[round == 1 ? colours.size() - 1 - k : (k * 7) % colours.size()];
      for (const PaletteState* palette : palettes) {
        const PALETTEENTRY* entries = palette ? palette->entries : DefaultPalette();
        ASSERT_EQ(ColorRefToPixel(colour, 8, palette), Nearest(entries, colour))
            << std::hex << colour << " palette " << (palette == grey.get() ? "grey" : palette ? "random" : "default")
            << ", round " << round;
      }
    }
}

}  // namespace
}  // namespace drelk::platform
