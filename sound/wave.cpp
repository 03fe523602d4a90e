// WaveFile; see wave.h for the layouts it reads.
//
// Layer: system (sound). The view comes from the platform's read-only file
// mapping, which is a private copy of the file: another process truncating
// or rewriting the file cannot change or take away what is read here.
#include "sound/wave.h"

#include <cstring>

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

}  // namespace

WaveFile::~WaveFile() { Close(); }

int WaveFile::Open(const char* fileName) {
  Close();
  HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  const DWORD length = GetFileSize(file, nullptr);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, length, nullptr);
  CloseHandle(file);
  if (!mapping) return 0;
  FileData = static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  CloseHandle(mapping);
  if (!FileData) return 0;

  Chunks chunks;
  if (!WalkChunks(FileData, length, &chunks)) {
    // The fixed offsets of the canonical layout.
    if (length < kCanonicalData || Le32(FileData + kCanonicalSizeField) > length - kCanonicalData) {
      Close();
      return 0;
    }
    chunks.format = kCanonicalFormat;
    chunks.data = kCanonicalData;
    chunks.dataSize = Le32(FileData + kCanonicalSizeField);
  }
  Format = reinterpret_cast<WAVEFORMATEX*>(FileData + chunks.format);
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
