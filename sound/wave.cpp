// WaveFile; see wave.h for the layouts it reads.
//
// Layer: system (sound). The view comes from the platform's read-only file
// mapping, which is a private copy of the file: another process truncating
// or rewriting the file cannot change or take away what is read here.
#include "sound/wave.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/fatal.h"
#include "platform/win32/win32.h"

namespace {

constexpr std::uint32_t kCanonicalFormat = 20;
constexpr std::uint32_t kCanonicalSizeField = 40;
constexpr std::uint32_t kCanonicalData = 44;

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool Tag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

struct Chunks {
  std::uint32_t format = 0;  // offset of the format record
  std::uint32_t formatBytes = 16;
  std::uint32_t data = 0;    // offset of the samples
  std::uint32_t dataSize = 0;
};

// Walks the chunks of a RIFF/WAVE file. True when the first "fmt " chunk
// holds at least a PCM record and the first "data" chunk lies wholly inside
// the file; a chunk header that does not fit ends the walk.
bool WalkChunks(const std::uint8_t* file, std::uint32_t length, Chunks* found) {
  if (length < 12 || !Tag(file, "RIFF") || !Tag(file + 8, "WAVE")) return false;
  bool haveFormat = false;
  bool haveData = false;
  std::uint64_t at = 12;
  while (at + 8 <= length && !(haveFormat && haveData)) {
    const std::uint8_t* header = file + at;
    const std::uint32_t size = Le32(header + 4);
    const std::uint64_t body = at + 8;
    if (!haveFormat && Tag(header, "fmt ")) {
      if (size < kPcmFormatBytes || body + size > length) return false;
      found->format = static_cast<std::uint32_t>(body);
      found->formatBytes = size;
      haveFormat = true;
    } else if (!haveData && Tag(header, "data")) {
      if (body + size > length) return false;
      found->data = static_cast<std::uint32_t>(body);
      found->dataSize = size;
      haveData = true;
    }
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  return haveFormat && haveData;
}

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Notes the cause and gives the failure result.
int Refuse(const char* fileName, const char* cause) {
  NoteFailureCause(fileName, cause);
  return 0;
}

// The sub-format of WAVE_FORMAT_EXTENSIBLE: the format tag, then these 14
// bytes of the media-subtype GUID.
constexpr std::uint8_t kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr WORD kFormatFloat = 3;
constexpr WORD kFormatExtensible = 0xFFFE;

std::int16_t Clamped(double v) {
  if (!(v == v)) return 0;  // NaN
  const double scaled = std::nearbyint(v * 32768.0);
  return static_cast<std::int16_t>(scaled >= 32767.0 ? 32767.0 : scaled <= -32768.0 ? -32768.0 : scaled);
}

}  // namespace

WaveSamples PlayedFormat(const WAVEFORMATEX* format, std::uint32_t formatBytes, WAVEFORMATEX* played, char* why) {
  if (!format || formatBytes < kPcmFormatBytes) {
    std::snprintf(why, 64, "no format");
    return WaveSamples::Unplayable;
  }
  WAVEFORMATEX f;
  std::memcpy(&f, format, kPcmFormatBytes);
  f.cbSize = 0;
  WORD tag = f.wFormatTag;
  if (tag == kFormatExtensible) {
    // cbSize, valid bits, channel mask, then the sub-format: 40 bytes in all.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(format);
    if (formatBytes < 40 || Le16(bytes + 16) < 22 || std::memcmp(bytes + 26, kSubtypeTail, 14) != 0) {
      std::snprintf(why, 64, "unknown extensible format");
      return WaveSamples::Unplayable;
    }
    tag = Le16(bytes + 24);
  }
  const unsigned bits = f.wBitsPerSample;
  WaveSamples kind = WaveSamples::Unplayable;
  if (tag == WAVE_FORMAT_PCM)
    kind = bits == 8 || bits == 16 ? WaveSamples::AsStored
           : bits == 24            ? WaveSamples::Int24
           : bits == 32            ? WaveSamples::Int32
                                   : WaveSamples::Unplayable;
  else if (tag == kFormatFloat)
    kind = bits == 32 ? WaveSamples::Float32 : bits == 64 ? WaveSamples::Float64 : WaveSamples::Unplayable;
  else
    std::snprintf(why, 64, "compressed (format %u)", static_cast<unsigned>(tag));
  if (kind == WaveSamples::Unplayable && (tag == WAVE_FORMAT_PCM || tag == kFormatFloat))
    std::snprintf(why, 64, "%u-bit %s", bits, tag == kFormatFloat ? "float samples" : "samples");
  if (kind != WaveSamples::Unplayable && f.nChannels != 1 && f.nChannels != 2) {
    std::snprintf(why, 64, "%u channels", static_cast<unsigned>(f.nChannels));
    kind = WaveSamples::Unplayable;
  }
  if (kind == WaveSamples::Unplayable) return kind;
  // 8 and 16 bits as the file has them (an extensible one as plain PCM):
  // the device judges the rest (block size, rate).
  f.wFormatTag = WAVE_FORMAT_PCM;
  if (kind != WaveSamples::AsStored) {
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<WORD>(f.nChannels * 2);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  }
  *played = f;
  return kind;
}

int StoredSampleBytes(WaveSamples kind) {
  switch (kind) {
    case WaveSamples::Int24: return 3;
    case WaveSamples::Int32:
    case WaveSamples::Float32: return 4;
    case WaveSamples::Float64: return 8;
    default: return 0;
  }
}

void ConvertToPcm16(WaveSamples kind, const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i, out += 2) {
    std::int16_t v = 0;
    switch (kind) {
      case WaveSamples::Int24: v = static_cast<std::int16_t>(Le16(in + 3 * i + 1)); break;
      case WaveSamples::Int32: v = static_cast<std::int16_t>(Le16(in + 4 * i + 2)); break;
      case WaveSamples::Float32: {
        float f;
        std::memcpy(&f, in + 4 * i, 4);
        v = Clamped(f);
        break;
      }
      case WaveSamples::Float64: {
        double d;
        std::memcpy(&d, in + 8 * i, 8);
        v = Clamped(d);
        break;
      }
      default: break;
    }
    const auto u = static_cast<std::uint16_t>(v);
    out[0] = static_cast<std::uint8_t>(u);
    out[1] = static_cast<std::uint8_t>(u >> 8);
  }
}

