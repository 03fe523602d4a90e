// The SDL2 backend's plain mappings: physical keys to VK_ codes, strict
// UTF-8 decoding of typed text, and the letterbox in both directions.
// Scancodes are written as the USB HID usage numbers that SDL uses.
#include "platform/backend/sdl2/sdl2_mapping.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace drelk::platform {
namespace {

// Spot checks of the table, taking the ends of the letter and function-key rows and the keys
// between. Modifiers keep their side at this level, so 225 is VK_LSHIFT and not VK_SHIFT; the
// single generic key appears only in the messages the event pump posts. The keypad's Enter, 88,
// gives the same VK_RETURN as 40.
TEST(Sdl2Keys, PhysicalKeysGiveTheirVirtualKeys) {
  struct Case {
    int scancode;
    int vk;
  };
  const Case cases[] = {
      {4, 'A'},          {29, 'Z'},           {30, '1'},          {38, '9'},
      {39, '0'},         {40, VK_RETURN},     {41, VK_ESCAPE},    {42, VK_BACK},
      {43, VK_TAB},      {44, VK_SPACE},      {45, VK_OEM_MINUS}, {46, VK_OEM_PLUS},
      {47, VK_OEM_4},    {48, VK_OEM_6},      {49, VK_OEM_5},     {51, VK_OEM_1},
      {52, VK_OEM_7},    {53, VK_OEM_3},      {54, VK_OEM_COMMA}, {55, VK_OEM_PERIOD},
      {56, VK_OEM_2},    {57, VK_CAPITAL},    {58, VK_F1},        {69, VK_F12},
      {70, VK_SNAPSHOT}, {71, VK_SCROLL},     {72, VK_PAUSE},     {73, VK_INSERT},
      {74, VK_HOME},     {75, VK_PRIOR},      {76, VK_DELETE},    {77, VK_END},
      {78, VK_NEXT},     {79, VK_RIGHT},      {80, VK_LEFT},      {81, VK_DOWN},
      {82, VK_UP},       {83, VK_NUMLOCK},    {84, VK_DIVIDE},    {85, VK_MULTIPLY},
      {86, VK_SUBTRACT}, {87, VK_ADD},        {88, VK_RETURN},    {89, VK_NUMPAD0 + 1},
      {97, VK_NUMPAD0 + 9}, {98, VK_NUMPAD0}, {99, VK_DECIMAL},   {101, VK_APPS},
      {224, VK_LCONTROL}, {225, VK_LSHIFT},   {226, VK_LMENU},    {227, VK_LWIN},
      {228, VK_RCONTROL}, {229, VK_RSHIFT},   {230, VK_RMENU},    {231, VK_RWIN},
  };
  for (const Case& c : cases) EXPECT_EQ(Sdl2VirtualKey(c.scancode), c.vk) << "scancode " << c.scancode;
}

TEST(Sdl2Keys, RowsAreInOrderAndUnknownKeysGiveZero) {
  // Letters run from 4 to 29 and F1 to F12 from 58 to 69 without a gap. The digits are not a run
  // of this kind: 30 to 38 are '1' to '9', and '0' follows at 39.
  for (int i = 0; i < 26; ++i) EXPECT_EQ(Sdl2VirtualKey(4 + i), 'A' + i);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Sdl2VirtualKey(58 + i), VK_F1 + i);
  // Unassigned, media (mute 127), past SDL's table, negative.
  for (int scancode : {0, 1, 127, 511, 512, 100000, -1}) {
    // Zero means no key. Scancodes outside 0 to 511 must give it too, on both sides of the range.
    EXPECT_EQ(Sdl2VirtualKey(scancode), 0) << "scancode " << scancode;
  }
  // Only the two Enters and the two backslash keys share a code.
  std::set<int> seen;
  // Counts each scancode whose code an earlier one already gave. A pair adds one, so two pairs
  // make 2; a third key on the same code would add another.
  int shared = 0;
  for (int scancode = 0; scancode < 512; ++scancode) {
    const int vk = Sdl2VirtualKey(scancode);
    if (vk != 0 && !seen.insert(vk).second) ++shared;
  }
  EXPECT_EQ(shared, 2);
}

