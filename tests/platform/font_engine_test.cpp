// Font engine: glyphs of Windows-1251 bytes, the cell box, clipping, pixel
// formats and the fall-back font, drawn into plain memory.
//
// Needs the faces of tools/packages.sh: "Arial Cyr" is Liberation Sans Bold,
// and a test fails when it is anything else.
#include "platform/gdi/font_engine.h"

#include <gtest/gtest.h>

#include "platform/gdi/font_internal.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace drelk::platform {
namespace {

constexpr std::uint8_t kGuardByte = 0xA5;

// A w x h target inside a guard border of `guard` pixels; the border must
// never change.
class Canvas {
 public:
  Canvas(int width, int height, int bytesPerPixel, int guard = 8)
      : width_(width), height_(height), bpp_(bytesPerPixel), guard_(guard),
        pitch_((width + 2 * guard) * bytesPerPixel),
        memory_(static_cast<std::size_t>(pitch_) * (height + 2 * guard), kGuardByte) {
    Fill(0);
  }
  PixelTarget Target() { return {memory_.data() + guard_ * pitch_ + guard_ * bpp_, pitch_, width_, height_, bpp_}; }
  std::uint32_t At(int x, int y) const {
    std::uint32_t value = 0;
    std::memcpy(&value, memory_.data() + (y + guard_) * pitch_ + (x + guard_) * bpp_, bpp_);
    return value;
  }
  void Set(int x, int y, std::uint32_t value) {
    std::memcpy(memory_.data() + (y + guard_) * pitch_ + (x + guard_) * bpp_, &value, bpp_);
  }
  // Pixel (x, y) gets a value that differs from its neighbours and from
  // the colours the tests draw with.
  void FillPattern() {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) Set(x, y, 0x40 + ((x * 7 + y * 13) & 0x3F));
  }
  void Fill(std::uint32_t value) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) Set(x, y, value);
  }
  bool GuardIntact() const {
    for (int y = 0; y < height_ + 2 * guard_; ++y)
      for (int x = 0; x < (width_ + 2 * guard_) * bpp_; ++x) {
        const bool inside = y >= guard_ && y < guard_ + height_ && x >= guard_ * bpp_ && x < (guard_ + width_) * bpp_;
        if (!inside && memory_[static_cast<std::size_t>(y) * pitch_ + x] != kGuardByte) return false;
      }
    return true;
  }
  int Count(std::uint32_t value) const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += At(x, y) == value;
    return n;
  }
  // Rows holding `value`, as [first, last]; {-1, -1} when none.
  std::pair<int, int> RowsWith(std::uint32_t value) const {
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y) == value) {
          if (rows.first < 0) rows.first = y;
          rows.second = y;
        }
    return rows;
  }
  // The whole memory, guard border included.
  const std::vector<std::uint8_t>& Memory() const { return memory_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_, bpp_, guard_, pitch_;
  std::vector<std::uint8_t> memory_;
};

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }
int Length(const char* text) { return static_cast<int>(std::strlen(text)); }

constexpr std::uint32_t kInk = 0xFE;
constexpr std::uint32_t kBack = 0xB0;

class FontEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFontEngine();
    bold12_ = FindFont(12, 700, false, "Arial Cyr");
    ASSERT_EQ(FaceName(bold12_), "Liberation Sans Bold");
  }
  void TearDown() override { ResetFontEngine(); }
  void Draw(Canvas& canvas, const char* text, int x, int y, bool opaque = false, const SizedFont* font = nullptr) {
    DrawText(font ? font : bold12_, Bytes(text), Length(text), x, y, canvas.Target(), kInk, opaque, kBack);
  }
  const SizedFont* bold12_ = nullptr;
};

