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
#pragma once

#include <cstdint>

#include "platform/dsound/dsound.h"
#include "platform/export.h"

class DRELK_API WaveFile {
 public:
  WaveFile() = default;
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  // 1 when the file is mapped and its data found, 0 otherwise (closed). An
  // open reader is closed first, whatever the outcome.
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

 private:
  std::uint8_t* FileData = nullptr;  // the read-only view of the whole file
  WAVEFORMATEX* Format = nullptr;    // inside the view
  std::uint32_t Position = 0;        // from the start of the file
  std::uint32_t DataSize = 0;
  std::uint32_t DataStart = 0;       // 44 in the canonical layout
};
