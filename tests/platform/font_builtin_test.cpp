// The built-in bitmap face, drawn where no installed face has the Cyrillic
// letters: every Windows-1251 character has ink inside its cell and its
// advance, no two characters look the same unless they are the same letter
// in two alphabets, and bold and larger cells draw more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/gdi/font_engine.h"

namespace drelk::platform {
namespace {

// One character drawn alone: its advance and its ink, in a target wider
// than any glyph so that ink outside the advance would show.
struct Drawn {
  int advance = 0;
  int cell = 0;
  std::vector<std::uint8_t> ink;  // (cell rows) x kWidth
  bool operator==(const Drawn&) const = default;
};

constexpr int kWidth = 64;
constexpr int kLeft = 16;  // the pen starts here, so ink left of it shows too

Drawn DrawAlone(const SizedFont* font, std::uint8_t byte) {
  Drawn d;
  d.cell = CellHeight(font);
  d.advance = CharAdvance(font, byte);
  d.ink.assign(static_cast<std::size_t>(d.cell) * kWidth, 0);
  const PixelTarget target{d.ink.data(), kWidth, kWidth, d.cell, 1};
  DrawText(font, &byte, 1, kLeft, 0, target, 1, false, 0);
  return d;
}

int InkCount(const Drawn& d) { return static_cast<int>(std::count(d.ink.begin(), d.ink.end(), 1)); }

// The bytes that are characters: all but the control codes.
std::vector<std::uint8_t> Characters() {
  std::vector<std::uint8_t> bytes;
  for (int b = 0x20; b <= 0xFF; ++b)
    if (b != 0x7F) bytes.push_back(static_cast<std::uint8_t>(b));
  return bytes;
}

const SizedFont* BuiltIn(int height, int weight) {
  const SizedFont* font = FindFontInFile("/nonexistent/font.ttf", height, weight);
  EXPECT_TRUE(IsBuiltInFace(font));
  return font;
}

class BuiltInFace : public ::testing::Test {
 protected:
  void SetUp() override { ResetFontEngine(); }
  void TearDown() override { ResetFontEngine(); }
};

TEST_F(BuiltInFace, EveryCharacterHasInkInsideItsCellAndAdvance) {
  for (int height : {8, 12, 20, 41}) {
    SCOPED_TRACE(height);
    const SizedFont* font = BuiltIn(height, 400);
    ASSERT_EQ(CellHeight(font), height);
    for (std::uint8_t byte : Characters()) {
      SCOPED_TRACE(static_cast<int>(byte));
      const Drawn d = DrawAlone(font, byte);
      EXPECT_GT(d.advance, 0);
      const bool blank = byte == 0x20 || byte == 0xA0;  // space, no-break space
      if (height >= 12) {
        EXPECT_EQ(InkCount(d) == 0, blank);
      }
      for (int y = 0; y < d.cell; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (d.ink[static_cast<std::size_t>(y) * kWidth + x]) {
            EXPECT_GE(x, kLeft);
            EXPECT_LT(x, kLeft + d.advance);
          }
    }
  }
}

TEST_F(BuiltInFace, ControlCharactersAreBlankSpaces) {
  const SizedFont* font = BuiltIn(12, 400);
  const Drawn space = DrawAlone(font, ' ');
  for (std::uint8_t byte : {std::uint8_t{0x01}, std::uint8_t{0x09}, std::uint8_t{0x0A}, std::uint8_t{0x0D},
                            std::uint8_t{0x1F}, std::uint8_t{0x7F}})
    EXPECT_EQ(DrawAlone(font, byte), space) << static_cast<int>(byte);
}

// Letters of the Cyrillic alphabet drawn as Latin letters are, and the
// no-break space as the space: the only characters that may look alike.
const std::set<std::pair<int, int>> kTwins = {
    {'A', 0xC0}, {'B', 0xC2}, {'E', 0xC5}, {'K', 0xCA}, {'M', 0xCC}, {'H', 0xCD}, {'O', 0xCE},
    {'P', 0xD0}, {'C', 0xD1}, {'T', 0xD2}, {'X', 0xD5}, {'a', 0xE0}, {'e', 0xE5}, {'o', 0xEE},
    {'p', 0xF0}, {'c', 0xF1}, {'y', 0xF3}, {'x', 0xF5}, {'J', 0xA3}, {'S', 0xBD}, {'s', 0xBE},
    {'I', 0xB2}, {'i', 0xB3}, {'j', 0xBC}, {' ', 0xA0},
};

TEST_F(BuiltInFace, DifferentCharactersLookDifferent) {
  for (int height : {12, 20}) {
    SCOPED_TRACE(height);
    const SizedFont* font = BuiltIn(height, 400);
    const std::vector<std::uint8_t> bytes = Characters();
    std::vector<Drawn> drawn;
    for (std::uint8_t byte : bytes) drawn.push_back(DrawAlone(font, byte));
    for (std::size_t i = 0; i < bytes.size(); ++i)
      for (std::size_t j = i + 1; j < bytes.size(); ++j) {
        const bool twins = kTwins.count({bytes[i], bytes[j]}) != 0;
        EXPECT_EQ(drawn[i] == drawn[j], twins) << std::hex << "0x" << int(bytes[i]) << " and 0x" << int(bytes[j]);
      }
  }
}

TEST_F(BuiltInFace, BoldAndLargerCellsDrawMore) {
  const std::uint8_t text[] = {0xC6, 0xE8, 0xE7, 0xED, 0xFC, 'W', 'm'};  // "Жизнь", W, m
  int ink12 = 0, ink20 = 0, bold20 = 0, ink40 = 0;
  for (std::uint8_t byte : text) {
    ink12 += InkCount(DrawAlone(BuiltIn(12, 400), byte));
    ink20 += InkCount(DrawAlone(BuiltIn(20, 400), byte));
    bold20 += InkCount(DrawAlone(BuiltIn(20, 700), byte));
    ink40 += InkCount(DrawAlone(BuiltIn(40, 400), byte));
  }
  EXPECT_GT(ink20, 3 * ink12);
  EXPECT_GT(bold20, ink20);
  EXPECT_GT(ink40, 3 * ink20);
  // Bold text is wider by its widened stems, never narrower.
  const SizedFont* regular = BuiltIn(20, 400);
  const SizedFont* bold = BuiltIn(20, 700);
  EXPECT_GT(TextWidth(bold, text, 7), TextWidth(regular, text, 7));
}

}  // namespace
}  // namespace drelk::platform