TEST_F(FontEngineTest, CyrillicBytesDrawTheirCyrillicGlyphs) {
  struct Case {
    const char* byte;
    char32_t cyrillic;
    char32_t latin1;  // the letter the same byte is in Latin-1
  };
  const Case cases[] = {{"\xC0", 0x0410, 0x00C0}, {"\xD9", 0x0429, 0x00D9}, {"\xE6", 0x0436, 0x00E6},
                        {"\xA8", 0x0401, 0x00A8}};
  for (const Case& c : cases) {
    Canvas byByte(24, 16, 4), byCyrillic(24, 16, 4), byLatin1(24, 16, 4);
    Draw(byByte, c.byte, 4, 2);
    DrawCodePoint(bold12_, c.cyrillic, 4, 2, byCyrillic.Target(), kInk);
    DrawCodePoint(bold12_, c.latin1, 4, 2, byLatin1.Target(), kInk);
    ASSERT_GT(byByte.Count(kInk), 10) << std::hex << static_cast<unsigned>(c.cyrillic);
    bool sameAsCyrillic = true, sameAsLatin1 = true;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) {
        sameAsCyrillic &= byByte.At(x, y) == byCyrillic.At(x, y);
        sameAsLatin1 &= byByte.At(x, y) == byLatin1.At(x, y);
      }
    EXPECT_TRUE(sameAsCyrillic) << std::hex << static_cast<unsigned>(c.cyrillic);
    EXPECT_FALSE(sameAsLatin1) << std::hex << static_cast<unsigned>(c.latin1);
  }
}

TEST_F(FontEngineTest, EmptyTextChangesNothing) {
  Canvas canvas(32, 16, 4);
  canvas.FillPattern();
  Canvas before = canvas;
  DrawText(bold12_, Bytes("abc"), 0, 2, 2, canvas.Target(), kInk, true, kBack);
  DrawText(bold12_, nullptr, 3, 2, 2, canvas.Target(), kInk, true, kBack);
  DrawText(bold12_, Bytes("abc"), -4, 2, 2, canvas.Target(), kInk, true, kBack);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(canvas.At(x, y), before.At(x, y)) << x << "," << y;
}

// Transparent text writes its ink and nothing else; opaque text also fills
// exactly the cell box, and the ink is the same in both modes.
TEST_F(FontEngineTest, TransparentKeepsTheBackgroundAndOpaqueFillsTheCellBox) {
  const char* text = "F2 - \xCE\xE1\xED\xF3\xEB\xE8\xF2\xFC";  // "F2 - Обнулить"
  const int x = 3, y = 5;
  const int width = TextWidth(bold12_, Bytes(text), Length(text));
  Canvas plain(120, 24, 4), transparent(120, 24, 4), opaque(120, 24, 4);
  transparent.FillPattern();
  opaque.FillPattern();
  Canvas pattern = transparent;
  Draw(plain, text, x, y);
  Draw(transparent, text, x, y);
  Draw(opaque, text, x, y, true);
  ASSERT_LT(x + width, 120);
  for (int py = 0; py < 24; ++py)
    for (int px = 0; px < 120; ++px) {
      const bool ink = plain.At(px, py) == kInk;
      const bool inBox = px >= x && px < x + width && py >= y && py < y + CellHeight(bold12_);
      EXPECT_EQ(transparent.At(px, py), ink ? kInk : pattern.At(px, py)) << px << "," << py;
      EXPECT_EQ(opaque.At(px, py), ink ? kInk : inBox ? kBack : pattern.At(px, py)) << px << "," << py;
    }
  EXPECT_GT(plain.Count(kInk), 50);
}

