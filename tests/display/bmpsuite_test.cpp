// The loader against the BMP conformance images (tests/data/bmpsuite): each
// good file loaded and compared with its reference picture (exactly at 32
// bits, to the format's precision at 16 and 8), each bad file refused or
// loaded without reading outside the file (the sanitizer build watches the
// reads) and without a surface larger than the file could describe.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "display/bitmap.h"
#include "tests/support/bitmap_files.h"
#include "tests/support/display_fixture.h"

namespace {

using drelk_test::Pixels;

// DRELK_TEST_DATA has to expand to a string literal, since it is joined to the suffix by placing
// the two side by side.
const std::string kSuite = DRELK_TEST_DATA "/bmpsuite";

// The zero size doubles as the failure value: ReadPpm returns a default Picture, and the test
// checks width before it compares anything.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, top row first
};

// A binary PPM (P6, maximum 255), as the suite's references are.
Picture ReadPpm(const std::string& path) {
  Picture p;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> p.width >> p.height >> max;
  // Exactly one whitespace byte separates the maximum from the pixels. Left unread, it would
  // become the first red value and shift every channel by one.
  in.get();
  if (magic != "P6" || max != 255) return Picture{};
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  // A file shorter than its header promises sets the stream's fail state, so a partial picture
  // comes back as an empty one.
  return in ? p : Picture{};
}

// Both paths are relative to kSuite.
struct Pair {
  std::string file;
  std::string reference;
};

// Splits each row at its first tab; rows without one are skipped, and a manifest that can't be
// opened yields no pairs.
std::vector<Pair> Manifest() {
  std::vector<Pair> pairs;
  std::ifstream in(kSuite + "/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // the column names
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    pairs.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return pairs;
}

// Turns a path into a name googletest accepts, which allows only letters, digits and underscores:
// "bad/rgb16-880.bmp" becomes "rgb16_880". With no slash, rfind gives npos, and adding 1 wraps to
// 0, so the whole string is kept.
std::string NameOf(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  name = name.substr(0, name.rfind('.'));
  std::string out;
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

struct SuiteCase {
  Pair pair;
  int depth;
};

std::vector<SuiteCase> GoodCases() {
  std::vector<SuiteCase> cases;
  for (const Pair& p : Manifest())
    for (int depth : {32, 16, 8}) cases.push_back({p, depth});
  return cases;
}

class GoodImage : public drelk_test::DisplayTest, public ::testing::WithParamInterface<SuiteCase> {};

TEST_P(GoodImage, LoadsAsItsReference) {
  const SuiteCase& c = GetParam();
  StartDisplay(c.depth);
  const Picture ref = ReadPpm(kSuite + "/" + c.pair.reference);
  ASSERT_GT(ref.width, 0) << c.pair.reference;
  LPDIRECTDRAWSURFACE7 loaded = LoadBitmapSurface((kSuite + "/" + c.pair.file).c_str());
  ASSERT_NE(loaded, nullptr) << c.pair.file;
  const Pixels got = drelk_test::ReadPixels(loaded);
  loaded->Release();
  ASSERT_EQ(got.width, ref.width);
  ASSERT_EQ(got.height, ref.height);
  // Each distinct colour goes through RgbToPixel once, however many pixels share it.
  std::map<std::uint32_t, std::uint32_t> nearest;  // 8 bits: the display's index per colour
  int wrong = 0;
  std::string first;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      const std::uint8_t* p = ref.rgb.data() + (static_cast<std::size_t>(y) * ref.width + x) * 3;
      const std::uint32_t r = p[0], g = p[1], b = p[2];
      std::uint32_t expected = 0;
      if (c.depth == 32) {
        expected = (r << 16) | (g << 8) | b;
      } else if (c.depth == 16) {
        // Low bits are dropped, not rounded: 251, 103, 4 becomes 31, 25, 0, which packs to 0xFB20.
        expected = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      } else {
        const std::uint32_t key = (r << 16) | (g << 8) | b;
        auto it = nearest.find(key);
        if (it == nearest.end()) it = nearest.emplace(key, RgbToPixel(r, g, b)).first;
        expected = it->second;
      }
      // The increment runs only on a mismatch, so wrong counts them all while the text keeps just
      // the first, giving one failure per image instead of one per pixel.
      if (got.At(x, y) != expected && wrong++ == 0)
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") got " + std::to_string(got.At(x, y)) +
                " expected " + std::to_string(expected);
    }
  EXPECT_EQ(wrong, 0) << "first: " << first;
}

// The depth suffix keeps names unique, as every file appears three times.
INSTANTIATE_TEST_SUITE_P(Suite, GoodImage, ::testing::ValuesIn(GoodCases()), [](const auto& p) {
  return NameOf(p.param.pair.file) + "_" + std::to_string(p.param.depth) + "Bits";
});

std::vector<std::string> BadFiles() {
  const char* names[] = {"badbitcount", "badbitssize", "baddens1", "baddens2", "badfilesize", "badheadersize",
                         "badpalettesize", "badplanes", "badrle", "badrle4", "badrle4bis", "badrle4ter",
                         "badrlebis", "badrleter", "badwidth", "pal8badindex", "reallybig", "rgb16-880",
                         "rletopdown", "shortfile"};
  std::vector<std::string> files;
  for (const char* n : names) files.push_back(std::string("bad/") + n + ".bmp");
  return files;
}

class BadImage : public drelk_test::DisplayTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadImage, RefusedOrLoadedWithinTheFile) {
  StartDisplay(32);
  const std::string path = kSuite + "/" + GetParam();
  const drelk_test::Bytes file = drelk_test::ReadWholeFile(path);
  // Without this check a missing file could pass as a refusal, because a null surface ends the
  // test successfully.
  ASSERT_FALSE(file.empty()) << path;
  LPDIRECTDRAWSURFACE7 loaded = LoadBitmapSurface(path.c_str());
  if (!loaded) return;
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  // DirectDraw requires the structure's size to be filled in before the call.
  desc.dwSize = sizeof desc;
  ASSERT_EQ(loaded->GetSurfaceDesc(&desc), DD_OK);
  // The surface is the size the header gives, never beyond the platform's
  // largest surface.
  EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(drelk_test::Get32(file, 18)));
  // Height gets only an upper bound, since a BMP header may store it negative for top-down rows.
  // Both fields are unsigned, so a negative size that slipped through would show up as a huge
  // value and fail here.
  EXPECT_LE(desc.dwWidth, 16384u);
  EXPECT_LE(desc.dwHeight, 16384u);
  loaded->Release();
}

INSTANTIATE_TEST_SUITE_P(Suite, BadImage, ::testing::ValuesIn(BadFiles()),
                         [](const auto& p) { return NameOf(p.param); });

}  // namespace