// Calls the decoder until it returns 0, which marks the end of the string, so a test text can't
// hold a NUL of its own. The closing check proves the pointer rests on the terminator, even when a
// sequence is cut short there: after "A\xD0" the decoder must not step over the NUL in search of a
// continuation byte.
std::vector<char32_t> Decode(const std::string& text) {
  std::vector<char32_t> out;
  const char* p = text.c_str();
  for (char32_t c = Sdl2NextCodePoint(&p); c != 0; c = Sdl2NextCodePoint(&p)) out.push_back(c);
  EXPECT_EQ(p, text.c_str() + text.size()) << "decoding stops at the end";
  return out;
}

TEST(Sdl2Text, DecodesUtf8AndReplacesEachBadByte) {
  constexpr char32_t kBad = 0xFFFD;
  struct Case {
    const char* what;
    std::string text;
    std::vector<char32_t> codePoints;
  };
  // A malformed sequence costs one U+FFFD per byte, and decoding resumes at the very next byte, so
  // E2 82 before "A" gives two replacements and keeps the letter. The overlong C0 80 must not
  // decode to 0, which would look like the end of the text. "A" stands in a literal of its own
  // because a hex escape would otherwise swallow it as another digit.
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"ascii", "Az 9", {U'A', U'z', U' ', U'9'}},
      {"two bytes", "\xD0\x96\xD1\x8F", {0x0416, 0x044F}},
      {"three bytes", "\xE2\x82\xAC\xE2\x84\x96", {0x20AC, 0x2116}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"edges", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
       {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10FFFF}},
      {"lone continuation", "\x80" "A", {kBad, U'A'}},
      {"overlong two", "\xC0\x80\xC1\xBF", {kBad, kBad, kBad, kBad}},
      {"overlong three", "\xE0\x80\x80", {kBad, kBad, kBad}},
      {"overlong four", "\xF0\x80\x80\x80", {kBad, kBad, kBad, kBad}},
      {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"no such lead", "\xF5\xFF", {kBad, kBad}},
      {"cut before text", "\xE2\x82" "A", {kBad, kBad, U'A'}},
      {"cut at the end", "A\xD0", {U'A', kBad}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.codePoints) << c.what;
}

TEST(Sdl2Letterbox, FitsTheLargestCentredPictureWithTheAspectKept) {
  struct Case {
    int w, h, screenW, screenH;
    Sdl2Box box;
  };
  // The tighter side sets the scale and the spare space is halved. In 1280 x 1024 the width
  // decides: 1280 * 600 / 800 = 960 rows, leaving (1024 - 960) / 2 = 32 above. In 801 x 600 the
  // one spare column halves to 0, so the picture stays at the left edge. For the large case 40000
  // * 60000 is already 2.4 billion, too much for a 32-bit int.
  const Case cases[] = {
      {800, 600, 800, 600, {0, 0, 800, 600}},
      {800, 600, 1280, 1024, {0, 32, 1280, 960}},
      {800, 600, 1920, 1080, {240, 0, 1440, 1080}},
      {800, 600, 1366, 768, {171, 0, 1024, 768}},
      {800, 600, 1024, 768, {0, 0, 1024, 768}},
      {800, 600, 640, 480, {0, 0, 640, 480}},
      {800, 600, 801, 600, {0, 0, 800, 600}},
      // Products of these pass 2^31.
      {40000, 30000, 100000, 60000, {10000, 0, 80000, 60000}},
      // Nothing to fit: the whole screen.
      {0, 600, 1280, 1024, {0, 0, 1280, 1024}},
      {800, 600, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Sdl2Box b = Sdl2Letterbox(c.w, c.h, c.screenW, c.screenH);
    EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{c.box.x, c.box.y, c.box.w, c.box.h}))
        << c.w << "x" << c.h << " in " << c.screenW << "x" << c.screenH;
  }
}

