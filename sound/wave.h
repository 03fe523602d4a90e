// WaveFile: an uncompressed (PCM) wave file mapped whole, read-only, its
// format record used in place and its samples copied out on request, with
// silence past the end of the data.
//
// Layer: system (sound). Needs the platform's files and file mappings
// (platform/win32) and the format record (platform/dsound). The sound bank
// (sound/bank.h) makes one per load.
//
// Layout: the canonical 44-byte header puts the format record at byte 20
// and the samples at byte 44, with their size at byte 40. Files that common
// tools write often differ (a LIST chunk before the data, an 18-byte format
// chunk): when the file is a well-formed RIFF/WAVE whose "fmt " and "data"
// chunks can be found by walking its chunks, those are used wherever they
// lie; any other file is read by the fixed offsets, tags unchecked. Either
// way nothing is read outside the file: the declared data must fit in it.
// A file longer than kMaxWaveFileBytes is refused before any of it is read.
//
// Sample formats: the reader hands out the samples as stored. PlayedFormat
// and ConvertToPcm16 below say what the mixer plays instead (16-bit PCM for
// 24- and 32-bit integer, 32- and 64-bit float samples and their
// WAVE_FORMAT_EXTENSIBLE forms) and make it, once, at load (sound/bank.cpp).
#pragma once

#include <cstdint>

#include "platform/dsound/dsound.h"
#include "platform/export.h"

// The longest file opened: one whose samples, made 16-bit, fill the largest
// sound buffer even when they were stored as 32 bits, with room for chunks.
constexpr std::uint32_t kMaxWaveFileBytes = 2 * DSBSIZE_MAX + (1u << 20);

// How the samples of a format are made into what the mixer plays.
enum class WaveSamples {
  AsStored,  // 8- or 16-bit PCM, played as they are
  Int24,     // little-endian signed integers, made 16-bit
  Int32,
  Float32,   // IEEE floats, -1 to 1, made 16-bit (clamped; NaN is silence)
  Float64,
  Unplayable,
};

// The format record the mixer plays for a file's format record (formatBytes
// of it lie in the file): the same record for 8- and 16-bit PCM, else 16-bit
// PCM of the same channels and rate. Unplayable, with the cause in words in
// why (64 bytes: "12-bit samples", "compressed (format 2)", "6 channels"),
// for what the mixer cannot play.
DRELK_API WaveSamples PlayedFormat(const WAVEFORMATEX* format, std::uint32_t formatBytes, WAVEFORMATEX* played,
                                   char* why);
// Makes `count` samples of the kind at in into 16-bit little-endian samples
// at out (2 bytes each).
DRELK_API void ConvertToPcm16(WaveSamples kind, const std::uint8_t* in, std::size_t count, std::uint8_t* out);
// Bytes a stored sample of the kind takes (AsStored and Unplayable: 0).
DRELK_API int StoredSampleBytes(WaveSamples kind);

class DRELK_API WaveFile {
 public:
  WaveFile() = default;
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  // 1 when the file is mapped and its data found, 0 otherwise (closed), with
  // the cause noted for the fatal report (NoteFailureCause). An open reader
  // is closed first, whatever the outcome.
  int Open(const char* fileName);
  void Close();
  // Back to the first byte of the data.
  void Rewind();
  // Copies up to `length` bytes of data from the position on; past the end
  // of the data the rest of the buffer is filled with silence (0x80 for
  // 8-bit samples, 0x00 otherwise). Returns the bytes taken from the file;
  // at the end already, 0 with the buffer untouched.
  std::uint32_t Read(std::uint8_t* buffer, std::uint32_t length);
  std::uint32_t GetDataSize() const { return FileData ? DataSize : 0; }
  // The format record inside the mapped file; null while closed. Its first
  // 16 bytes are inside the file; cbSize after them may not be (a format
  // chunk of 16 bytes at the very end), and PCM needs no cbSize.
  WAVEFORMATEX* GetFormat() const { return Format; }
  // The bytes of the format chunk inside the file (16 for the fixed offsets);
  // 0 while closed.
  std::uint32_t GetFormatBytes() const { return FileData ? FormatBytes : 0; }

 private:
  std::uint8_t* FileData = nullptr;  // the read-only view of the whole file
  WAVEFORMATEX* Format = nullptr;    // inside the view
  std::uint32_t Position = 0;        // from the start of the file
  std::uint32_t DataSize = 0;
  std::uint32_t DataStart = 0;       // 44 in the canonical layout
  std::uint32_t FormatBytes = 0;     // the format chunk's size
};
