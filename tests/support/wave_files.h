// Wave files made by the tests: the canonical 44-byte layout, the layouts
// common tools write (a LIST chunk before the data, an 18-byte format
// chunk), and tones to fill them with.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace drelk_test {

struct WaveLayout {
  int channels = 1;
  int bits = 16;
  int rate = 44100;
  int formatBytes = 16;    // 16, or 18 with a zero cbSize as some tools write
  bool listChunk = false;  // a LIST chunk of odd length before the data
  bool formatLast = false;  // the data chunk first, the format chunk ending the file
  int formatTag = 1;
  // Non-zero: a WAVE_FORMAT_EXTENSIBLE file (a 40-byte format chunk) of this
  // sub-format (1 PCM, 3 float); badGuid spoils the sub-format's GUID.
  int subFormat = 0;
  bool badGuid = false;
};

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A whole wave file around `data`.
inline std::vector<std::uint8_t> WaveBytes(const std::vector<std::uint8_t>& data, const WaveLayout& l = {}) {
  std::vector<std::uint8_t> format;
  PutTag(format, "fmt ");
  PutLe(format, static_cast<std::uint32_t>(l.subFormat ? 40 : l.formatBytes), 4);
  const int align = l.channels * l.bits / 8;
  PutLe(format, static_cast<std::uint32_t>(l.subFormat ? 0xFFFE : l.formatTag), 2);
  PutLe(format, static_cast<std::uint32_t>(l.channels), 2);
  PutLe(format, static_cast<std::uint32_t>(l.rate), 4);
  PutLe(format, static_cast<std::uint32_t>(l.rate * align), 4);
  PutLe(format, static_cast<std::uint32_t>(align), 2);
  PutLe(format, static_cast<std::uint32_t>(l.bits), 2);
  if (l.subFormat) {
    PutLe(format, 22, 2);  // cbSize
    PutLe(format, static_cast<std::uint32_t>(l.bits), 2);
    PutLe(format, l.channels == 2 ? 3 : 4, 4);  // front left and right, or centre
    PutLe(format, static_cast<std::uint32_t>(l.subFormat), 2);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    format.insert(format.end(), tail, tail + 14);
    if (l.badGuid) format.back() ^= 1;
  }
  for (int i = 16; !l.subFormat && i < l.formatBytes; ++i) format.push_back(0);
  std::vector<std::uint8_t> samples;
  if (l.listChunk) {
    const std::string info("INFOISFT\x07\0\0\0Lavf59.", 19);  // odd: padded to 20
    PutTag(samples, "LIST");
    PutLe(samples, static_cast<std::uint32_t>(info.size()), 4);
    for (char ch : info) samples.push_back(static_cast<std::uint8_t>(ch));
    samples.push_back(0);
  }
  PutTag(samples, "data");
  PutLe(samples, static_cast<std::uint32_t>(data.size()), 4);
  samples.insert(samples.end(), data.begin(), data.end());
  std::vector<std::uint8_t> body;
  PutTag(body, "WAVE");
  const auto& first = l.formatLast ? samples : format;
  const auto& second = l.formatLast ? format : samples;
  body.insert(body.end(), first.begin(), first.end());
  body.insert(body.end(), second.begin(), second.end());
  std::vector<std::uint8_t> file;
  PutTag(file, "RIFF");
  PutLe(file, static_cast<std::uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

inline bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// 16-bit little-endian samples as bytes.
inline std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

// amplitude x cos(2 pi hz t + phase) at `rate`, `frames` frames, rounded.
inline std::vector<std::int16_t> Tone(double hz, int rate, int frames, double amplitude, double phase = 0.0) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
    out[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(std::lround(amplitude * std::cos(2.0 * M_PI * hz * i / rate + phase)));
  return out;
}

}  // namespace drelk_test
