// The demonstration frame: the status line's formats, the colours of each
// band of a whole frame, F2 and F3 (alone and held together), and LoadText
// on present, empty, missing and odd files. Each test runs in a fresh
// working directory of its own.
#include "app/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "display/text.h"
#include "draw/rect.h"
#include "tests/support/display_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using drelk::testing::SetKey;
using drelk_test::DisplayTest;
using drelk_test::Pixels;

constexpr std::uint32_t kYellow = 0xFFFF28;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kKhaki = 0x9CA864;

class FrameTest : public DisplayTest {
 protected:
  void SetUp() override { scratch_.Enter(); }
  void TearDown() override {
    DisplayTest::TearDown();
    scratch_.Leave();
  }

  static void WriteText(const std::string& bytes) {
    std::ofstream("text.txt", std::ios::binary) << bytes;
  }
  static std::string Loaded() { return TextBuffer ? std::string(TextBuffer) : std::string("<null>"); }

  // The frame as the screen got it, at 32 bits.
  static Pixels Presented() {
    const drelk::testing::FrameRecord frame = drelk::testing::LastFrame();
    Pixels out;
    out.width = frame.width;
    out.height = frame.height;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, frame.pixels.data() + static_cast<std::size_t>(y) * frame.pitch + 4 * x, 4);
        out.values.push_back(v & 0xFFFFFF);
      }
    return out;
  }

  static int CountIn(const Pixels& p, int top, int bottom, std::uint32_t value, int left = 0) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < p.width; ++x) n += p.At(x, y) == value;
    return n;
  }

  drelk_test::ScratchDir scratch_;
};

TEST_F(FrameTest, AWholeFrameShowsTheBandsOnTheBackground) {
  StartDisplay(32);
  RenderFrame();
  ASSERT_EQ(drelk::testing::FramesPresented(), 1);
  const Pixels p = Presented();
  ASSERT_EQ(p.width, 800);
  EXPECT_GT(CountIn(p, 15, 27, kYellow), 50);
  EXPECT_GT(CountIn(p, 30, 42, kWhite), 50);
  EXPECT_GT(CountIn(p, 45, 57, kWhite), 50);
  EXPECT_EQ(CountIn(p, 0, 600, kKhaki), 0);
  // Everything else is the background: above, between and below the bands,
  // left of x 30, and around the glyphs.
  int other = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const std::uint32_t v = p.At(x, y);
      const bool status = y >= 15 && y < 27 && x >= 30, menu = y >= 30 && y < 57 && x >= 30;
      if (v == ColorNearBlack || (status && v == kYellow) || (menu && v == kWhite)) continue;
      ++other;
    }
  EXPECT_EQ(other, 0);
  EXPECT_EQ(ColorNearBlack, 0x0F0F0Fu);
}

// The status band of a frame against the same line printed by hand.
class StatusLineTest : public FrameTest {
 protected:
  static Pixels StatusBand() {
    const Pixels all = CanvasPixels();
    Pixels band;
    band.width = 800;
    band.height = 15;
    band.values.assign(all.values.begin() + 13 * 800, all.values.begin() + 28 * 800);
    return band;
  }
  static Pixels Printed(const char* line) {
    FillBox(0, 0, 800, 600, ColorNearBlack);
    PrintText(30, 15, 12, 0x0028FFFF, line);
    return StatusBand();
  }
};

TEST_F(StatusLineTest, Formats) {
  struct Format {
    int depth;
    std::int32_t fps;
    bool joystick;
    const char* line;
  };
  const Format formats[] = {{32, 5, false, "32 Fps - 005"},  {32, 60, false, "32 Fps - 060"},
                            {32, 1234, false, "32 Fps - 1234"}, {16, 60, false, "16 Fps - 060"},
                            {32, 60, true, "32 Fps - 060 joystick"}, {32, 0, false, "32 Fps - 000"}};
  for (const Format& f : formats) {
    SCOPED_TRACE(f.line);
    StartDisplay(f.depth);
    JoystickPresent = f.joystick ? 1 : 0;
    FpsFrameCount = 0;  // the value holds for this frame
    FpsValue = f.fps;
    RenderFrame();
    const Pixels drawn = StatusBand();
    EXPECT_TRUE(drawn == Printed(f.line));
    EXPECT_FALSE(drawn == Printed("32 Fps - 06"));
    DisplayTest::TearDown();
  }
}