WaveFile::~WaveFile() { Close(); }

int WaveFile::Open(const char* fileName) {
  Close();
  HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    char words[64];
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, words,
                        sizeof words, nullptr))
      std::snprintf(words, sizeof words, "cannot be opened");
    return Refuse(fileName, words);
  }
  // The size is judged before anything is read: the mapping is a copy.
  DWORD high = 0;
  const DWORD length = GetFileSize(file, &high);
  if (length == INVALID_FILE_SIZE || high != 0 || length > kMaxWaveFileBytes) {
    CloseHandle(file);
    return Refuse(fileName, length == INVALID_FILE_SIZE ? "size unknown" : "too large");
  }
  if (length == 0) {
    CloseHandle(file);
    return Refuse(fileName, "empty");
  }
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, length, nullptr);
  CloseHandle(file);
  if (!mapping) return Refuse(fileName, "cannot be read");
  FileData = static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  CloseHandle(mapping);
  if (!FileData) return Refuse(fileName, "cannot be read");

  Chunks chunks;
  if (!WalkChunks(FileData, length, &chunks)) {
    // The fixed offsets of the canonical layout.
    if (length < kCanonicalData || Le32(FileData + kCanonicalSizeField) > length - kCanonicalData) {
      Close();
      return Refuse(fileName, "truncated");
    }
    chunks.format = kCanonicalFormat;
    chunks.data = kCanonicalData;
    chunks.dataSize = Le32(FileData + kCanonicalSizeField);
  }
  Format = reinterpret_cast<WAVEFORMATEX*>(FileData + chunks.format);
  FormatBytes = chunks.formatBytes;
  DataStart = chunks.data;
  DataSize = chunks.dataSize;
  Position = DataStart;
  return 1;
}

void WaveFile::Close() {
  if (FileData) {
    UnmapViewOfFile(FileData);
    FileData = nullptr;
  }
  Format = nullptr;
  FormatBytes = 0;
  DataSize = 0;
  DataStart = 0;
  Position = 0;
}

void WaveFile::Rewind() {
  if (FileData) Position = DataStart;
}

std::uint32_t WaveFile::Read(std::uint8_t* buffer, std::uint32_t length) {
  if (!FileData) return 0;
  const std::uint32_t end = DataStart + DataSize;
  if (Position == end) return 0;
  const std::uint32_t remaining = end - Position;
  if (length == 0) return 0;
  if (length <= remaining) {
    std::memcpy(buffer, FileData + Position, length);
    Position += length;
    return length;
  }
  std::memcpy(buffer, FileData + Position, remaining);
  const std::uint8_t silence = Format->wBitsPerSample == 8 ? 0x80 : 0x00;
  std::memset(buffer + remaining, silence, length - remaining);
  Position = end;
  return remaining;
}
