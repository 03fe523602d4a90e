// A GIF frame's palette: at most 256 colours for a frame of x8r8g8b8 pixels.
//
// Layer: platform (capture), internal; no FFmpeg. A frame of 256 colours or
// fewer (most of a 2D game's) is kept exactly: its own colours are the
// palette. A frame of more is reduced: its colours are counted in bins of 5
// bits a channel, the 256 fullest bins give the palette (each the mean of its
// colours), and every bin maps to its nearest palette colour. No dithering:
// the next frame's palette may differ, and dither would crawl.
#pragma once

#include <cstdint>
#include <vector>

namespace drelk::platform {

class GifQuantiser {
 public:
  // Writes each pixel's index into `indices` (rows indexPitch bytes apart)
  // and the palette as 256 words 0xAARRGGBB (alpha 0xFF; unused entries 0).
  // Returns the colours used.
  int Quantise(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* indices, int indexPitch,
               std::uint32_t* palette);

 private:
  bool Exact(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* indices, int indexPitch,
             std::uint32_t* palette, int* used);

  static constexpr int kSlots = 1024;  // the exact pass's hash, a power of two
  std::vector<std::uint32_t> keys_;    // colour | 1 << 24 when taken
  std::vector<std::uint8_t> slotIndex_;
  std::vector<std::uint32_t> count_;   // the reduced pass's bins, 32768
  std::vector<std::uint64_t> sums_;    // each bin's r, g and b sums, three a bin
  std::vector<std::int16_t> map_;      // bin to palette index; -1 not yet found
  std::vector<std::uint16_t> order_;
};

}  // namespace drelk::platform
