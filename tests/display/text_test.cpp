// Text on the canvas: what changes and what does not, the colour reference's
// byte order, one line whatever the bytes, the cell height, and Cyrillic
// glyphs for the Windows-1251 bytes of the menu lines.
#include "display/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi.h"
#include "draw/rect.h"
#include "tests/support/display_fixture.h"

// fontconfig loses a few blocks while it parses its configuration files
// (inside FcInitLoadConfigAndFonts, under expat); no caller can free them.
// Every test that draws text, or computes a colour through the probe, starts
// fontconfig, so the test program as a whole tells LeakSanitizer to pass
// over that library. One definition for the whole program: it lives here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using drelk_test::DisplayTest;
using drelk_test::Pixels;

// The box that holds every pixel that differs between two images.
struct Ink {
  int count = 0;
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
};

Ink InkBetween(const Pixels& before, const Pixels& after) {
  Ink ink;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if (before.At(x, y) != after.At(x, y)) {
        ++ink.count;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

class TextTest : public DisplayTest {
 protected:
  void SetUp() override { StartDisplay(32); }

  // The pattern, then the text; returns the pixels before and after.
  std::pair<Pixels, Pixels> Draw(int x, int y, int height, COLORREF colour, const char* text) {
    drelk_test::PaintPattern(Canvas, 32);
    Pixels before = CanvasPixels();
    PrintText(x, y, height, colour, text);
    return {before, CanvasPixels()};
  }
};

TEST_F(TextTest, NothingChangesForAnEmptyTextAnInactiveAppOrARefusedContext) {
  auto [before, after] = Draw(30, 15, 12, 0xFFFFFF, "");
  EXPECT_TRUE(before == after);
  AppActive = 0;
  std::tie(before, after) = Draw(30, 15, 12, 0xFFFFFF, "Drelk");
  EXPECT_TRUE(before == after);
  AppActive = 1;
  drelk::testing::FailNextCall("GetDC");
  std::tie(before, after) = Draw(30, 15, 12, 0xFFFFFF, "Drelk");
  EXPECT_TRUE(before == after);
  // The canvas is not left with a context out: the next text draws.
  std::tie(before, after) = Draw(30, 15, 12, 0xFFFFFF, "Drelk");
  EXPECT_GT(InkBetween(before, after).count, 0);
}

TEST_F(TextTest, OnlyGlyphPixelsChangeAndTheyTakeTheColourRedInTheLowByte) {
  const auto [before, after] = Draw(30, 15, 12, 0x0028FFFF, "32 Fps - 060 WMH");
  int yellow = 0;
  int kept = 0;
  const Ink ink = InkBetween(before, after);
  ASSERT_GT(ink.count, 30);
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      if (after.At(x, y) == before.At(x, y)) {
        if (x >= ink.left && x <= ink.right && y >= ink.top && y <= ink.bottom) ++kept;
        continue;
      }
      EXPECT_EQ(after.At(x, y), 0xFFFF28u) << x << "," << y;  // red 255, green 255, blue 40
      ++yellow;
    }
  EXPECT_EQ(yellow, ink.count);
  // Inside and between the letters the pattern shows through.
  EXPECT_GT(kept, ink.count);
  EXPECT_GE(ink.left, 30);
}

TEST_F(TextTest, LineBreaksStayOnTheLine) {
  const auto [before, plain] = Draw(30, 100, 12, 0xFFFFFF, "AB");
  const int plainRight = InkBetween(before, plain).right;
  const auto [before2, broken] = Draw(30, 100, 12, 0xFFFFFF, "AB\r\nCD\nEF");
  const Ink ink = InkBetween(before2, broken);
  EXPECT_GE(ink.top, 100);
  EXPECT_LE(ink.bottom, 111);
  EXPECT_GT(ink.right, plainRight + 20);  // CD and EF follow AB on the same row band
}

TEST_F(TextTest, AHeightOf12KeepsTheGlyphsInTwelveRows) {
  // Tall capitals, accents, descenders and the menu lines' Cyrillic.
  const char* texts[] = {"32 Fps - 060 joystick", "\xC9\xD9\xD6\xE4\xF3 \xA8\xB8 gjpqy|()[]{}",
                         "F2 - \xCE\xE1\xED\xF3\xEB\xE8\xF2\xFC \xF1\xF2\xF0\xEE\xEA\xF3"};
  for (const char* text : texts) {
    const auto [before, after] = Draw(30, 15, 12, 0xFFFFFF, text);
    const Ink ink = InkBetween(before, after);
    ASSERT_GT(ink.count, 0) << text;
    EXPECT_GE(ink.top, 15) << text;
    EXPECT_LE(ink.bottom, 26) << text;
  }
}

// The glyph of a byte as PrintText draws it, against the font engine's glyph
// for a code point drawn at the same place.
class CyrillicTest : public TextTest {
 protected:
  std::vector<std::uint32_t> FromPrintText(std::uint8_t byte) {
    FillBox(0, 0, 64, 64, 0);
    const char text[2] = {static_cast<char>(byte), 0};
    PrintText(10, 10, 12, 0xFFFFFF, text);
    const Pixels p = CanvasPixels();
    std::vector<std::uint32_t> out;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) out.push_back(p.At(x, y));
    return out;
  }
  static std::vector<std::uint32_t> FromEngine(char32_t codePoint) {
    std::vector<std::uint32_t> out(64 * 64, 0);
    const drelk::platform::PixelTarget target{reinterpret_cast<std::uint8_t*>(out.data()), 64 * 4, 64, 64, 4};
    const auto* font = drelk::platform::FindFont(12, FW_BOLD, false, "Arial Cyr");
    drelk::platform::DrawCodePoint(font, codePoint, 10, 10, target, 0xFFFFFF);
    return out;
  }
};