// Pixel memory off the pixel's alignment (first pixel at an odd address,
// an odd pitch) gets the same pixels as aligned memory, box and ink, and
// nothing outside its rows.
TEST_F(FontEngineTest, UnalignedMemoryGetsTheSamePixels) {
  const int w = 70, h = 16;
  for (int bpp : {2, 4}) {
    for (bool opaque : {false, true}) {
      Canvas aligned(w, h, bpp);
      aligned.FillPattern();
      const int pitch = w * bpp + 1;
      std::vector<std::uint8_t> memory(static_cast<std::size_t>(pitch) * h + 2, kGuardByte);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const std::uint32_t v = aligned.At(x, y);
          std::memcpy(memory.data() + 1 + y * pitch + x * bpp, &v, bpp);
        }
      const PixelTarget odd{memory.data() + 1, pitch, w, h, bpp};
      const char* text = "Wg \xC6 060";
      Draw(aligned, text, 2, 1, opaque);
      DrawText(bold12_, Bytes(text), Length(text), 2, 1, odd, kInk, opaque, kBack);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          std::uint32_t v = 0;
          std::memcpy(&v, memory.data() + 1 + y * pitch + x * bpp, bpp);
          ASSERT_EQ(v, aligned.At(x, y)) << bpp << " " << opaque << " " << x << "," << y;
        }
        ASSERT_EQ(memory[static_cast<std::size_t>(y) * pitch + w * bpp + 1], kGuardByte) << y;
      }
      EXPECT_EQ(memory[0], kGuardByte);
      EXPECT_EQ(memory.back(), kGuardByte);
    }
  }
}

TEST_F(FontEngineTest, CellHeightAndBaselineFollowTheRequest) {
  EXPECT_EQ(CellHeight(bold12_), 12);
  EXPECT_EQ(Baseline(bold12_), 10);  // Liberation Sans and DejaVu Sans alike
  EXPECT_EQ(CellHeight(FindFont(0, 400, false, "Arial Cyr")), 16);
  EXPECT_EQ(CellHeight(DefaultFont()), 16);
  // An em of 11 pixels: the cell adds the face's ascent-descent ratio.
  const int emCell = CellHeight(FindFont(-11, 700, false, "Arial Cyr"));
  EXPECT_GE(emCell, 12);
  EXPECT_LE(emCell, 13);
  // Extreme heights are bounded, not overflowed.
  for (int height : {INT_MIN, -100000, INT_MAX}) {
    const int cell = CellHeight(FindFont(height, 700, false, "Arial Cyr"));
    EXPECT_GT(cell, 100) << height;
    EXPECT_LE(cell, 1024) << height;
  }
  // The system creates its font per string: the same request, and the same
  // family under another name, give the very same font.
  EXPECT_EQ(FindFont(12, 700, false, "Arial Cyr"), bold12_);
  EXPECT_EQ(FindFont(12, 800, false, "Arial"), bold12_);
}

// Many more requests than the lookup has slots, names that differ only in
// their length or inner bytes, asked in one order and again in others: each
// gives the font of its own request every time.
TEST_F(FontEngineTest, EachRequestKeepsItsFontAmongManyOthers) {
  const char* names[] = {"Arial Cyr", "Arial", "Arial Cyr ", "Arxal Cyr", "DejaVu Sans", "sans-serif", ""};
  struct Asked {
    int height;
    int weight;
    bool italic;
    const char* name;
    const SizedFont* font;
  };
  std::vector<Asked> asked;
  for (const char* name : names)
    for (int height = 5; height < 40; height += 3)
      for (int weight : {400, 700})
        for (bool italic : {false, true}) asked.push_back({height, weight, italic, name, nullptr});
  ASSERT_GT(asked.size(), 200u);
  for (Asked& a : asked) {
    a.font = FindFont(a.height, a.weight, a.italic, a.name);
    ASSERT_EQ(CellHeight(a.font), a.height) << a.name;
  }
  for (int round = 0; round < 3; ++round)
    for (std::size_t k = 0; k < asked.size(); ++k) {
      const Asked& a = asked[round == 1 ? asked.size() - 1 - k : (k * 37) % asked.size()];
      ASSERT_EQ(FindFont(a.height, a.weight, a.italic, a.name), a.font)
          << a.name << " " << a.height << " " << a.weight << " " << a.italic << ", round " << round;
    }
  // The same name in another buffer is the same request.
  std::string copy = "Arial Cyr";
  EXPECT_EQ(FindFont(12, 700, false, copy.c_str()), bold12_);
}

