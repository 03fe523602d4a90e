// Windows-1251 tables and conversions; see cp1251.h.
//
// Layer: platform. UTF-8 is decoded strictly: overlong forms, surrogates,
// values past U+10FFFF and cut sequences each give U+FFFD for their first
// byte, then decoding goes on at the next byte. Only the upper half needs a table: 0x00-0x7F is ASCII and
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

char32_t NextUtf8CodePoint(const char** text) {
  const auto* s = reinterpret_cast<const unsigned char*>(*text);
  const unsigned lead = s[0];
  if (lead == 0) return 0;
  if (lead < 0x80) {
    *text += 1;
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    smallest = 0x10000;
  }
  bool good = length > 0;
  // A NUL is never a continuation byte, so this stops at the end of the text.
  for (int i = 1; good && i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      good = false;
    } else {
      value = (value << 6) | (s[i] & 0x3F);
    }
  }
  if (good && (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) {
    good = false;
  }
  if (!good) {
    *text += 1;
    return 0xFFFD;
  }
  *text += length;
  return value;
}

std::string Utf8ToCp1251(const char* text, char missing) {
  std::string out;
  if (!text) return out;
  for (char32_t c = NextUtf8CodePoint(&text); c != 0; c = NextUtf8CodePoint(&text)) {
    const int byte = UnicodeToCp1251(c);
    out.push_back(byte >= 0 ? static_cast<char>(byte) : missing);
  }
  return out;
}

}  // namespace drelk::platform