TEST_F(FrameTest, F3LoadsTheTextAndItShowsFromTheNextFrame) {
  StartDisplay(32);
  WriteText("Hello, Drelk");
  SetKey(VK_F3, true);
  RenderFrame();
  EXPECT_EQ(Loaded(), "Hello, Drelk");
  EXPECT_EQ(CountIn(Presented(), 0, 600, kKhaki), 0);  // the keys act after the present
  SetKey(VK_F3, false);
  RenderFrame();
  const Pixels p = Presented();
  EXPECT_GT(CountIn(p, 60, 80, kKhaki, 30), 50);
  EXPECT_EQ(CountIn(p, 60, 80, kKhaki, 0), CountIn(p, 60, 80, kKhaki, 30));
  EXPECT_EQ(CountIn(p, 0, 60, kKhaki) + CountIn(p, 80, 600, kKhaki), 0);

  SetKey(VK_F2, true);
  RenderFrame();
  EXPECT_EQ(TextBuffer, nullptr);
  SetKey(VK_F2, false);
  RenderFrame();
  EXPECT_EQ(CountIn(Presented(), 0, 600, kKhaki), 0);
}

TEST_F(FrameTest, HeldKeysActOnEveryFrame) {
  StartDisplay(32);
  WriteText("one");
  SetKey(VK_F3, true);
  RenderFrame();
  EXPECT_EQ(Loaded(), "one");
  WriteText("two, longer");  // edited while F3 is still held
  RenderFrame();
  EXPECT_EQ(Loaded(), "two, longer");
  // F2 with F3: F2 forgets, F3 loads again, the text stays.
  SetKey(VK_F2, true);
  for (int i = 0; i < 3; ++i) {
    RenderFrame();
    EXPECT_EQ(Loaded(), "two, longer");
  }
  EXPECT_GT(CountIn(Presented(), 60, 80, kKhaki), 0);
  SetKey(VK_F3, false);
  RenderFrame();
  EXPECT_EQ(TextBuffer, nullptr);
}

TEST_F(FrameTest, EmptyAndMissingFiles) {
  StartDisplay(32);
  // Missing: nothing changes, whether or not a text is shown.
  LoadText();
  EXPECT_EQ(TextBuffer, nullptr);
  WriteText("kept");
  LoadText();
  const char* kept = TextBuffer;
  std::remove("text.txt");
  SetKey(VK_F3, true);
  RenderFrame();
  EXPECT_EQ(TextBuffer, kept);
  EXPECT_EQ(Loaded(), "kept");

  // Empty: an empty string, and the fourth line draws nothing.
  WriteText("");
  RenderFrame();
  ASSERT_NE(TextBuffer, nullptr);
  EXPECT_EQ(TextBuffer[0], '\0');
  RenderFrame();
  EXPECT_EQ(CountIn(Presented(), 0, 600, kKhaki), 0);
}

TEST_F(FrameTest, BytesAreTakenAsTheyAre) {
  StartDisplay(32);
  const std::string bytes("a\r\nb\0c\xFF", 7);
  WriteText(bytes);
  LoadText();
  ASSERT_NE(TextBuffer, nullptr);
  EXPECT_EQ(std::string(TextBuffer, 8), bytes + std::string(1, '\0'));
}

TEST_F(FrameTest, TextIsLeftOutWhileTheCanvasRefusesAContext) {
  StartDisplay(32);
  drelk::testing::FailNextCall("GetDC", 4);
  RenderFrame();
  const Pixels p = Presented();
  EXPECT_EQ(CountIn(p, 0, 600, ColorNearBlack), 800 * 600);
}

}  // namespace