TEST_F(FontEngineTest, InkStaysInsideTheCellRows) {
  const char* texts[] = {"Qyjg|\xD9", "\xC9\xA8\xD9\xF3()[]_", "\x85\x84,;"};
  for (int height : {12, 13, 20}) {
    const SizedFont* font = FindFont(height, 700, false, "Arial Cyr");
    for (const char* text : texts) {
      Canvas canvas(160, 60, 1);
      Draw(canvas, text, 2, 20, false, font);
      const auto rows = canvas.RowsWith(kInk);
      ASSERT_GE(rows.first, 20) << height << " " << text;
      EXPECT_LE(rows.second, 20 + height - 1) << height << " " << text;
    }
    // Descenders are kept, not dropped: ink below the baseline.
    Canvas canvas(160, 60, 1);
    Draw(canvas, "yjg", 2, 20, false, font);
    EXPECT_GT(canvas.RowsWith(kInk).second, 20 + Baseline(font) - 1) << height;
  }
}

TEST_F(FontEngineTest, ControlCharactersStayOnOneLine) {
  const char* text = "A\r\n\tB";
  Canvas together(100, 40, 4), alone(100, 40, 4);
  Draw(together, text, 2, 10);
  const int bX = 2 + TextWidth(bold12_, Bytes("A\r\n\t"), 4);
  Draw(alone, "A", 2, 10);
  Draw(alone, "B", bX, 10);
  const auto rows = together.RowsWith(kInk);
  EXPECT_GE(rows.first, 10);
  EXPECT_LE(rows.second, 21);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(together.At(x, y), alone.At(x, y)) << x << "," << y;
  EXPECT_GT(bX, 2 + TextWidth(bold12_, Bytes("A"), 1));
}

// A clipped drawing is the window of the same drawing on a larger target,
// and nothing outside the target changes, whatever the position.
TEST_F(FontEngineTest, ClipsAtEveryEdgeAsAWindowOfTheWholeDrawing) {
  const char* text = "Wg\xD9\xC6 - 060";
  const int w = 30, h = 10, margin = 100;
  const int positions[][2] = {{-7, 1},   {-3, -4},  {20, 2},   {2, 5},    {25, -6}, {-60, 0},
                              {w - 1, 0}, {0, h - 1}, {w, 0},    {0, h},    {-500, -500}, {INT_MIN, INT_MIN},
                              {INT_MAX, 3}, {3, INT_MAX}, {INT_MIN, 2}};
  for (int bpp : {1, 2, 4}) {
    for (const auto& p : positions) {
      for (bool opaque : {false, true}) {
        Canvas small(w, h, bpp), large(w + 2 * margin, h + 2 * margin, bpp);
        small.FillPattern();
        Canvas before = small;
        Draw(small, text, p[0], p[1], opaque);
        const bool nearby = p[0] > -margin && p[0] < w && p[1] > -margin && p[1] < h;
        if (nearby) {
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) large.Set(x + margin, y + margin, before.At(x, y));
          Draw(large, text, p[0] + margin, p[1] + margin, opaque);
        }
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            ASSERT_EQ(small.At(x, y), nearby ? large.At(x + margin, y + margin) : before.At(x, y))
                << "bpp " << bpp << " at " << p[0] << "," << p[1] << " pixel " << x << "," << y;
        EXPECT_TRUE(small.GuardIntact()) << "bpp " << bpp << " at " << p[0] << "," << p[1];
      }
    }
  }
}

TEST_F(FontEngineTest, HugeTextIntoASmallTarget) {
  std::string text(100000, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 37);
  for (int x : {0, -300, 15}) {
    Canvas canvas(20, 10, 4);
    DrawText(bold12_, Bytes(text.c_str()), static_cast<int>(text.size()), x, -1, canvas.Target(), kInk, true, kBack);
    EXPECT_TRUE(canvas.GuardIntact()) << x;
    EXPECT_GT(canvas.Count(kBack) + canvas.Count(kInk), x > 0 ? 40 : 150) << x;
  }
  EXPECT_GT(TextWidth(bold12_, Bytes(text.c_str()), static_cast<int>(text.size())), 100000);
}

