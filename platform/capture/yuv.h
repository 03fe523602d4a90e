// x8r8g8b8 frames into 4:2:0 YUV for the lossy video encoders, the
// capture's conversion of each new picture.
//
// Layer: platform (capture), internal; no FFmpeg. BT.601 in the limited
// range, the conversion the streams say they carry: luma
// (66 R + 129 G + 25 B) / 256 + 16, each chroma sample from the mean of its
// 2 x 2 pixels (a last odd column or row counts its pixels twice). Integer
// only, so the AVX2 kernel (taken where the processor has it, chosen once)
// gives the same bytes as the portable loop.
#pragma once

#include <cstdint>
#include <vector>

namespace drelk::platform {

// The three planes of a picture; u and v have (width + 1) / 2 samples a row
// and (height + 1) / 2 rows.
struct Yuv420Planes {
  std::uint8_t* y;
  int yPitch;
  std::uint8_t* u;
  int uPitch;
  std::uint8_t* v;
  int vPitch;
};

// Converts a width x height picture of x8r8g8b8 pixels (rows `pitch` bytes
// apart; the x byte is ignored).
void ConvertXrgbToYuv420(const std::uint8_t* pixels, int pitch, int width, int height, const Yuv420Planes& out);

// The same for a picture of `bitsPerPixel` 32 (x8r8g8b8) or 16 (5:6:5, each
// field widened to 8 bits by repeating its top bits) shown `scale` times its
// size (1 to 8: each pixel becomes scale x scale, nearest neighbour, as
// pixels stay sharp); the planes are of the scaled size. Rows are widened
// and scaled into `scratch` (grown as needed, kept for the next frame), two
// at a time, and converted as above: the same bytes as converting the
// scaled 32-bit picture whole.
void ConvertToYuv420Scaled(const std::uint8_t* pixels, int pitch, int width, int height, int bitsPerPixel, int scale,
                           const Yuv420Planes& out, std::vector<std::uint8_t>* scratch);

// The portable loop alone, for the tests' comparison with the kernel.
void ConvertXrgbToYuv420Portable(const std::uint8_t* pixels, int pitch, int width, int height,
                                 const Yuv420Planes& out);

}  // namespace drelk::platform
