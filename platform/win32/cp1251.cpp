// Windows-1251 tables and conversions; see cp1251.h.
//
// Layer: platform. Only the upper half needs a table: 0x00-0x7F is ASCII and
// 0xC0-0xFF is the contiguous block А..я (U+0410..U+044F).
#include "platform/win32/cp1251.h"

namespace drelk::platform {
namespace {

constexpr char32_t kUnassigned = 0xFFFD;

// 0x80-0xBF: Serbian/Macedonian/Ukrainian/Belarusian letters, typographic
// punctuation and a few Latin-1 signs.
constexpr char32_t kUpperTable[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    kUnassigned, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Every code point of the page lies in the basic multilingual plane.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

char32_t Cp1251ToUnicode(std::uint8_t byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kUpperTable[byte - 0x80];
}

std::string Cp1251ToUtf8(const char* bytes, std::size_t length) {
  std::string out;
  if (!bytes) return out;
  out.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i)
    AppendUtf8(out, Cp1251ToUnicode(static_cast<std::uint8_t>(bytes[i])));
  return out;
}

int UnicodeToCp1251(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  if (codePoint >= 0x0410 && codePoint <= 0x044F) return static_cast<int>(codePoint - 0x0410 + 0xC0);
  if (codePoint == kUnassigned) return -1;
  for (int i = 0; i < 64; ++i)
    if (kUpperTable[i] == codePoint) return 0x80 + i;
  return -1;
}

}  // namespace drelk::platform