TEST_F(CyrillicTest, MenuBytesDrawCyrillicLettersNotLatin1Ones) {
  ASSERT_EQ(drelk::platform::FaceName(drelk::platform::FindFont(12, FW_BOLD, false, "Arial Cyr")),
            "Liberation Sans Bold");
  const std::string menus = "\xCE\xE1\xED\xF3\xEB\xE8\xF2\xFC\xF1\xF2\xF0\xEE\xEA\xF3\xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0";
  for (unsigned char byte : menus) {
    SCOPED_TRACE(static_cast<int>(byte));
    const char32_t cyrillic = byte >= 0xC0 ? 0x0410 + (byte - 0xC0) : 0;  // А..я run in order from 0xC0
    ASSERT_NE(cyrillic, 0u);
    const auto drawn = FromPrintText(byte);
    EXPECT_TRUE(drawn == FromEngine(cyrillic));
    EXPECT_FALSE(drawn == FromEngine(static_cast<char32_t>(byte)));  // Î, á, í, ó... of Latin-1
  }
}

}  // namespace

namespace {

// The UTF-8 form: the same pixels as PrintText given the Windows-1251 bytes,
// '?' for what the code page lacks, and the conversion's count and cut.
TEST_F(TextTest, Utf8TextDrawsAsItsWindows1251Bytes) {
  struct Case {
    const char* utf8;
    const char* cp1251;
  };
  const Case cases[] = {
      {"Drelk 32 Fps", "Drelk 32 Fps"},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!", "\xCF\xF0\xE8\xE2\xE5\xF2!"},  // Привет!
      {"\xD0\x81\xD1\x91 \xE2\x84\x96 \xE2\x82\xAC", "\xA8\xB8 \xB9 \x88"},                  // Ёё № €
      {"\xE6\x97\xA5 \xF0\x9F\x98\x80 A", "? ? A"},  // a CJK letter and an emoji
      {"\x80\xC3 A\xE2\x82", "?? A??"},              // a lone continuation, cut sequences
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp1251);
    drelk_test::PaintPattern(Canvas, 32);
    PrintText(30, 15, 20, 0xFFFFFF, c.cp1251);
    const Pixels fromBytes = CanvasPixels();
    drelk_test::PaintPattern(Canvas, 32);
    PrintTextUtf8(30, 15, 20, 0xFFFFFF, c.utf8);
    const Pixels fromUtf8 = CanvasPixels();
    EXPECT_TRUE(fromUtf8 == fromBytes);
  }
  // A text longer than the stack's line draws whole.
  std::string longUtf8;
  std::string longBytes;
  for (int i = 0; i < 200; ++i) {
    longUtf8 += "\xD0\xAF";  // Я
    longBytes += "\xDF";
  }
  drelk_test::PaintPattern(Canvas, 32);
  PrintText(0, 100, 12, 0xFFFFFF, longBytes.c_str());
  const Pixels fromBytes = CanvasPixels();
  drelk_test::PaintPattern(Canvas, 32);
  PrintTextUtf8(0, 100, 12, 0xFFFFFF, longUtf8.c_str());
  EXPECT_TRUE(CanvasPixels() == fromBytes);
  // And nothing while inactive.
  AppActive = 0;
  drelk_test::PaintPattern(Canvas, 32);
  const Pixels before = CanvasPixels();
  PrintTextUtf8(30, 15, 12, 0xFFFFFF, "Drelk");
  EXPECT_TRUE(CanvasPixels() == before);
}

TEST(Utf8ToWindows1251Test, CountsWhatItCouldNotMapAndCutsToTheRoom) {
  struct Case {
    const char* utf8;
    std::size_t size;
    const char* want;
    std::size_t missing;
  };
  const Case cases[] = {
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 16, "\xCF\xF0\xE8\xE2\xE5\xF2", 0},
      {"a\xE6\x97\xA5" "b\xF0\x9F\x98\x80", 16, "a?b?", 2},
      {"\xC0\xAF", 16, "??", 2},                 // an overlong '/' is two bad bytes
      {"\xED\xA0\x80", 16, "???", 3},            // a UTF-16 surrogate is not a character
      {"\xD0\x9F\xD1\x80\xD0\xB8", 3, "\xCF\xF0", 0},  // cut after size - 1 bytes
      {"a\xE6\x97\xA5" "bc", 2, "a", 1},              // counted past the cut too
      {"", 4, "", 0},
      {nullptr, 4, "", 0},
  };
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(Utf8ToWindows1251(c.utf8, out, c.size), c.missing) << c.want;
    EXPECT_STREQ(out, c.want);
  }
  char untouched = 'X';
  EXPECT_EQ(Utf8ToWindows1251("\xE6\x97\xA5", &untouched, 0), 1u);
  EXPECT_EQ(untouched, 'X');
}

}  // namespace
