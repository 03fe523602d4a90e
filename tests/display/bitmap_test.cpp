// Palette and bitmap files on the headless display: the layouts the writer
// makes (sizes, offsets, row order, padding, clipping, replacing), its
// refusals and failed writes, the palette file's byte order and refusals,
// save-then-load round trips, and the loader finding its pixels from the
// header it reads and refusing files that do not hold what they announce.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/bitmap.h"
#include "draw/rect.h"
#include "tests/support/bitmap_files.h"
#include "tests/support/display_fixture.h"
#include "tests/support/noted_cause.h"
#include "tests/support/scratch_dir.h"

namespace {

using drelk_test::BitmapLayout;
using drelk_test::Bytes;
using drelk_test::Get16;
using drelk_test::Get32;
using drelk_test::MakeBitmapFile;
using drelk_test::Pixels;
using drelk_test::ReadWholeFile;
using drelk_test::WriteWholeFile;
namespace dt = drelk::testing;

bool Exists(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0;
}

// The names in a folder, sorted: what a save leaves behind.
std::vector<std::string> NamesIn(const char* folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class BitmapTest : public drelk_test::DisplayTest {
 protected:
  void SetUp() override { scratch_.Enter(); }
  void TearDown() override {
    DisplayTest::TearDown();
    scratch_.Leave();
  }

  // Starts the display with the canvas painted with the test pattern.
  void StartPainted(int depth) {
    StartDisplay(depth);
    drelk_test::PaintPattern(Canvas, depth);
  }

  // Pixel (x, y) of the file's picture from the top, as stored.
  static std::uint32_t FilePixel(const Bytes& file, int x, int y) {
    const std::uint32_t off = Get32(file, 10);
    const auto width = static_cast<std::int32_t>(Get32(file, 18));
    const auto height = static_cast<std::int32_t>(Get32(file, 22));
    const std::uint32_t bytes = Get16(file, 28) / 8;
    const std::size_t stride = (static_cast<std::size_t>(width) * bytes + 3) & ~std::size_t{3};
    const std::size_t at = off + stride * static_cast<std::size_t>(height - 1 - y) + static_cast<std::size_t>(x) * bytes;
    std::uint32_t v = 0;
    std::memcpy(&v, file.data() + at, bytes);
    return v;
  }

  drelk_test::ScratchDir scratch_;
};

// ---- The writer's layouts ---------------------------------------------------

struct LayoutCase {
  const char* name;
  int depth;
  std::int32_t x, y, w, h;
  std::uint32_t fileSize, offBits, width, height, imageSize;
  int firstColumn;  // the surface column of the file's first pixel column
};

class SavedLayout : public BitmapTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SavedLayout, HeaderRowsAndPaddingAsTheFormatLaysThemOut) {
  const LayoutCase& c = GetParam();
  StartPainted(c.depth);
  ASSERT_TRUE(SaveBitmapFile(c.x, c.y, c.w, c.h, Canvas, "shot.bmp"));
  const Bytes file = ReadWholeFile("shot.bmp");
  ASSERT_EQ(file.size(), c.fileSize);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Get32(file, 2), c.fileSize);
  EXPECT_EQ(Get32(file, 6), 0u);
  EXPECT_EQ(Get32(file, 10), c.offBits);
  EXPECT_EQ(Get32(file, 14), 40u);
  EXPECT_EQ(Get32(file, 18), c.width);
  EXPECT_EQ(Get32(file, 22), c.height);
  EXPECT_EQ(Get16(file, 26), 1u);
  EXPECT_EQ(Get16(file, 28), static_cast<std::uint32_t>(c.depth));
  EXPECT_EQ(Get32(file, 30), 0u);
  EXPECT_EQ(Get32(file, 34), c.imageSize);
  for (std::size_t at = 38; at < 54; at += 4) EXPECT_EQ(Get32(file, at), 0u) << at;