TEST_F(FontEngineTest, StoresTheLowBitsOfThePixelForEachDepth) {
  const std::uint32_t text = 0xA1B2C3D4u, back = 0x11223344u;
  struct Case {
    int bpp;
    std::uint32_t text, back;
  };
  const Case cases[] = {{1, 0xD4, 0x44}, {2, 0xC3D4, 0x3344}, {4, 0xA1B2C3D4u, 0x11223344u}};
  Canvas reference(60, 16, 4);
  Draw(reference, "Ab\xC6", 2, 2);
  for (const Case& c : cases) {
    Canvas canvas(60, 16, c.bpp);
    DrawText(bold12_, Bytes("Ab\xC6"), 3, 2, 2, canvas.Target(), text, true, back);
    EXPECT_TRUE(canvas.GuardIntact()) << c.bpp;
    const int width = TextWidth(bold12_, Bytes("Ab\xC6"), 3);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 60; ++x) {
        const bool ink = reference.At(x, y) == kInk;
        const bool inBox = x >= 2 && x < 2 + width && y >= 2 && y < 14;
        ASSERT_EQ(canvas.At(x, y), ink ? c.text : inBox ? c.back : 0u) << c.bpp << " " << x << "," << y;
      }
  }
}

TEST_F(FontEngineTest, BoldHasMoreInkThanRegular) {
  const char* text = "32 Fps - 060 \xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0";
  Canvas bold(200, 16, 1), regular(200, 16, 1);
  Draw(bold, text, 0, 0);
  Draw(regular, text, 0, 0, false, FindFont(12, 400, false, "Arial Cyr"));
  EXPECT_GT(bold.Count(kInk), regular.Count(kInk) * 5 / 4);
}

TEST_F(FontEngineTest, UnusableTargetsAreLeftAlone) {
  Canvas canvas(16, 16, 4);
  PixelTarget t = canvas.Target();
  const PixelTarget bad[] = {{nullptr, t.pitch, 16, 16, 4}, {t.pixels, t.pitch, 16, 16, 3},
                             {t.pixels, 16 * 4 - 1, 16, 16, 4}, {t.pixels, t.pitch, 0, 16, 4},
                             {t.pixels, t.pitch, 16, -1, 4}};
  for (const PixelTarget& target : bad) DrawText(bold12_, Bytes("AB"), 2, 0, 0, target, kInk, true, kBack);
  EXPECT_EQ(canvas.Count(0), 16 * 16);
  EXPECT_TRUE(canvas.GuardIntact());
}

