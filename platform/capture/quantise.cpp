// A GIF frame's palette; see quantise.h.
//
// Layer: platform (capture), internal.
#include "platform/capture/quantise.h"

#include <algorithm>
#include <cstring>

namespace drelk::platform {

namespace {

// Turns a frame of 32-bit pixels into one-byte indices and a palette of at most 256 colours.
// Quantise first tries Exact, which numbers colours as they appear and gives up on the 257th. It
// then counts pixels in coarse colour bins, makes the fullest bins' mean colours the palette, and
// maps each pixel through its bin. The working tables are members reset as they are needed, so one
// object can serve only one call at a time.
constexpr std::uint32_t kTaken = 1u << 24;
constexpr int kBins = 1 << 15;

std::uint32_t Rgb(const std::uint8_t* row, int x) {
  std::uint32_t p;
  std::memcpy(&p, row + 4 * x, 4);
  return p & 0xFFFFFFu;
}

// Keeps the top five bits of each channel: 0xFF8040 gives 31, 16 and 8, so bin 31 * 1024 + 16 * 32
// + 8 = 32264.
int Bin(std::uint32_t rgb) { return static_cast<int>(((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F)); }

std::uint32_t Hash(std::uint32_t rgb) { return (rgb * 2654435761u) >> 22; }  // 10 bits: kSlots

}  // namespace

// On false, *used is not set and indices and palette may be partly written. An empty frame
// succeeds with 0 colours.
bool GifQuantiser::Exact(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* indices,
                         int indexPitch, std::uint32_t* palette, int* used) {
  keys_.assign(kSlots, 0);
  slotIndex_.assign(kSlots, 0);
  int colours = 0;
  // No 24-bit colour equals this, so the first pixel is always looked up; after it, runs of one
  // colour skip the hash table.
  std::uint32_t lastRgb = 0xFFFFFFFFu;
  std::uint8_t lastIndex = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    std::uint8_t* out = indices + static_cast<std::ptrdiff_t>(y) * indexPitch;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = Rgb(row, x);
      if (rgb != lastRgb) {
        // Linear probing, wrapping at the end; at most 256 slots are ever taken, so the search
        // meets the colour or a free slot.
        std::uint32_t slot = Hash(rgb);
        while (keys_[slot] && keys_[slot] != (rgb | kTaken)) slot = (slot + 1) & (kSlots - 1);
        if (!keys_[slot]) {
          if (colours == 256) return false;
          // The extra bit tells black, stored as 0x1000000, from a free slot's 0.
          keys_[slot] = rgb | kTaken;
          slotIndex_[slot] = static_cast<std::uint8_t>(colours);
          palette[colours++] = 0xFF000000u | rgb;
        }
        lastRgb = rgb;
        lastIndex = slotIndex_[slot];
      }
      out[x] = lastIndex;
    }
  }
  *used = colours;
  return true;
}

int GifQuantiser::Quantise(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* indices,
                           int indexPitch, std::uint32_t* palette) {
  std::fill(palette, palette + 256, 0u);
  int used = 0;
  if (Exact(pixels, pitch, width, height, indices, indexPitch, palette, &used)) return used;

  count_.assign(kBins, 0);
  sums_.assign(3 * kBins, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = Rgb(row, x);
      const int bin = Bin(rgb);
      ++count_[bin];
      sums_[3 * bin] += rgb >> 16;
      sums_[3 * bin + 1] += (rgb >> 8) & 0xFF;
      sums_[3 * bin + 2] += rgb & 0xFF;
    }
  }
  order_.clear();
  for (int bin = 0; bin < kBins; ++bin)
    if (count_[bin]) order_.push_back(static_cast<std::uint16_t>(bin));
  const std::size_t keep = std::min<std::size_t>(256, order_.size());
  // Fullest bins first; ties go to the lower bin number, so equal frames get equal palettes.
  std::partial_sort(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(keep), order_.end(),
                    [this](std::uint16_t a, std::uint16_t b) { return count_[a] != count_[b] ? count_[a] > count_[b] : a < b; });
  int r[256], g[256], b[256];
  for (std::size_t i = 0; i < keep; ++i) {
    const int bin = order_[i];
    // Never 0, as order_ lists only bins with pixels. Adding n / 2 rounds the mean: a sum of 11
    // over 4 pixels gives 13 / 4 = 3, not 2.
    const std::uint64_t n = count_[bin];
    r[i] = static_cast<int>((sums_[3 * bin] + n / 2) / n);
    g[i] = static_cast<int>((sums_[3 * bin + 1] + n / 2) / n);
    b[i] = static_cast<int>((sums_[3 * bin + 2] + n / 2) / n);
    palette[i] = 0xFF000000u | static_cast<std::uint32_t>(r[i] << 16 | g[i] << 8 | b[i]);
  }
  // Each bin present maps to its nearest palette colour, found once a frame.
  map_.assign(kBins, -1);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    std::uint8_t* out = indices + static_cast<std::ptrdiff_t>(y) * indexPitch;
    for (int x = 0; x < width; ++x) {
      const int bin = Bin(Rgb(row, x));
      if (map_[bin] < 0) {
        const int br = static_cast<int>(sums_[3 * bin] / count_[bin]);
        const int bg = static_cast<int>(sums_[3 * bin + 1] / count_[bin]);
        const int bb = static_cast<int>(sums_[3 * bin + 2] / count_[bin]);
        // The start exceeds the largest possible distance, 3 * 255 * 255 = 195075, so the first
        // entry always replaces it. On a tie the earlier entry, from the fuller bin, stays.
        int best = 0, bestDistance = 1 << 30;
        for (std::size_t i = 0; i < keep; ++i) {
          const int d = (br - r[i]) * (br - r[i]) + (bg - g[i]) * (bg - g[i]) + (bb - b[i]) * (bb - b[i]);
          if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
        }
        map_[bin] = static_cast<std::int16_t>(best);
      }
      out[x] = static_cast<std::uint8_t>(map_[bin]);
    }
  }
  return static_cast<int>(keep);
}

}  // namespace drelk::platform