  // Every pixel is the canvas's (in 5:5:5 at 16 bits), the bottom row first;
  // the padding bytes are zero.
  const int y0 = c.y < 0 ? 0 : c.y;
  const std::uint32_t bytes = static_cast<std::uint32_t>(c.depth) / 8;
  const std::uint32_t rowBytes = c.width * bytes;
  const std::uint32_t stride = (rowBytes + 3) & ~3u;
  const Pixels canvas = drelk_test::ReadPixels(Canvas);
  int wrong = 0;
  for (std::uint32_t y = 0; y < c.height; ++y) {
    for (std::uint32_t x = 0; x < c.width; ++x) {
      std::uint32_t expected = canvas.At(c.firstColumn + static_cast<int>(x), y0 + static_cast<int>(y));
      if (c.depth == 16) expected = ((expected >> 1) & 0x7FE0) | (expected & 0x1F);
      wrong += FilePixel(file, static_cast<int>(x), static_cast<int>(y)) != expected;
    }
    for (std::uint32_t pad = rowBytes; pad < stride; ++pad)
      wrong += file[c.offBits + (c.height - 1 - y) * stride + pad] != 0;
  }
  EXPECT_EQ(wrong, 0);
  // The first 4 bytes of the pixels of a whole 32-bit frame: its bottom-left pixel.
  if (c.depth == 32 && c.x == 0 && c.w == 800) {
    std::uint32_t first = 0;
    std::memcpy(&first, file.data() + 54, 4);
    EXPECT_EQ(first, canvas.At(0, 599));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SavedLayout,
    ::testing::Values(LayoutCase{"Frame32", 32, 0, 0, 800, 600, 1920054, 54, 800, 600, 1920000, 0},
                      LayoutCase{"Frame16", 16, 0, 0, 800, 600, 960054, 54, 800, 600, 960000, 0},
                      LayoutCase{"Frame8", 8, 0, 0, 800, 600, 481078, 1078, 800, 600, 480000, 0},
                      LayoutCase{"ThreeByTwoAt8", 8, 10, 20, 3, 2, 1086, 1078, 3, 2, 8, 10},
                      LayoutCase{"FiveByThreeAt16", 16, 10, 20, 5, 3, 90, 54, 5, 3, 36, 10},
                      // Moved onto the surface, not cut: columns 0 to 99.
                      LayoutCase{"LeftOfTheSurface", 32, -5, 0, 100, 10, 54 + 4000, 54, 100, 10, 4000, 0},
                      // Cut at the right edge: columns 750 to 799.
                      LayoutCase{"PastTheRightEdge", 32, 750, 590, 100, 100, 54 + 2000, 54, 50, 10, 2000, 750},
                      LayoutCase{"AboveTheSurfaceAt8", 8, 797, -3, 5, 2, 1078 + 8, 1078, 3, 2, 8, 797}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BitmapTest, EightBitFilesCarryThePaletteEntriesAsTheirTable) {
  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i ^ 0x5A), static_cast<BYTE>(255 - i), 0};
  StartDisplay(8, entries);
  ASSERT_TRUE(SaveBitmapFile(0, 0, 4, 4, Canvas, "shot.bmp"));
  const Bytes file = ReadWholeFile("shot.bmp");
  ASSERT_EQ(file.size(), 1078u + 16u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(file[54 + 4 * i], 255 - i);
    EXPECT_EQ(file[55 + 4 * i], i ^ 0x5A);
    EXPECT_EQ(file[56 + 4 * i], i);
    EXPECT_EQ(file[57 + 4 * i], 0);
  }
}

TEST_F(BitmapTest, SavingOverAnExistingFileReplacesItWhole) {
  StartPainted(32);
  WriteWholeFile("shot.bmp", Bytes(5'000'000, 0xEE));
  ASSERT_TRUE(SaveBitmapFile(0, 0, 3, 2, Canvas, "shot.bmp"));
  const Bytes file = ReadWholeFile("shot.bmp");
  EXPECT_EQ(file.size(), 54u + 24u);
  EXPECT_EQ(Get32(file, 2), 78u);
  EXPECT_EQ(NamesIn("."), std::vector<std::string>{"shot.bmp"});
}

// ---- Where the writer writes ------------------------------------------------

// A link planted at the old fixed temporary name, and a game's own file of
// that name: neither is written, moved or deleted.
TEST_F(BitmapTest, NoOtherFileIsWrittenThroughTheTemporaryName) {
  StartPainted(32);
  const Bytes victim(100, 0x11);
  const Bytes own(200, 0x22);
  ASSERT_TRUE(WriteWholeFile("victim.bin", victim));
  ASSERT_EQ(::symlink("victim.bin", "screen.bmp.new"), 0);
  ASSERT_TRUE(WriteWholeFile("shot.bmp.new", own));
  ASSERT_TRUE(SaveBitmapFile(0, 0, 3, 2, Canvas, "screen.bmp"));
  ASSERT_TRUE(SaveBitmapFile(0, 0, 3, 2, Canvas, "shot.bmp"));
  EXPECT_EQ(ReadWholeFile("victim.bin"), victim);
  EXPECT_EQ(ReadWholeFile("shot.bmp.new"), own);
  EXPECT_TRUE(std::filesystem::is_symlink("screen.bmp.new"));
  EXPECT_EQ(ReadWholeFile("screen.bmp").size(), 78u);
  EXPECT_EQ(ReadWholeFile("shot.bmp").size(), 78u);
  EXPECT_EQ(NamesIn("."),
            (std::vector<std::string>{"screen.bmp", "screen.bmp.new", "shot.bmp", "shot.bmp.new", "victim.bin"}));
}

