// The drawing board example, run headless: clicks on the palette and the
// tools, shapes dragged on the paper by both families of plotters, typed
// labels, taking back and clearing, the hover light and F12's screenshot.
// The missing files: missing_file_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "examples/board/board.h"
#include "tests/examples/example_run.h"
#include "tests/support/bitmap_files.h"

namespace {

using example_test::CountColour;
using example_test::PixelAt;
namespace dt = drelk::testing;

// The tests queue input and checks for numbered passes with At, and nothing takes place until
// RunGame runs board::Frame through them. The gesture helpers turn clicks, drags and keys into
// such entries and hand back the pass for the next step, so a test threads one counter, t, through
// its whole story. Checks run inside the run as lambdas, reading the global board::State and the
// last frame drawn. That state outlives a test, so the fixture resets it on both sides.
constexpr std::uint32_t kPaper = 0x20242C;  // 32, 36, 44
constexpr std::uint32_t kRed = 0xC80000;
constexpr std::uint32_t kYellow = 0xFFFF28;

// The enum's value is the button's place in the column, so reordering board::Tool moves every
// click made through here. Ellipse, value 2, gives kToolY + 2 * kToolStep + 24.
int ToolMiddleY(board::Tool tool) { return board::kToolY + static_cast<int>(tool) * board::kToolStep + 24; }
int SwatchMiddleX(int i) { return board::kSwatchX + i * board::kSwatchStep + 22; }
constexpr int kSwatchMiddleY = board::kSwatchY + 18;

class BoardTest : public example_test::ExampleRun {
 protected:
  void SetUp() override {
    ExampleRun::SetUp();
    board::Reset();
  }
  void TearDown() override {
    board::Reset();
    ExampleRun::TearDown();
  }
  int RunGame() { return Run(board::Frame); }

