// Bitmap files made by the tests: the bytes of a file of any header size,
// depth and row order, a palette file, and reading and writing whole files.
//
// Layer: tests (support). The layout written here is the desktop's bitmap
// file format, built field by field so a test can also break any field.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw.h"

namespace drelk_test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
inline std::uint32_t Get16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
inline std::uint32_t Get32(const Bytes& b, std::size_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }

// A bitmap file: 14-byte file header, a 40-byte (or larger, zero-extended)
// info header, `table` as the colour table (4 bytes an entry, blue first),
// then the rows as given (each padded to 4 bytes), stored bottom-up unless
// topDown. rows[r] is row r of the picture from the top, as raw pixel bytes.
struct BitmapLayout {
  int width = 1;
  int bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 40;
  std::uint32_t colorsUsed = 0;
  bool topDown = false;
  Bytes masks;  // written right after a 40-byte header (bit-field files)
  Bytes table;
  std::vector<Bytes> rows;
};

inline Bytes MakeBitmapFile(const BitmapLayout& s) {
  Bytes b(14 + s.headerSize, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 14, s.headerSize);
  Put32(b, 18, static_cast<std::uint32_t>(s.width));
  const auto height = static_cast<std::int32_t>(s.rows.size());
  Put32(b, 22, static_cast<std::uint32_t>(s.topDown ? -height : height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<std::uint32_t>(s.bitCount));
  Put32(b, 30, s.compression);
  Put32(b, 46, s.colorsUsed);
  b.insert(b.end(), s.masks.begin(), s.masks.end());
  b.insert(b.end(), s.table.begin(), s.table.end());
  Put32(b, 10, static_cast<std::uint32_t>(b.size()));
  const std::size_t stride = ((static_cast<std::size_t>(s.width) * s.bitCount + 31) / 32) * 4;
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    Bytes row = s.topDown ? s.rows[i] : s.rows[s.rows.size() - 1 - i];
    row.resize(stride, 0);
    b.insert(b.end(), row.begin(), row.end());
  }
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 34, static_cast<std::uint32_t>(b.size() - Get32(b, 10)));
  return b;
}

// The colour table of 256 palette entries, blue first, reserved byte 0.
inline Bytes TableOf(const PALETTEENTRY* entries, int count = 256) {
  Bytes t;
  for (int i = 0; i < count; ++i) {
    t.push_back(entries[i].peBlue);
    t.push_back(entries[i].peGreen);
    t.push_back(entries[i].peRed);
    t.push_back(0);
  }
  return t;
}

// An 8-bit 1 x 1 file whose table is the palette.
inline Bytes PaletteFile(const PALETTEENTRY* entries) {
  BitmapLayout s;
  s.bitCount = 8;
  s.table = TableOf(entries);
  s.rows = {Bytes{0}};
  return MakeBitmapFile(s);
}

// The 3-3-2 levels the headless display shows where no palette is attached.
inline const PALETTEENTRY* RampPalette() {
  static PALETTEENTRY e[256];
  for (int i = 0; i < 256; ++i)
    e[i] = {static_cast<BYTE>(((i >> 5) & 7) * 255 / 7), static_cast<BYTE>(((i >> 2) & 7) * 255 / 7),
            static_cast<BYTE>((i & 3) * 255 / 3), 0};
  return e;
}

inline bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "data/palette.bmp" in the working directory, as 8-bit start-up reads it.
// Written beside and renamed, so test programs running side by side in one
// folder never see half a file.
inline bool WritePaletteFile(const PALETTEENTRY* entries) {
  std::error_code ignored;
  std::filesystem::create_directories("data", ignored);
  const std::string temporary = "data/palette.bmp." + std::to_string(getpid());
  if (!WriteWholeFile(temporary, PaletteFile(entries))) return false;
  return std::rename(temporary.c_str(), "data/palette.bmp") == 0;
}

}  // namespace drelk_test
