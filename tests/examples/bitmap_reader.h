// The pixels of a 24-bit bottom-up bitmap file as written by the asset
// tool, for comparing a frame with the picture it was drawn from.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace example_test {

struct FilePicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Empty when the file is not such a picture.
inline FilePicture ReadPicture24(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FilePicture p;
  if (b.size() < 54 || b[28] != 24) return p;
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
  };
  const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
  const std::size_t offset = u32(10), row = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  if (w <= 0 || h <= 0 || b.size() < offset + row * h) return p;
  p.width = w;
  p.height = h;
  p.pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t at = offset + row * (h - 1 - y) + 3u * x;
      p.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(b[at + 2] << 16 | b[at + 1] << 8 | b[at]);
    }
  return p;
}

}  // namespace example_test