  // Each gesture starts at pass `at` and returns the first pass after it,
  // by when the board has taken it: one message a pass.
  int Click(int at, int x, int y, int button = 0) {
    // Press and release are queued together but taken in separate passes, which is why the next
    // step waits: a click at pass 1 returns 5.
    At(at, [=] {
      dt::PostMouseButtonAt(x, y, button, true);
      dt::PostMouseButton(button, false);
    });
    return at + 4;
  }
  int Drag(int at, int x1, int y1, int x2, int y2) {
    At(at, [=] { dt::PostMouseButtonAt(x1, y1, 0, true); });
    // The release carries no position of its own, so the move must be queued ahead of it for the
    // shape to end at (x2, y2).
    At(at + 3, [=] {
      dt::PostMouseMove(x2, y2);
      dt::PostMouseButton(0, false);
    });
    return at + 6;
  }
  int Tool(int at, board::Tool tool) { return Click(at, 36, ToolMiddleY(tool)); }
  int Key(int at, int vk) {
    At(at, [=] { dt::PostKeyEvent(vk, true); });
    At(at + 1, [=] { dt::PostKeyEvent(vk, false); });
    return at + 3;
  }
};

TEST_F(BoardTest, AClickOnASwatchTakesItsColourForTheNextShape) {
  int t = Click(1, SwatchMiddleX(1), kSwatchMiddleY);  // red
  At(t, [] {
    EXPECT_EQ(board::State.colour.pixel, ColorRed);
    const dt::FrameRecord frame = dt::LastFrame();
    EXPECT_EQ(PixelAt(frame, 30, kSwatchMiddleY), kRed) << "the colour in use";
    // The chosen swatch is framed in white, the one before no longer.
    EXPECT_EQ(PixelAt(frame, SwatchMiddleX(1), board::kSwatchY - 3), 0xFFFFFFu);
    EXPECT_NE(PixelAt(frame, SwatchMiddleX(0), board::kSwatchY - 3), 0xFFFFFFu);
  });
  t = Tool(t, board::Tool::Box);
  t = Drag(t, 200, 200, 260, 240);
  At(t, [] {
    ASSERT_EQ(board::State.shapeCount, 1);
    const dt::FrameRecord frame = dt::LastFrame();
    // Both dragged corners belong to the box: 200 to 260 is 61 columns and 200 to 240 is 41 rows.
    // The region's right and bottom are exclusive, hence 261 and 241, and a full count means the
    // box is filled.
    EXPECT_EQ(CountColour(frame, 200, 200, 261, 241, kRed), 61 * 41);
    EXPECT_EQ(PixelAt(frame, 199, 200), kPaper);
    EXPECT_EQ(PixelAt(frame, 261, 241), kPaper);
  });
  // The last swatch draws a colour at random, and the next box has it.
  t = Click(t + 1, SwatchMiddleX(board::kSwatches - 1), kSwatchMiddleY);
  t = Drag(t, 400, 200, 420, 220);
  At(t, [] {
    const board::Colour& random = board::State.swatches[board::kSwatches - 1];
    EXPECT_EQ(board::State.colour.pixel, random.pixel);
    EXPECT_NE(random.pixel, RgbToPixel(120, 120, 120)) << "still the swatch's first grey";
    // PixelAt and CountColour work in 0x00RRGGBB, so the expected value is put together from the
    // channels.
    const std::uint32_t want = static_cast<std::uint32_t>(random.r) << 16 | random.g << 8 | random.b;
    EXPECT_EQ(CountColour(dt::LastFrame(), 400, 200, 421, 221, want), 21 * 21);
  });
  EXPECT_EQ(RunGame(), 0);
}

// The paper's pixels, and how many one-pixel fills landed on it in the frame.
struct PaperLook {
  std::vector<std::uint32_t> pixels;
  int pointFills = 0;
};

// Counts from the journal, so journalling must be on while the frame is drawn and cleared
// beforehand, or fills of earlier frames count too.
int PointFillsOnPaper() {
  static const std::regex point(R"(^Blt fill \((\d+),(\d+)\)-\((\d+),(\d+)\))");
  int n = 0;
  for (const std::string& line : dt::Journal()) {
    std::smatch m;
    if (!std::regex_search(line, m, point)) continue;
    const int x = std::stoi(m[1]), y = std::stoi(m[2]);
    // Right and bottom are exclusive, so a fill from (100,80) to (101,81) is one pixel. Larger
    // fills and those starting outside the paper add 0.
    n += std::stoi(m[3]) == x + 1 && std::stoi(m[4]) == y + 1 && x >= board::kPaperX && y >= board::kPaperY &&
         x < board::kPaperX + board::kPaperW && y < board::kPaperY + board::kPaperH;
  }
  return n;
}

TEST_F(BoardTest, LinesCirclesAndEllipsesLookTheSameByPixelsAndByFills) {
  // The queued lambdas write here by reference, so it has to outlive RunGame.
  PaperLook looks[2];
  int t = 1;
  // Round 0 draws with plotted pixels. The click at the end of the round switches to fills, and
  // round 1 repeats the same drags on the emptied paper.
  for (int family = 0; family < 2; ++family) {
    t = Tool(t, board::Tool::Line);
    t = Drag(t, 100, 80, 700, 500);
    t = Tool(t, board::Tool::Circle);
    t = Drag(t, 400, 300, 480, 350);
    t = Tool(t, board::Tool::Ellipse);
    t = Drag(t, 150, 400, 650, 520);
    // Journalling starts one pass before the check, leaving the drags' own frames out of the
    // count.
    At(t, [] {
      dt::ClearJournal();
      dt::EnableJournal(true);
    });
    At(t + 1, [&looks, family] {
      EXPECT_EQ(board::State.plotted, family == 0);
      EXPECT_EQ(board::State.shapeCount, 3);
      const dt::FrameRecord frame = dt::LastFrame();
      for (int y = board::kPaperY; y < board::kPaperY + board::kPaperH; ++y)
        for (int x = board::kPaperX; x < board::kPaperX + board::kPaperW; ++x)
          looks[family].pixels.push_back(PixelAt(frame, x, y));
      looks[family].pointFills = PointFillsOnPaper();
      dt::EnableJournal(false);
    });
    t = Key(t + 2, VK_DELETE);
    At(t, [] { EXPECT_EQ(board::State.shapeCount, 0); });
    t = Click(t, 36, board::kFamilyY + 18);  // to fills
  }
  EXPECT_EQ(RunGame(), 0);
  ASSERT_EQ(looks[0].pixels.size(), looks[1].pixels.size());
  EXPECT_TRUE(looks[0].pixels == looks[1].pixels);
  EXPECT_EQ(looks[0].pointFills, 0);
  EXPECT_GT(looks[1].pointFills, 600 + 2 * 80 * 3);  // the line's 600 steps alone, and more
  // Two blank papers would also compare equal, so this makes sure that the shapes were really
  // drawn.
  int drawn = 0;
  for (const std::uint32_t p : looks[0].pixels) drawn += p == 0xFFFFFF;
  EXPECT_GT(drawn, 1000);
}

TEST_F(BoardTest, ALabelIsPlacedByAClickTypedAndEndedWithEnter) {
  int t = Click(1, SwatchMiddleX(2), kSwatchMiddleY);  // green
  t = Tool(t, board::Tool::Label);
  t = Click(t, 300, 300);
  // "Hix", a Backspace (the x goes), "o" and a Cyrillic De (0xC4).
  for (const std::uint8_t c : {'H', 'i', 'x', '\b', 'o', '\xC4'}) {
    // The character is captured by value because the lambda runs long after the loop has moved on.
    At(t, [c] { dt::PostCharEvent(c); });
    t += 2;
  }
  At(t, [] {
    EXPECT_TRUE(board::State.typing);
    EXPECT_STREQ(board::State.label.text, "Hio\xC4");
    // A label being typed is kept in State.label and becomes a shape only with Enter, though it
    // already shows on the paper.
    EXPECT_EQ(board::State.shapeCount, 0);
    EXPECT_GT(CountColour(dt::LastFrame(), 300, 300, 400, 325, 0x00FF00), 30);
    // Enter is posted from inside the check, so the checks above still see the unfinished label.
    dt::PostCharEvent('\r');
  });
  At(t + 2, [] {
    EXPECT_FALSE(board::State.typing);
    ASSERT_EQ(board::State.shapeCount, 1);
    EXPECT_EQ(board::State.shapes[0].tool, board::Tool::Label);
    EXPECT_STREQ(board::State.shapes[0].text, "Hio\xC4");
    EXPECT_EQ(board::State.shapes[0].x1, 300);
    EXPECT_EQ(board::State.shapes[0].y1, 300);
    EXPECT_GT(CountColour(dt::LastFrame(), 300, 300, 400, 325, 0x00FF00), 30);
  });
  // Typing with another tool writes nothing.
  t = Tool(t + 3, board::Tool::Box);
  At(t, [] { dt::PostCharEvent('Z'); });
  At(t + 2, [] {
    EXPECT_EQ(board::State.shapeCount, 1);
    EXPECT_FALSE(board::State.typing);
  });
  EXPECT_EQ(RunGame(), 0);
}

TEST_F(BoardTest, ARightClickTakesBackTheLastShapeAndDeleteClearsThePaper) {
  int t = Tool(1, board::Tool::Box);
  t = Drag(t, 100, 100, 150, 150);
  t = Drag(t, 300, 100, 350, 150);
  At(t, [] { EXPECT_EQ(board::State.shapeCount, 2); });
  // The point lies in neither box: the newest shape goes, wherever the click lands.
  t = Click(t, 500, 300, 1);
  At(t, [] {
    EXPECT_EQ(board::State.shapeCount, 1);
    const dt::FrameRecord frame = dt::LastFrame();
    EXPECT_EQ(PixelAt(frame, 120, 120), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(frame, 320, 120), kPaper);
  });
  t = Key(t, VK_DELETE);
  At(t, [] {
    EXPECT_EQ(board::State.shapeCount, 0);
    EXPECT_EQ(PixelAt(dt::LastFrame(), 120, 120), kPaper);
  });
  EXPECT_EQ(RunGame(), 0);
}

TEST_F(BoardTest, TheToolUnderTheMouseIsLit) {
  At(1, [] { dt::PostMouseMove(36, ToolMiddleY(board::Tool::Ellipse)); });
  At(3, [] {
    const dt::FrameRecord frame = dt::LastFrame();
    const int top = board::kToolY + 2 * board::kToolStep;
    // The light is a frame just outside the button, so the samples lie 2 pixels beyond its top
    // left corner and just below its bottom edge. The same corner one step higher shows that the
    // neighbour stays unlit.
    EXPECT_EQ(PixelAt(frame, board::kToolX - 2, top - 2), kYellow);
    EXPECT_EQ(PixelAt(frame, board::kToolX + 30, top + board::kToolH + 1), kYellow);
    EXPECT_NE(PixelAt(frame, board::kToolX - 2, top - 2 - board::kToolStep), kYellow);
    // Hovering chooses nothing.
    EXPECT_EQ(board::State.tool, board::Tool::Line);
  });
  EXPECT_EQ(RunGame(), 0);
}

TEST_F(BoardTest, F12SavesTheBoardAsScreenBmpAndTheBoardSaysSo) {
  int t = Click(1, SwatchMiddleX(1), kSwatchMiddleY);
  t = Tool(t, board::Tool::Box);
  t = Drag(t, 200, 300, 240, 320);
  // The key is held down for two passes before it is let go, so that the running frames can see it
  // down.
  At(t, [] { dt::SetKey(VK_F12, true); });
  At(t + 2, [] { dt::SetKey(VK_F12, false); });
  At(t + 4, [] {
    EXPECT_TRUE(board::State.saved);
    EXPECT_GT(CountColour(dt::LastFrame(), 560, 28, 800, 44, 0x00FF00), 10) << "no word of the screenshot";
  });
  EXPECT_EQ(RunGame(), 0);
  const drelk_test::Bytes file = drelk_test::ReadWholeFile("screen.bmp");
  // The size is 54 bytes of headers and 1,920,000 of pixels. Asserting it first keeps the read
  // below inside the buffer.
  ASSERT_EQ(file.size(), 54u + 800u * 600u * 4u);
  // Bottom-up rows of 32-bit pixels: the red box at (220, 310).
  std::uint32_t pixel = 0;
  // Row 310 from the top is stored as row 289, so the pixel is number 289 * 800 + 220 = 231,420
  // and starts at byte 925,734. That offset is not a multiple of 4, hence memcpy and not a cast
  // pointer.
  std::memcpy(&pixel, file.data() + 54 + (static_cast<std::size_t>(599 - 310) * 800 + 220) * 4, 4);
  // The mask drops the fourth byte, which is no part of the colour.
  EXPECT_EQ(pixel & 0xFFFFFF, kRed);
}

}  // namespace
