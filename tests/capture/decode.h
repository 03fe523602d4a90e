// Reading a captured file back in a test, through FFmpeg's libraries: every
// video frame as x8r8g8b8 rows, and the first sound stream as signed 16-bit
// stereo at its own rate.
//
// Layer: tests (capture).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace capture_test {

struct DecodedFrame {
  int width = 0;
  int height = 0;
  int pitch = 0;
  const std::uint8_t* pixels = nullptr;  // valid during the call
};

struct Decoded {
  bool ok = false;
  std::string error;
  int frames = 0;
  int width = 0;
  int height = 0;
  int audioRate = 0;
  std::vector<std::int16_t> audio;  // interleaved stereo
};

// Decodes the whole file; `eachFrame` sees every video frame in order.
Decoded DecodeFile(const std::string& path, const std::function<void(int index, const DecodedFrame&)>& eachFrame);

// Peak signal-to-noise ratio in dB of two x8r8g8b8 pictures of one size
// (over red, green and blue); 99 when they are equal.
double Psnr(const std::uint8_t* a, int pitchA, const std::uint8_t* b, int pitchB, int width, int height);

}  // namespace capture_test
