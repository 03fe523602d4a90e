// Windows-1251 table: spot checks of each region, and byte -> code point ->
// byte for every assigned byte.
#include "platform/win32/cp1251.h"

#include <gtest/gtest.h>

namespace drelk::platform {
namespace {

// Converts bytes of the Windows-1251 page to code points, back again and up to UTF-8, and compares
// the answers with fixed values. The hand-written pairs are needed beside the round trip, because
// two tables wrong in the same way would still agree with each other.
TEST(Cp1251, BytesMapToTheirCodePoints) {
  struct Case {
    std::uint8_t byte;
    char32_t codePoint;
  };
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, U'A'},   {0x7F, 0x007F}, {0x80, 0x0402}, {0x88, 0x20AC}, {0x96, 0x2013},
      {0x98, 0xFFFD}, {0x99, 0x2122}, {0xA0, 0x00A0}, {0xA5, 0x0490}, {0xA8, 0x0401}, {0xB2, 0x0406},
      {0xB8, 0x0451}, {0xB9, 0x2116}, {0xBF, 0x0457}, {0xC0, 0x0410}, {0xDF, 0x042F}, {0xE0, 0x0430},
      {0xFF, 0x044F},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp1251ToUnicode(c.byte), c.codePoint) << "byte " << int(c.byte);
}

TEST(Cp1251, EveryAssignedByteRoundTrips) {
  for (int byte = 0; byte < 256; ++byte) {
    // 0x98 is the unassigned byte: it maps to U+FFFD, which has no byte, so it cannot come back.
    if (byte == 0x98) continue;
    EXPECT_EQ(UnicodeToCp1251(Cp1251ToUnicode(static_cast<std::uint8_t>(byte))), byte) << byte;
  }
}

TEST(Cp1251, CodePointsOutsideThePageHaveNoByte) {
  for (char32_t cp : {char32_t{0x00C0}, char32_t{0x00E9}, char32_t{0x0400}, char32_t{0x0450}, char32_t{0xFFFD},
                      char32_t{0x1F600}, char32_t{0x110000}})
    EXPECT_EQ(UnicodeToCp1251(cp), -1) << std::hex << static_cast<unsigned>(cp);
}

TEST(Cp1251, Utf8KeepsEveryByteIncludingNul) {
  const char text[] = "F2 \x96 \xCF\xF0\xE8\xE2\xE5\xF2\0\xB9";  // "F2 – Привет\0№"
  // The length is passed because of the zero inside the text; sizeof text - 1 leaves out just the
  // terminator.
  EXPECT_EQ(Cp1251ToUtf8(text, sizeof text - 1), std::string("F2 \u2013 \u041F\u0440\u0438\u0432\u0435\u0442") +
                                                     std::string(1, '\0') + "\u2116");
  EXPECT_EQ(Cp1251ToUtf8("\x98", 1), "\uFFFD");
  EXPECT_EQ(Cp1251ToUtf8(nullptr, 5), "");
}

}  // namespace
}  // namespace drelk::platform
