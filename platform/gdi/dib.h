// The layout of a device-independent bitmap, read from its header: size,
// row order, pixel format, colour table and where its pixels lie.
//
// Layer: platform, portable core (internal to gdi). ReadDibLayout is the one
// reader of a bitmap's header for StretchDIBits; it looks only at the bytes
// it is given and refuses what it cannot draw.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drelk::platform {

enum class DibKind {
  Indexed,  // 1, 4 or 8 bits, through the colour table
  Rle8,
  Rle4,
  Rgb24,     // blue, green, red bytes
  Masked16,  // 16-bit words, channels by masks (BI_RGB: 5:5:5)
  Masked32,  // 32-bit words, channels by masks (BI_RGB: x8r8g8b8)
};

struct DibLayout {
  int width = 0;
  int height = 0;  // rows, always positive
  bool topDown = false;
  int bitCount = 0;
  DibKind kind = DibKind::Indexed;
  std::uint32_t masks[3] = {};       // red, green, blue for the masked kinds
  const std::uint8_t* table = nullptr;  // colour table entries, blue first
  int tableEntries = 0;                 // entries that pixels may index
  int entryBytes = 4;                   // 3 in the OS/2 12-byte header's table
  std::size_t headerBytes = 0;          // header, masks and table: where packed pixels follow
  std::size_t stride = 0;               // bytes per row (uncompressed)
};

// Bitmap sizes this layer draws at all; larger ones are refused.
constexpr int kMaxDibSide = 1 << 16;

// Reads the header at info (bytes readable there). The table must lie
// within those bytes; pixels are not looked at here.
bool ReadDibLayout(const std::uint8_t* info, std::size_t bytes, DibLayout* out);

}  // namespace drelk::platform
