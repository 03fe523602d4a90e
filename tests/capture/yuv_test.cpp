// The capture's own conversion of x8r8g8b8 frames to 4:2:0 YUV: the AVX2
// kernel gives the portable loop's bytes for every size (odd ones, tails
// after the last 16 columns), known colours land on BT.601's limited-range
// values, and on pictures whose 2 x 2 blocks are flat (where averaging and
// point sampling agree) it matches libswscale's conversion, the one the
// streams were written with before, within one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/capture/yuv.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

using drelk::platform::ConvertXrgbToYuv420;
using drelk::platform::ConvertXrgbToYuv420Portable;
using drelk::platform::Yuv420Planes;

struct Picture {
  int width, height, pitch;
  std::vector<std::uint8_t> pixels;
};

// The planes with a guard byte after each row, to catch a store past it.
struct Planes {
  int width, height;
  std::vector<std::uint8_t> y, u, v;
  Planes(int w, int h)
      : width(w), height(h), y(static_cast<std::size_t>(w + 1) * h, 0xA5),
        u(static_cast<std::size_t>(Chroma(w) + 1) * Chroma(h), 0xA5),
        v(static_cast<std::size_t>(Chroma(w) + 1) * Chroma(h), 0xA5) {}
  static int Chroma(int n) { return (n + 1) / 2; }
  Yuv420Planes View() { return {y.data(), width + 1, u.data(), Chroma(width) + 1, v.data(), Chroma(width) + 1}; }
  std::uint8_t Y(int x, int row) const { return y[static_cast<std::size_t>(row) * (width + 1) + x]; }
  std::uint8_t U(int x, int row) const { return u[static_cast<std::size_t>(row) * (Chroma(width) + 1) + x]; }
  std::uint8_t V(int x, int row) const { return v[static_cast<std::size_t>(row) * (Chroma(width) + 1) + x]; }
};

// Random pixels (the unused byte too); `block` 2 makes every 2 x 2 block one
// colour.
Picture RandomPicture(int width, int height, unsigned seed, int block = 1) {
  Picture p{width, height, width * 4 + 12, {}};
  p.pixels.resize(static_cast<std::size_t>(p.pitch) * height);
  std::mt19937 random(seed);
  for (auto& b : p.pixels) b = static_cast<std::uint8_t>(random());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        p.pixels[static_cast<std::size_t>(y) * p.pitch + 4 * x + c] =
            p.pixels[static_cast<std::size_t>(y / block * block) * p.pitch + 4 * (x / block * block) + c];
  return p;
}

struct SizeCase {
  int width, height;
};

class YuvKernelTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(YuvKernelTest, KernelGivesThePortableLoopsBytesAndStaysInItsRows) {
  const SizeCase s = GetParam();
  const Picture picture = RandomPicture(s.width, s.height, static_cast<unsigned>(s.width * 1000 + s.height));
  Planes kernel(s.width, s.height), portable(s.width, s.height);
  ConvertXrgbToYuv420(picture.pixels.data(), picture.pitch, s.width, s.height, kernel.View());
  ConvertXrgbToYuv420Portable(picture.pixels.data(), picture.pitch, s.width, s.height, portable.View());
  EXPECT_EQ(kernel.y, portable.y);
  EXPECT_EQ(kernel.u, portable.u);
  EXPECT_EQ(kernel.v, portable.v);
  for (int row = 0; row < s.height; ++row) EXPECT_EQ(kernel.y[static_cast<std::size_t>(row) * (s.width + 1) + s.width], 0xA5);
  for (int row = 0; row < Planes::Chroma(s.height); ++row) {
    EXPECT_EQ(kernel.U(Planes::Chroma(s.width), row), 0xA5);
    EXPECT_EQ(kernel.V(Planes::Chroma(s.width), row), 0xA5);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, YuvKernelTest,
                         ::testing::Values(SizeCase{800, 600}, SizeCase{16, 2}, SizeCase{31, 3}, SizeCase{33, 5},
                                           SizeCase{47, 1}, SizeCase{1, 1}, SizeCase{2, 7}),
                         [](const ::testing::TestParamInfo<SizeCase>& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

// BT.601's limited-range values of a colour, from the standard's weights.
struct Yuv {
  double y, u, v;
};
Yuv Bt601(double r, double g, double b) {
  return {16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255, 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255,
          128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255};
}

void ExpectNear(const Yuv& want, int y, int u, int v, double within, const std::string& what) {
  EXPECT_NEAR(y, want.y, within) << what;
  EXPECT_NEAR(u, want.u, within) << what;
  EXPECT_NEAR(v, want.v, within) << what;
}

TEST(YuvColourTest, FlatColoursGiveBt601LimitedRangeValues) {
  struct Colour {
    std::uint8_t r, g, b;
    double within;  // the range's ends exactly; others to the nearest step or next
  };
  const Colour colours[] = {{0, 0, 0, 0.5},   {255, 255, 255, 0.5}, {255, 0, 0, 1},   {0, 255, 0, 1},
                            {0, 0, 255, 1},   {128, 128, 128, 1},   {37, 201, 90, 1}, {250, 3, 180, 1}};
  for (const Colour& c : colours) {
    // 20 x 4: a whole 16 for the kernel and a tail for the loop.
    Picture p{20, 4, 80, std::vector<std::uint8_t>(320)};
    for (std::size_t i = 0; i < p.pixels.size(); i += 4) {
      p.pixels[i] = c.b;
      p.pixels[i + 1] = c.g;
      p.pixels[i + 2] = c.r;
      p.pixels[i + 3] = 0x5A;
    }
    Planes out(20, 4);
    ConvertXrgbToYuv420(p.pixels.data(), p.pitch, 20, 4, out.View());
    const std::string what = std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    for (int x : {0, 19})
      for (int cx : {0, 9}) ExpectNear(Bt601(c.r, c.g, c.b), out.Y(x, 3), out.U(cx, 1), out.V(cx, 1), c.within, what);
  }
}

TEST(YuvColourTest, ChromaIsTheMeanOfItsFourPixels) {
  // Black and white columns (a grey mean); red above blue (purple); a tail
  // block past the kernel's 16 of green beside black.
  Picture p{18, 2, 72, std::vector<std::uint8_t>(144, 0)};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 18; ++x) {
      std::uint8_t* px = &p.pixels[static_cast<std::size_t>(y) * 72 + 4 * x];
      if (x < 8)
        px[0] = px[1] = px[2] = x % 2 ? 255 : 0;
      else if (x < 16)
        px[y == 0 ? 2 : 0] = 255;
      else if (x == 16)
        px[1] = 255;
    }
  Planes out(18, 2);
  ConvertXrgbToYuv420(p.pixels.data(), p.pitch, 18, 2, out.View());
  struct Block {
    int x;
    Yuv mean;
  };
  const Block blocks[] = {{0, Bt601(127.5, 127.5, 127.5)}, {4, Bt601(127.5, 0, 127.5)}, {8, Bt601(0, 127.5, 0)}};
  for (const Block& b : blocks) {
    EXPECT_NEAR(out.U(b.x, 0), b.mean.u, 1) << b.x;
    EXPECT_NEAR(out.V(b.x, 0), b.mean.v, 1) << b.x;
  }
}

// A picture of `bits` 16 or 32, random; `block` 2 makes every 2 x 2 block one
// colour.
Picture RandomPictureOf(int bits, int width, int height, unsigned seed, int block) {
  Picture wide = RandomPicture(width, height, seed, block);
  if (bits == 32) return wide;
  Picture p{width, height, width * 2 + 6, {}};
  p.pixels.resize(static_cast<std::size_t>(p.pitch) * height);
  std::mt19937 random(seed);
  for (auto& b : p.pixels) b = static_cast<std::uint8_t>(random());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* from = &wide.pixels[static_cast<std::size_t>(y) * wide.pitch + 4 * x];
      const unsigned v = (from[2] >> 3) << 11 | (from[1] >> 2) << 5 | from[0] >> 3;
      p.pixels[static_cast<std::size_t>(y) * p.pitch + 2 * x] = static_cast<std::uint8_t>(v);
      p.pixels[static_cast<std::size_t>(y) * p.pitch + 2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  return p;
}

// The picture at `scale` times as x8r8g8b8, built pixel by pixel: 5:6:5
// fields widened by repeating their top bits.
Picture ScaledReference(const Picture& p, int bits, int scale) {
  Picture out{p.width * scale, p.height * scale, p.width * scale * 4, {}};
  out.pixels.resize(static_cast<std::size_t>(out.pitch) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t* from = &p.pixels[static_cast<std::size_t>(y / scale) * p.pitch + (bits / 8) * (x / scale)];
      std::uint8_t* to = &out.pixels[static_cast<std::size_t>(y) * out.pitch + 4 * x];
      if (bits == 32) {
        std::copy(from, from + 4, to);
      } else {
        const unsigned v = from[0] | from[1] << 8;
        const unsigned r = v >> 11, g = v >> 5 & 63, b = v & 31;
        to[0] = static_cast<std::uint8_t>(b << 3 | b >> 2);
        to[1] = static_cast<std::uint8_t>(g << 2 | g >> 4);
        to[2] = static_cast<std::uint8_t>(r << 3 | r >> 2);
        to[3] = 0;
      }
    }
  return out;
}

struct ScaledCase {
  const char* name;
  int bits, scale, width, height;
};

class YuvScaledTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(YuvScaledTest, GivesTheBytesOfTheScaledPictureConvertedWhole) {
  const ScaledCase c = GetParam();
  const Picture picture = RandomPictureOf(c.bits, c.width, c.height, static_cast<unsigned>(c.scale * 31 + c.bits), 1);
  const Picture reference = ScaledReference(picture, c.bits, c.scale);
  Planes want(reference.width, reference.height), got(reference.width, reference.height);
  ConvertXrgbToYuv420Portable(reference.pixels.data(), reference.pitch, reference.width, reference.height,
                              want.View());
  std::vector<std::uint8_t> scratch;
  // Twice through the same room: what one frame leaves there is no matter.
  for (int frame = 0; frame < 2; ++frame)
    drelk::platform::ConvertToYuv420Scaled(picture.pixels.data(), picture.pitch, c.width, c.height, c.bits, c.scale,
                                           got.View(), &scratch);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.u, want.u);
  EXPECT_EQ(got.v, want.v);
}

INSTANTIATE_TEST_SUITE_P(Scales, YuvScaledTest,
                         ::testing::Values(ScaledCase{"x32_1", 32, 1, 37, 9}, ScaledCase{"x32_2", 32, 2, 37, 9},
                                           ScaledCase{"x32_3", 32, 3, 37, 9}, ScaledCase{"x32_8", 32, 8, 11, 3},
                                           ScaledCase{"x16_1", 16, 1, 37, 9}, ScaledCase{"x16_3", 16, 3, 21, 5}),
                         [](const ::testing::TestParamInfo<ScaledCase>& p) { return std::string(p.param.name); });

// 5:6:5's full fields are full 8-bit ones: a 16-bit game's white is the
// video's white (libswscale shifted them, white came out at 231, not 235).
TEST(YuvColourTest, SixteenBitColoursAreWidenedToTheirFullRange) {
  struct Colour {
    std::uint16_t pixel;
    std::uint8_t r, g, b;
    double within;
  };
  const Colour colours[] = {{0xFFFF, 255, 255, 255, 0.5}, {0x0000, 0, 0, 0, 0.5}, {0xF800, 255, 0, 0, 1},
                            {0x07E0, 0, 255, 0, 1},       {0x001F, 0, 0, 255, 1}, {0x8410, 132, 130, 132, 1}};
  for (const Colour& c : colours) {
    Picture p{18, 2, 36, std::vector<std::uint8_t>(72)};
    for (std::size_t i = 0; i < p.pixels.size(); i += 2) {
      p.pixels[i] = static_cast<std::uint8_t>(c.pixel);
      p.pixels[i + 1] = static_cast<std::uint8_t>(c.pixel >> 8);
    }
    Planes out(18, 2);
    std::vector<std::uint8_t> scratch;
    drelk::platform::ConvertToYuv420Scaled(p.pixels.data(), p.pitch, 18, 2, 16, 1, out.View(), &scratch);
    ExpectNear(Bt601(c.r, c.g, c.b), out.Y(17, 1), out.U(8, 0), out.V(8, 0), c.within, std::to_string(c.pixel));
  }
}

// Against libswscale (point sampling, as the streams were written before)
// where averaging and point sampling agree: flat 2 x 2 blocks at scale 1,
// any picture at scale 2 (each block is one source pixel).
class YuvSwscaleTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(YuvSwscaleTest, MatchesLibswscaleWithinOneStep) {
  const ScaledCase c = GetParam();
  const Picture picture = RandomPictureOf(c.bits, c.width, c.height, 7, c.scale == 1 ? 2 : 1);
  const int width = c.width * c.scale, height = c.height * c.scale;
  Planes ours(width, height);
  std::vector<std::uint8_t> scratch;
  drelk::platform::ConvertToYuv420Scaled(picture.pixels.data(), picture.pitch, c.width, c.height, c.bits, c.scale,
                                         ours.View(), &scratch);

  SwsContext* sws = sws_getContext(c.width, c.height, c.bits == 16 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGR0, width,
                                   height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  ASSERT_NE(sws, nullptr);
  Planes theirs(width, height);
  Yuv420Planes view = theirs.View();
  const std::uint8_t* source[1] = {picture.pixels.data()};
  const int sourcePitch[1] = {picture.pitch};
  std::uint8_t* planes[3] = {view.y, view.u, view.v};
  const int pitches[3] = {view.yPitch, view.uPitch, view.vPitch};
  sws_scale(sws, source, sourcePitch, 0, c.height, planes, pitches);
  sws_freeContext(sws);

  int worst = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) worst = std::max(worst, std::abs(ours.Y(x, y) - theirs.Y(x, y)));
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x) {
      worst = std::max(worst, std::abs(ours.U(x, y) - theirs.U(x, y)));
      worst = std::max(worst, std::abs(ours.V(x, y) - theirs.V(x, y)));
    }
  EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Sources, YuvSwscaleTest,
                         ::testing::Values(ScaledCase{"x32_1", 32, 1, 800, 600}, ScaledCase{"x32_2", 32, 2, 320, 240}),
                         [](const ::testing::TestParamInfo<ScaledCase>& p) { return std::string(p.param.name); });

}  // namespace