// A link at the name: its target is written (in the target's folder), the
// link stays a link.
TEST_F(BitmapTest, ALinkAtTheNameHasItsTargetWritten) {
  StartPainted(32);
  ASSERT_EQ(::mkdir("shots", 0755), 0);
  ASSERT_TRUE(WriteWholeFile("shots/real.bmp", Bytes(5000, 0xEE)));
  ASSERT_EQ(::symlink("shots/real.bmp", "screen.bmp"), 0);
  ASSERT_TRUE(SaveBitmapFile(0, 0, 3, 2, Canvas, "screen.bmp"));
  EXPECT_TRUE(std::filesystem::is_symlink("screen.bmp"));
  EXPECT_EQ(ReadWholeFile("shots/real.bmp").size(), 78u);
  EXPECT_EQ(NamesIn("shots"), std::vector<std::string>{"real.bmp"});
  EXPECT_EQ(NamesIn("."), (std::vector<std::string>{"screen.bmp", "shots"}));
}

TEST_F(BitmapTest, TheOldFileKeepsItsPermissions) {
  StartPainted(32);
  for (mode_t mode : {0600u, 0640u, 0666u}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(WriteWholeFile("shot.bmp", Bytes(10, 0)));
    ASSERT_EQ(::chmod("shot.bmp", mode), 0);
    ASSERT_TRUE(SaveBitmapFile(0, 0, 3, 2, Canvas, "shot.bmp"));
    struct stat info {};
    ASSERT_EQ(::stat("shot.bmp", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_EQ(info.st_size, 78);
  }
}

// A folder that takes no new file (read-only, or not ours): an existing
// writable file is written in place, the same file; with none there, no save.
TEST_F(BitmapTest, AFolderThatRefusesNewFilesHasTheOldFileWrittenInPlace) {
  StartPainted(32);
  ASSERT_TRUE(WriteWholeFile("shot.bmp", Bytes(5'000'000, 0xEE)));
  struct stat before {};
  ASSERT_EQ(::stat("shot.bmp", &before), 0);
  dt::FailNextCall("CreateFileA(CREATE_NEW)");
  ASSERT_TRUE(SaveBitmapFile(0, 0, 3, 2, Canvas, "shot.bmp"));
  struct stat after {};
  ASSERT_EQ(::stat("shot.bmp", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  const Bytes file = ReadWholeFile("shot.bmp");
  ASSERT_EQ(file.size(), 78u);
  EXPECT_EQ(FilePixel(file, 0, 0), drelk_test::ReadPixels(Canvas).At(0, 0));

  dt::FailNextCall("CreateFileA(CREATE_NEW)");
  EXPECT_FALSE(SaveBitmapFile(0, 0, 3, 2, Canvas, "new.bmp"));
  EXPECT_EQ(NamesIn("."), std::vector<std::string>{"shot.bmp"});
}

// ---- The writer's refusals --------------------------------------------------

struct RefusalCase {
  const char* name;
  std::int32_t x, y, w, h;
  const char* failCall;  // null: none
  int successesFirst;
};

class SaveRefused : public BitmapTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SaveRefused, FalseAndTheOldFileStaysWhole) {
  const RefusalCase& c = GetParam();
  StartPainted(32);
  const Bytes old(1234, 0x42);
  ASSERT_TRUE(WriteWholeFile("shot.bmp", old));
  if (c.failCall) dt::FailCallAfter(c.failCall, c.successesFirst);
  EXPECT_FALSE(SaveBitmapFile(c.x, c.y, c.w, c.h, Canvas, "shot.bmp"));
  EXPECT_EQ(ReadWholeFile("shot.bmp"), old);
  EXPECT_EQ(NamesIn("."), std::vector<std::string>{"shot.bmp"});
  // Nothing stays locked: the canvas takes a frame as before.
  EXPECT_NE(LockSurface(Canvas), nullptr);
  UnlockSurface(Canvas);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRefused,
    ::testing::Values(RefusalCase{"NoWidth", 0, 0, 0, 10, nullptr, 0},
                      RefusalCase{"NoHeight", 0, 0, 10, 0, nullptr, 0},
                      RefusalCase{"NegativeWidth", 0, 0, -4, 10, nullptr, 0},
                      RefusalCase{"AtTheRightEdge", 800, 0, 10, 10, nullptr, 0},
                      // x past the width: the clipping makes w negative.
                      RefusalCase{"PastTheRightEdge", 900, 0, 100, 10, nullptr, 0},
                      RefusalCase{"BelowTheBottom", 0, 600, 10, 10, nullptr, 0},
                      RefusalCase{"HugeOffsets", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, nullptr, 0},
                      // GetSurfaceSize's lock, then LockSurface's lock.
                      RefusalCase{"SizeUnreadable", 0, 0, 10, 10, "Lock", 0},
                      RefusalCase{"LockRefused", 0, 0, 10, 10, "Lock", 1},
                      // A full disk: at the headers, and in the middle of the rows.
                      RefusalCase{"DiskFullAtTheHeader", 0, 0, 800, 600, "WriteFile", 0},
                      RefusalCase{"DiskFullInTheRows", 0, 0, 800, 600, "WriteFile", 300},
                      RefusalCase{"RenameFails", 0, 0, 800, 600, "MoveFileExA", 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BitmapTest, NoSurfaceOrNoNameIsRefused) {
  StartPainted(32);
  EXPECT_FALSE(SaveBitmapFile(0, 0, 10, 10, nullptr, "shot.bmp"));
  EXPECT_FALSE(SaveBitmapFile(0, 0, 10, 10, Canvas, nullptr));
  EXPECT_FALSE(SaveBitmapFile(0, 0, 10, 10, Canvas, "no-such-folder/shot.bmp"));
  EXPECT_FALSE(Exists("shot.bmp"));
}

// ---- The palette file -------------------------------------------------------

TEST_F(BitmapTest, PaletteTableIsBlueGreenRedReserved) {
  PALETTEENTRY entries[256] = {};
  entries[0] = {30, 20, 10, 0};  // stored as 10, 20, 30, 0
  entries[255] = {1, 2, 3, 0};
  StartDisplay(8, entries);
  EXPECT_EQ(PaletteEntries[0].peRed, 30);
  EXPECT_EQ(PaletteEntries[0].peGreen, 20);
  EXPECT_EQ(PaletteEntries[0].peBlue, 10);
  EXPECT_EQ(PaletteEntries[255].peRed, 1);
  EXPECT_EQ(PaletteEntries[255].peBlue, 3);
  ASSERT_NE(Palette, nullptr);
  // Entries 0 and 255 are the caller's too: the screen shows them.
  FillBox(0, 0, 1, 1, 0);
  FillBox(1, 0, 1, 1, 255);
  PresentCanvas();
  const dt::FrameRecord frame = dt::LastFrame();
  ASSERT_EQ(frame.bitsPerPixel, 32);
  std::uint32_t first = 0, second = 0;
  std::memcpy(&first, frame.pixels.data(), 4);
  std::memcpy(&second, frame.pixels.data() + 4, 4);
  EXPECT_EQ(first & 0xFFFFFF, 0x1E140Au);
  EXPECT_EQ(second & 0xFFFFFF, 0x010203u);
}

TEST_F(BitmapTest, PaletteTableIsFoundWhereTheHeaderPutsIt) {
  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i) entries[i] = {static_cast<BYTE>(i), 7, static_cast<BYTE>(255 - i), 0};
  StartDisplay(32);
  // A V5 header (124 bytes): the table starts at 138, not at 54.
  BitmapLayout s;
  s.bitCount = 8;
  s.headerSize = 124;
  s.table = drelk_test::TableOf(entries);
  s.rows = {Bytes{0}};
  ASSERT_TRUE(WriteWholeFile("v5.bmp", MakeBitmapFile(s)));
  LPDIRECTDRAWPALETTE made = CreateDirectDrawPalette(DirectDraw, "v5.bmp");
  ASSERT_NE(made, nullptr);
  made->Release();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(PaletteEntries[i].peRed, i);
    EXPECT_EQ(PaletteEntries[i].peGreen, 7);
    EXPECT_EQ(PaletteEntries[i].peBlue, 255 - i);
  }
}

// A file a reader is to refuse (the palette reader's and the loader's tables).
struct BadFile {
  const char* name;
  Bytes bytes;                     // empty: no file at all
  const char* failCall = nullptr;  // a call made to fail once first
  const char* cause = nullptr;     // what the loader notes for the fatal report
};

Bytes ShortTableFile(std::uint32_t colorsUsed, std::size_t cutTo) {
  BitmapLayout s;
  s.bitCount = 8;
  s.colorsUsed = colorsUsed;
  s.table = Bytes((colorsUsed ? colorsUsed : 256) * 4, 0x33);
  s.rows = {Bytes{0}};
  Bytes b = MakeBitmapFile(s);
  if (cutTo) b.resize(cutTo);
  return b;
}

class PaletteRefused : public BitmapTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PaletteRefused, NullAndThePaletteHeldBeforeIsReleased) {
  StartDisplay(8);
  ASSERT_NE(Palette, nullptr);
  for (auto& e : PaletteEntries) e = {9, 9, 9, 0};
  if (!GetParam().bytes.empty()) {
    ASSERT_TRUE(WriteWholeFile("palette.bmp", GetParam().bytes));
  }
  if (GetParam().failCall) dt::FailNextCall(GetParam().failCall);
  EXPECT_EQ(CreateDirectDrawPalette(DirectDraw, "palette.bmp"), nullptr);
  EXPECT_EQ(Palette, nullptr);
  // No entry was taken from a file that did not hold a whole table.
  for (const auto& e : PaletteEntries) EXPECT_EQ(e.peRed, 9);
}

INSTANTIATE_TEST_SUITE_P(Files, PaletteRefused,
                         ::testing::Values(BadFile{"Missing", {}},
                                           BadFile{"UnderTheFileHeader", Bytes(13, 0)},
                                           BadFile{"TableCutShort", ShortTableFile(0, 1000)},
                                           BadFile{"SixteenEntries", ShortTableFile(16, 0)},
                                           // A whole file, but its size cannot be told.
                                           BadFile{"SizeUnreadable", ShortTableFile(0, 0), "GetFileSize"},
                                           BadFile{"UnknownHeaderSize", [] {
                                             Bytes b = ShortTableFile(0, 0);
                                             drelk_test::Put32(b, 14, 20);
                                             return b;
                                           }()}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BitmapTest, EightBitsWithoutThePaletteFileIsReportedByName) {
  // The fixture's window, no palette file in the scratch folder.
  dt::UseHeadlessBackend();
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = "game";
  ASSERT_NE(RegisterClassA(&wc), 0);
  MainWindow = CreateWindowExA(0, "game", "game", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(MainWindow, SW_SHOW);
  ScreenWidth = 800;
  ScreenHeight = 600;
  EXPECT_FALSE(InitDirectDraw(MainWindow, 8));
  const auto boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("CreateDirectDrawPalette"), std::string::npos);
  EXPECT_EQ(DirectDraw, nullptr);
  MainWindow = nullptr;
}

// ---- Round trips and the colour key -----------------------------------------

class RoundTrip : public BitmapTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoundTrip, LoadingASavedFileGivesItsPixelsBack) {
  const int depth = GetParam();
  StartPainted(depth);
  // A few pixels of full colours beside the pattern.
  FillBox(0, 0, 1, 1, ColorWhite);
  FillBox(1, 0, 1, 1, ColorOrange);
  FillBox(2, 0, 1, 1, ColorKey);
  ASSERT_TRUE(SaveBitmapFile(0, 0, 37, 23, Canvas, "trip.bmp"));
  LPDIRECTDRAWSURFACE7 loaded = LoadBitmapSurface("trip.bmp");
  ASSERT_NE(loaded, nullptr);
  const Pixels got = drelk_test::ReadPixels(loaded);
  const Pixels canvas = drelk_test::ReadPixels(Canvas);
  ASSERT_EQ(got.width, 37);
  ASSERT_EQ(got.height, 23);
  int wrong = 0;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      std::uint32_t expected = canvas.At(x, y);
      if (depth == 16) {
        // The file holds 5:5:5: green comes back from 5 bits.
        const std::uint32_t g5 = (expected >> 6) & 0x1F;
        const std::uint32_t g6 = ((g5 * 255 + 15) / 31) >> 2;
        expected = (expected & 0xF81F) | (g6 << 5);
      }
      wrong += got.At(x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(got.At(2, 0), ColorKey);
  loaded->Release();
}

INSTANTIATE_TEST_SUITE_P(Depths, RoundTrip, ::testing::Values(8, 16, 32),
                         [](const auto& p) { return std::to_string(p.param) + "Bits"; });

TEST_F(BitmapTest, SixteenBitPixelsAreWrittenAsFiveFiveFive) {
  StartDisplay(16);
  FillBox(0, 0, 1, 1, 0xF800);  // red 31
  FillBox(1, 0, 1, 1, 0x07E0);  // green 63
  FillBox(2, 0, 1, 1, 0x001F);  // blue 31
  FillBox(3, 0, 1, 1, 0x0020);  // green's low bit alone
  ASSERT_TRUE(SaveBitmapFile(0, 0, 4, 1, Canvas, "shot.bmp"));
  const Bytes file = ReadWholeFile("shot.bmp");
  EXPECT_EQ(Get16(file, 54), 0x7C00u);
  EXPECT_EQ(Get16(file, 56), 0x03E0u);
  EXPECT_EQ(Get16(file, 58), 0x001Fu);
  EXPECT_EQ(Get16(file, 60), 0x0000u);
}

class MagentaIsTheKey : public BitmapTest, public ::testing::WithParamInterface<int> {};

TEST_P(MagentaIsTheKey, InAFileOfAnyDepth) {
  StartDisplay(GetParam());
  BitmapLayout s;
  s.width = 2;
  s.rows = {Bytes{255, 0, 255, 1, 2, 3}};  // magenta, then a dark colour
  ASSERT_TRUE(WriteWholeFile("key.bmp", MakeBitmapFile(s)));
  LPDIRECTDRAWSURFACE7 loaded = LoadBitmapSurface("key.bmp");
  ASSERT_NE(loaded, nullptr);
  const Pixels got = drelk_test::ReadPixels(loaded);
  EXPECT_EQ(got.At(0, 0), ColorKey);
  EXPECT_NE(got.At(1, 0), ColorKey);
  DDCOLORKEY key{};
  ASSERT_EQ(loaded->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  EXPECT_EQ(key.dwColorSpaceLowValue, ColorKey);
  EXPECT_EQ(key.dwColorSpaceHighValue, ColorKey);
  loaded->Release();
}

INSTANTIATE_TEST_SUITE_P(Depths, MagentaIsTheKey, ::testing::Values(16, 32),
                         [](const auto& p) { return std::to_string(p.param) + "Bits"; });

// ---- Where the loader finds the pixels --------------------------------------

struct LayoutFile {
  const char* name;
  BitmapLayout layout;
};

// Two pixels, red then blue, in each layout.
BitmapLayout RedBlue(int bitCount, std::uint32_t headerSize, std::uint32_t compression = 0, Bytes masks = {}) {
  BitmapLayout s;
  s.width = 2;
  s.bitCount = bitCount;
  s.headerSize = headerSize;
  s.compression = compression;
  s.masks = std::move(masks);
  switch (bitCount) {
    case 8:
      s.colorsUsed = 2;  // a table of 2 entries: the pixels start 8 bytes after the header
      s.table = {0, 0, 255, 0, 255, 0, 0, 0};
      s.rows = {Bytes{0, 1}};
      break;
    case 16: s.rows = {compression ? Bytes{0x00, 0xF8, 0x1F, 0x00} : Bytes{0x00, 0x7C, 0x1F, 0x00}}; break;
    case 24: s.rows = {Bytes{0, 0, 255, 255, 0, 0}}; break;
    default: s.rows = {Bytes{0, 0, 255, 0, 255, 0, 0, 0}}; break;
  }
  return s;
}

Bytes Masks(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  Bytes m(12);
  drelk_test::Put32(m, 0, r);
  drelk_test::Put32(m, 4, g);
  drelk_test::Put32(m, 8, b);
  return m;
}

class LoaderFindsPixels : public BitmapTest, public ::testing::WithParamInterface<LayoutFile> {};

TEST_P(LoaderFindsPixels, FromTheHeaderItReads) {
  StartDisplay(32);
  Bytes file = MakeBitmapFile(GetParam().layout);
  // Neither the signature nor the pixel offset of the file header is read.
  file[0] = 'X';
  drelk_test::Put32(file, 10, 7);
  ASSERT_TRUE(WriteWholeFile("layout.bmp", file));
  LPDIRECTDRAWSURFACE7 loaded = LoadBitmapSurface("layout.bmp");
  ASSERT_NE(loaded, nullptr);
  const Pixels got = drelk_test::ReadPixels(loaded);
  ASSERT_EQ(got.width, 2);
  EXPECT_EQ(got.At(0, 0), 0xFF0000u);
  EXPECT_EQ(got.At(1, 0), 0x0000FFu);
  loaded->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LoaderFindsPixels,
    ::testing::Values(LayoutFile{"EightBitsTwoEntryTable", RedBlue(8, 40)},
                      LayoutFile{"SixteenBits555", RedBlue(16, 40)},
                      LayoutFile{"SixteenBits565Masks", RedBlue(16, 40, 3, Masks(0xF800, 0x07E0, 0x001F))},
                      LayoutFile{"TwentyFourBits", RedBlue(24, 40)},
                      LayoutFile{"TwentyFourBitsV4", RedBlue(24, 108)},
                      LayoutFile{"ThirtyTwoBitsV5", RedBlue(32, 124)},
                      LayoutFile{"ThirtyTwoBitsMasks", RedBlue(32, 40, 3, Masks(0xFF0000, 0xFF00, 0xFF))}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BitmapTest, TopDownFilesLoadUpright) {
  StartDisplay(32);
  BitmapLayout s;
  s.width = 1;
  s.topDown = true;
  s.rows = {Bytes{0, 0, 255}, Bytes{255, 0, 0}};  // red above blue
  ASSERT_TRUE(WriteWholeFile("down.bmp", MakeBitmapFile(s)));
  LPDIRECTDRAWSURFACE7 loaded = LoadBitmapSurface("down.bmp");
  ASSERT_NE(loaded, nullptr);
  const Pixels got = drelk_test::ReadPixels(loaded);
  ASSERT_EQ(got.height, 2);
  EXPECT_EQ(got.At(0, 0), 0xFF0000u);
  EXPECT_EQ(got.At(0, 1), 0x0000FFu);
  loaded->Release();
}

// Larger files are read a band of rows at a time: every row lands in its
// place, either way up, at every band boundary. Sides up to the platform's
// 16384 load: a tile sheet of 8192 x 64 (it was refused at 4096).
struct LargeCase {
  const char* name;
  int width, height;
  bool topDown;
};

class LargeFile : public BitmapTest, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeFile, EveryRowInItsPlace) {
  const LargeCase& c = GetParam();
  StartDisplay(32);
  BitmapLayout s;
  s.width = c.width;
  s.topDown = c.topDown;
  for (int y = 0; y < c.height; ++y) {
    Bytes row;
    for (int x = 0; x < s.width; ++x) {
      row.push_back(static_cast<std::uint8_t>(x));
      row.push_back(static_cast<std::uint8_t>(y));
      row.push_back(static_cast<std::uint8_t>(x ^ y));
    }
    s.rows.push_back(row);
  }
  ASSERT_TRUE(WriteWholeFile("large.bmp", MakeBitmapFile(s)));
  LPDIRECTDRAWSURFACE7 loaded = LoadBitmapSurface("large.bmp");
  ASSERT_NE(loaded, nullptr);
  const Pixels got = drelk_test::ReadPixels(loaded);
  loaded->Release();
  ASSERT_EQ(got.width, c.width);
  ASSERT_EQ(got.height, c.height);
  int wrong = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      wrong += got.At(x, y) != ((static_cast<std::uint32_t>((x ^ y) & 0xFF) << 16) | ((y & 0xFF) << 8) | (x & 0xFF));
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeFile,
                         ::testing::Values(LargeCase{"BottomUp", 301, 257, false}, LargeCase{"TopDown", 301, 257, true},
                                           LargeCase{"TileSheet8192x64", 8192, 64, false}),
                         [](const auto& p) { return std::string(p.param.name); });

Bytes WiderThanAnySurface() {
  BitmapLayout s;
  s.width = 16385;
  s.rows = {Bytes(static_cast<std::size_t>(s.width) * 3, 0)};
  return MakeBitmapFile(s);
}

Bytes Rle8Claiming(std::int32_t width, std::int32_t height) {
  BitmapLayout s;
  s.bitCount = 8;
  s.compression = 1;
  Bytes b = MakeBitmapFile(s);
  drelk_test::Put32(b, 18, static_cast<std::uint32_t>(width));
  drelk_test::Put32(b, 22, static_cast<std::uint32_t>(height));
  b.resize(14 + 40 + 1024);
  b.insert(b.end(), {0, 1});  // end of bitmap
  return b;
}

Bytes PixelsCutShort() {
  BitmapLayout s = RedBlue(24, 40);
  s.rows.push_back(s.rows[0]);
  Bytes b = MakeBitmapFile(s);
  b.resize(b.size() - 1);
  return b;
}

Bytes HeaderWith(std::size_t at, std::uint32_t value) {
  Bytes b = MakeBitmapFile(RedBlue(24, 40));
  drelk_test::Put32(b, at, value);
  return b;
}

class LoadRefused : public BitmapTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(LoadRefused, NullAndNoSurfaceMade) {
  StartDisplay(32);
  if (!GetParam().bytes.empty()) {
    ASSERT_TRUE(WriteWholeFile("bad.bmp", GetParam().bytes));
  }
  const std::size_t before = dt::VideoMemoryInUse();
  if (GetParam().failCall) dt::FailNextCall(GetParam().failCall);
  EXPECT_EQ(LoadBitmapSurface("bad.bmp"), nullptr);
  EXPECT_EQ(dt::VideoMemoryInUse(), before);
  if (GetParam().cause) {
    EXPECT_EQ(drelk_test::NotedCause(), std::string("bad.bmp: ") + GetParam().cause);
  }
}

// A file of the given bit count, compression and header size, its pixels all
// there: what the drawing code does not draw is refused by name.
Bytes Undrawable(int bitCount, std::uint32_t compression = 0, std::uint32_t headerSize = 40) {
  BitmapLayout s;
  s.width = 4;
  s.bitCount = bitCount;
  s.compression = compression;
  s.headerSize = headerSize;
  s.rows = {Bytes(64, 0x55), Bytes(64, 0x55)};
  return MakeBitmapFile(s);
}

Bytes RunLengthTopDown() {
  Bytes b = Rle8Claiming(4, 2);
  drelk_test::Put32(b, 22, static_cast<std::uint32_t>(-2));
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadRefused,
    ::testing::Values(BadFile{"Missing", {}, nullptr, "no such file"},
                      BadFile{"UnderTheFileHeader", Bytes(13, 'B'), nullptr, "truncated"},
                      BadFile{"OnlyTheFileHeader", Bytes(14, 'B'), nullptr, "truncated"},
                      BadFile{"HeaderCutShort", [] {
                                Bytes b = MakeBitmapFile(RedBlue(24, 40));
                                b.resize(40);
                                return b;
                              }()},
                      BadFile{"PixelsCutShort", PixelsCutShort(), nullptr, "truncated"},
                      // A whole file, but its size cannot be told.
                      BadFile{"SizeUnreadable", MakeBitmapFile(RedBlue(24, 40)), "GetFileSize", "size unknown"},
                      // A few bytes of run-length data that claim a huge picture.
                      BadFile{"HugeRunLength", Rle8Claiming(16384, 16384), nullptr, "too large"},
                      BadFile{"WiderThanAnySprite", Rle8Claiming(16385, 1), nullptr, "too large"},
                      BadFile{"UncompressedWiderThanAnySprite", WiderThanAnySurface(), nullptr, "too large"},
                      BadFile{"ZeroWidth", HeaderWith(18, 0), nullptr, "no pixels"},
                      BadFile{"NegativeWidth", HeaderWith(18, 0xFFFFFFFEu)},
                      BadFile{"ZeroHeight", HeaderWith(22, 0)},
                      BadFile{"UnknownHeaderSize", HeaderWith(14, 20), nullptr, "header size 20"},
                      BadFile{"TableLargerThanTheFile", HeaderWith(46, 100000), nullptr, "truncated"},
                      // Headers the drawing code refuses: these loaded as black surfaces.
                      BadFile{"BitCount0", Undrawable(0), nullptr, "bit count 0"},
                      BadFile{"BitCount2", Undrawable(2), nullptr, "bit count 2"},
                      BadFile{"BitCount3", Undrawable(3), nullptr, "bit count 3"},
                      BadFile{"BitCount5", Undrawable(5), nullptr, "bit count 5"},
                      BadFile{"BitCount7", Undrawable(7), nullptr, "bit count 7"},
                      BadFile{"BitCount9", Undrawable(9), nullptr, "bit count 9"},
                      BadFile{"BitCount12", Undrawable(12), nullptr, "bit count 12"},
                      BadFile{"BitCount15", Undrawable(15), nullptr, "bit count 15"},
                      BadFile{"Os2SecondHeader", Undrawable(24, 0, 64), nullptr, "header size 64"},
                      BadFile{"Jpeg", Undrawable(24, 4), nullptr, "compression 4"},
                      BadFile{"Png", Undrawable(24, 5), nullptr, "compression 5"},
                      BadFile{"AlphaBitFields", Undrawable(32, 6, 56), nullptr, "compression 6"},
                      // Run-length pixels with a bit count of another form, or top-down:
                      // the header passes, the drawing code refuses it.
                      BadFile{"RunLength8At24Bits", Undrawable(24, 1), nullptr, "not drawable"},
                      BadFile{"RunLengthTopDown", RunLengthTopDown(), nullptr, "not drawable"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BitmapTest, ARefusedContextGivesTheSurfaceWithoutThePicture) {
  StartDisplay(32);
  ASSERT_TRUE(WriteWholeFile("ok.bmp", MakeBitmapFile(RedBlue(24, 40))));
  dt::FailNextCall("GetDC");
  LPDIRECTDRAWSURFACE7 loaded = LoadBitmapSurface("ok.bmp");
  ASSERT_NE(loaded, nullptr);
  const Pixels got = drelk_test::ReadPixels(loaded);
  EXPECT_EQ(got.At(0, 0), 0u);
  loaded->Release();
}

}  // namespace