TEST(Sdl2Letterbox, PointerMapsBackOntoThePicture) {
  const Sdl2Box view{0, 32, 1280, 960};
  struct Case {
    int x, y, dx, dy;
  };
  // The bar is subtracted first, then the 1.6 scale divided out, rounding down: (2, 33) is 2 / 1.6
  // = 1.25 and 1 / 1.6 = 0.625, giving (1, 0). Points in the bars or outside the window are
  // clamped to the nearest edge of the picture, so (-50, 2000) becomes (0, 599).
  const Case cases[] = {
      {0, 32, 0, 0},       {1279, 991, 799, 599}, {640, 512, 400, 300},
      {0, 0, 0, 0},        {0, 31, 0, 0},         {1279, 1023, 799, 599},
      {2, 33, 1, 0},       {-50, 2000, 0, 599},
  };
  for (const Case& c : cases) {
    int dx = -1;
    int dy = -1;
    Sdl2ToDisplay(view, 800, 600, c.x, c.y, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(dy, c.dy) << c.x << "," << c.y;
  }
  int dx = -1;
  int dy = -1;
  // With a default box there is no picture to scale by, and the point comes back unchanged.
  Sdl2ToDisplay(Sdl2Box{}, 800, 600, 123, 456, &dx, &dy);
  EXPECT_EQ(dx, 123);
  EXPECT_EQ(dy, 456);
}

// Every display pixel is found again under the pointer somewhere in the
// picture, on each kind of letterbox, and the pointer's position never goes
// back as it moves right or down: no display pixel is out of the pointer's
// reach. (Which window pixel shows which display pixel is SDL's stretch's:
// tests/sdl2/letterbox_test.cpp checks the two against each other.)
TEST(Sdl2Letterbox, EachDisplayPixelRoundTrips) {
  struct Screen {
    int w, h;
  };
  // One screen without bars, one with bars above and below, two with bars at the sides. None shows
  // the picture smaller than 800 x 600: at 640 columns the pointer would have too few positions to
  // reach all 800.
  for (const Screen s : {Screen{800, 600}, Screen{1280, 1024}, Screen{1920, 1080}, Screen{1366, 768}}) {
    const Sdl2Box view = Sdl2Letterbox(800, 600, s.w, s.h);
    std::vector<bool> column(800, false);
    int last = 0;
    for (int wx = view.x; wx < view.x + view.w; ++wx) {
      int dx = -1;
      int dy = -1;
      Sdl2ToDisplay(view, 800, 600, wx, view.y, &dx, &dy);
      // Since last starts at 0, this also stops a negative result before it is used as an index
      // below.
      ASSERT_GE(dx, last) << "window column " << wx << " on " << s.w << "x" << s.h;
      column[static_cast<std::size_t>(dx)] = true;
      last = dx;
    }
    std::vector<bool> row(600, false);
    // The rows are a new sweep; left at 799 from the columns, last would fail the first row.
    last = 0;
    for (int wy = view.y; wy < view.y + view.h; ++wy) {
      int dx = -1;
      int dy = -1;
      Sdl2ToDisplay(view, 800, 600, view.x, wy, &dx, &dy);
      ASSERT_GE(dy, last) << "window row " << wy << " on " << s.w << "x" << s.h;
      row[static_cast<std::size_t>(dy)] = true;
      last = dy;
    }
    for (int p = 0; p < 800; ++p)
      EXPECT_TRUE(column[static_cast<std::size_t>(p)]) << "column " << p << " on " << s.w << "x" << s.h;
    for (int p = 0; p < 600; ++p)
      EXPECT_TRUE(row[static_cast<std::size_t>(p)]) << "row " << p << " on " << s.w << "x" << s.h;
  }
}

}  // namespace
}  // namespace drelk::platform
