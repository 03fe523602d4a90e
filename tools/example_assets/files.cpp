// Bitmap and wave file writers for the example assets; see files.h.
#include "tools/example_assets/files.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace example_assets {
namespace {

// Appends the low 16 bits of v, low byte first whatever the machine's own byte order, so 0x1234
// goes out as 34 12. Higher bits are dropped. Every field wider than a byte in these files passes
// through here, directly or by way of Put32.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Replaces an existing file. The close comes first in the result, so the file is closed even after
// a short write, and buffered bytes that fail to reach the disk at closing also give false.
bool WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// File header and the 40-byte information header.
void PutBitmapHeaders(std::vector<std::uint8_t>& out, const Picture& picture, int bits, std::uint32_t tableEntries,
                      std::uint32_t pixelBytes) {
  // Where the pixels start: 54 with no table, 66 with a table of three colours.
  const std::uint32_t offset = 14 + 40 + 4 * tableEntries;
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + pixelBytes);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(picture.width));
  Put32(out, static_cast<std::uint32_t>(picture.height));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(bits));
  Put32(out, 0);  // no compression
  Put32(out, pixelBytes);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, tableEntries);
  Put32(out, 0);
}

}  // namespace

bool WriteBitmap24(const std::string& path, const Picture& picture) {
  // Rounds the row up to a multiple of 4: width 3 gives 9, stored as 12, while width 16 gives 48
  // and stays.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
  std::vector<std::uint8_t> out;
  PutBitmapHeaders(out, picture, 24, 0, rowBytes * static_cast<std::uint32_t>(picture.height));
  for (int y = picture.height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t c = picture.At(x, y);
      out.push_back(static_cast<std::uint8_t>(c));        // blue
      out.push_back(static_cast<std::uint8_t>(c >> 8));   // green
      out.push_back(static_cast<std::uint8_t>(c >> 16));  // red
    }
    out.resize(start + rowBytes, 0);
  }
  return WriteAll(path, out);
}

// Numbers the colours in the order they first appear in the picture. A picture with too many
// returns false before the file is opened, so an existing file keeps its content.
bool WriteBitmap8(const std::string& path, const Picture& picture) {
  std::map<std::uint32_t, std::uint8_t> index;
  std::vector<std::uint32_t> table;
  for (const std::uint32_t c : picture.pixels) {
    if (index.count(c)) continue;
    // Tested only for a new colour, so exactly 256 pass and the highest number, 255, still fits a
    // byte.
    if (table.size() == 256) return false;
    index[c] = static_cast<std::uint8_t>(table.size());
    table.push_back(c);
  }
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) + 3) & ~3u;
  std::vector<std::uint8_t> out;
  PutBitmapHeaders(out, picture, 8, static_cast<std::uint32_t>(table.size()),
                   rowBytes * static_cast<std::uint32_t>(picture.height));
  for (const std::uint32_t c : table) Put32(out, c & 0x00FFFFFF);  // blue, green, red, 0
  for (int y = picture.height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    // The lookup never adds an entry, because the first loop has numbered every pixel's colour.
    for (int x = 0; x < picture.width; ++x) out.push_back(index[picture.At(x, y)]);
    out.resize(start + rowBytes, 0);
  }
  return WriteAll(path, out);
}

bool WriteWave(const std::string& path, int rate, const std::vector<std::int16_t>& samples) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  for (const char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<std::uint8_t>(c));
  // The size of what follows this field: 100 samples make 200 data bytes, 236 here and a file of
  // 244.
  Put32(out, 36 + dataBytes);
  for (const char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<std::uint32_t>(rate));
  // Bytes per second, at two bytes a sample.
  Put32(out, static_cast<std::uint32_t>(rate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  for (const char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, dataBytes);
  // The cast keeps the bit pattern of negative samples: -2 goes out as FE FF.
  for (const std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return WriteAll(path, out);
}

}  // namespace example_assets
