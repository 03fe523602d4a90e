// Writers of the two file kinds the example games load: uncompressed
// bitmap files (24 bits, or 8 bits with a colour table) and PCM wave files
// (16-bit mono, the canonical 44-byte header).
//
// Layer: tools (asset maker for examples/). Needs the C++ standard library
// only: the example games and their tests read what these write through
// the framework's own loaders, so the writers share no code with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace example_assets {

// A picture in memory: width x height colours 0x00RRGGBB, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Picture(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  void Set(int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = colour;
  }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// 24 bits a pixel, bottom-up rows padded to 4 bytes.
bool WriteBitmap24(const std::string& path, const Picture& picture);
// 8 bits a pixel with a colour table of the picture's distinct colours (at
// most 256; false when it has more).
bool WriteBitmap8(const std::string& path, const Picture& picture);

// Signed 16-bit mono samples at `rate` samples per second.
bool WriteWave(const std::string& path, int rate, const std::vector<std::int16_t>& samples);

}  // namespace example_assets