TEST_F(FontEngineTest, ResetDropsFontsAndLookupStillWorks) {
  Canvas before(40, 16, 4), after(40, 16, 4);
  Draw(before, "\xC0g", 1, 1);
  ResetFontEngine();
  bold12_ = FindFont(12, 700, false, "Arial Cyr");
  Draw(after, "\xC0g", 1, 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(before.At(x, y), after.At(x, y));
}

// Every writer of glyph row masks this processor runs draws exactly the
// pixels of the glyphs' runs, each clipped on its own: every byte, at
// places inside the target, at each edge and just inside the right one
// (where the writers' lanes no longer fit) and at the bottom-right corner of
// the memory, at each depth, for small and
// large cells (glyphs wider than a mask mixed in) and the built-in face.
TEST_F(FontEngineTest, EveryMaskWriterDrawsExactlyTheGlyphRuns) {
  const int w = 61, h = 44;
  const SizedFont* fonts[] = {bold12_, FindFont(20, 700, false, "Arial Cyr"), FindFont(40, 400, false, "Arial Cyr"),
                              FindFont(44, 700, false, "Arial Cyr"), FindFontInFile("/nonexistent/font.ttf", 12, 700)};
  const int positions[][2] = {{3, 2}, {0, 0}, {-5, 7}, {11, -4}, {w - 30, 10}, {w - 13, 1}, {w - 6, 20},
                              {20, h - 9}, {-2, h - 30}, {w - 9, h - 12}, {w - 2, h - 20}};
  const MaskForm forms[] = {MaskForm::kChosen, MaskForm::kPortable, MaskForm::kSse2, MaskForm::kAvx2,
                            MaskForm::kAvx512};
  int formsRun = 0;
  for (MaskForm form : forms) {
    if (!HasMaskForm(form)) continue;
    ++formsRun;
    for (int bpp : {1, 2, 4}) {
      const std::uint32_t ink = 0xA1B2C3D4u;
      // No guard border: the memory ends with the last row, so a writer
      // that reached past the target would be seen under the address
      // sanitizer, and a changed byte anywhere by the compare.
      Canvas patterned(w, h, bpp, 0);
      patterned.FillPattern();
      for (const SizedFont* font : fonts) {
        for (int first = 0; first < 256; first += 8) {
          std::uint8_t text[8];
          for (int i = 0; i < 8; ++i) text[i] = static_cast<std::uint8_t>(first + i);
          for (const auto& p : positions) {
            Canvas got = patterned, want = patterned;
            DrawTextWith(form, font, text, 8, p[0], p[1], got.Target(), ink, false, 0);
            long long pen = p[0];
            for (std::uint8_t byte : text) {
              const Glyph& glyph = GlyphOf(*font, byte);
              DrawRuns(font->runs.data() + glyph.firstRun, glyph.runCount, pen, p[1], want.Target(), ink);
              pen += glyph.advance;
            }
            ASSERT_TRUE(got.Memory() == want.Memory())
                << "form " << static_cast<int>(form) << ", " << bpp << " bytes a pixel, " << FaceName(font) << " "
                << CellHeight(font) << ", bytes " << first << ".., at " << p[0] << "," << p[1];
          }
        }
      }
    }
  }
#if defined(__x86_64__)
  EXPECT_GE(formsRun, 3);  // chosen, portable and SSE2 at least
#endif
}

// Files that are missing or not fonts give the built-in face, at the
// requested cell height, with ink inside the cell.
TEST(FontEngineFallback, UnreadableFilesGiveTheBuiltInFace) {
  ResetFontEngine();
  const std::string junk = ::testing::TempDir() + "drelk_not_a_font.ttf";
  if (FILE* f = std::fopen(junk.c_str(), "wb")) {
    std::fputs("OTTO this is not a font at all", f);
    std::fclose(f);
  }
  for (const std::string& path : {std::string("/nonexistent/font.ttf"), junk}) {
    const SizedFont* font = FindFontInFile(path.c_str(), 12, 700);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(IsBuiltInFace(font));
    EXPECT_EQ(FaceName(font), "the built-in bitmap face");
    EXPECT_EQ(CellHeight(font), 12);
    const int width = TextWidth(font, Bytes("\xC0\xC1z"), 3);
    EXPECT_GT(width, 12);
    Canvas canvas(40, 20, 4);
    DrawText(font, Bytes("\xC0\xC1z"), 3, 4, 2, canvas.Target(), kInk, false, kBack);
    EXPECT_GT(canvas.Count(kInk), 20);
    EXPECT_EQ(canvas.Count(kInk) + canvas.Count(0), 40 * 20);
    const auto inkRows = canvas.RowsWith(kInk);
    EXPECT_GE(inkRows.first, 2);
    EXPECT_LE(inkRows.second, 13);
    canvas.Fill(0);
    DrawText(font, Bytes("\xC0\xC1z"), 3, 4, 2, canvas.Target(), kInk, true, kBack);
    EXPECT_EQ(canvas.Count(kBack) + canvas.Count(kInk), width * 12);
    EXPECT_EQ(canvas.RowsWith(kBack), std::make_pair(2, 13));
  }
  std::remove(junk.c_str());
  ResetFontEngine();
}

}  // namespace
}  // namespace drelk::platform
