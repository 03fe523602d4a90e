// The recording file: its records, the writer that makes it and the reader
// that checks it whole before a replay starts.
//
// Layer: platform, portable core (internal). Needs only the intake's event
// record (platform/intake.h). docs/replay-format.md describes the bytes.
//
// A recording is everything a run took from outside, in the order the core
// asked for it: each desktop event the intake handed on, each clock reading,
// each answer of a device (a joystick's list, open and state, a sound
// buffer's status), and a mark for each presented frame, so every record
// belongs to the frame after the last mark before it.
//
// File: the 8-byte mark "DRELKREC", the version (u16, little end), flags
// (u16: bit 0, each frame mark carries the frame's checksum), then chunks:
// u32 payload length (1 .. kMaxChunk), the payload, u32 CRC-32 of the
// payload. The payloads joined are the record stream, which ends with one End
// record. Numbers inside records are LEB128 varints (signed ones zig-zagged).
//
// Known limits: a recording is read whole into memory (kMaxFileBytes at most).
// A file cut short (a crash, a kill) has no End record and is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/intake.h"

namespace drelk::platform {

constexpr char kReplayMagic[8] = {'D', 'R', 'E', 'L', 'K', 'R', 'E', 'C'};
constexpr std::uint16_t kReplayVersion = 1;
constexpr std::uint16_t kReplayFlagFrameChecksums = 1;
constexpr std::size_t kReplayHeaderBytes = 12;
constexpr std::size_t kMaxChunk = 1u << 20;
constexpr std::size_t kMaxFileBytes = 256u << 20;
constexpr std::size_t kMaxReadingBytes = 4096;

// Which device answered: the generic record of a reading, so that a new
// device's answers need no new record kind and no new version.
enum class DeviceReading : std::uint8_t {
  JoystickStart = 1,    // 1 byte: the controller subsystem started
  JoystickDevices = 2,  // the attached controllers (see replay_joystick.cpp)
  JoystickOpen = 3,     // 1 byte: the controller opened
  JoystickRead = 4,     // 1 byte attached, then the raw state
  SoundStatus = 5,      // a sound buffer's status word, 4 bytes
  SoundPosition = 6,    // a sound buffer's play and write offsets, 4 bytes each
  KeyReads = 7,         // u32: key-state reads before the key event that follows
};
constexpr int kDeviceReadingKinds = 64;  // a reading's kind byte is below this

enum class RecordTag : std::uint8_t {
  End = 0,            // varint: frames presented in the run
  Frame = 1,          // a frame was presented; u32 checksum with the flag
  Clock = 2,          // zig-zag delta from the last reading, varint repeats after it
  Event = 3,          // varint pumps since the last event's, kind (bit 7: posted
                      // outside a pump), the kind's fields
  Reading = 4,        // kind, varint length, the bytes
  RepeatReading = 5,  // kind: the same bytes as that kind's last reading
};

struct ReplayRecord {
  RecordTag tag = RecordTag::End;
  std::uint32_t value = 0;    // End: frames; Frame: checksum; Clock: the reading
  std::uint32_t repeats = 0;  // Clock: further readings of the same value
  std::uint32_t pumpDelta = 0;
  bool outsidePump = false;
  PlatformEvent event;
  std::uint8_t device = 0;  // Reading, RepeatReading: a DeviceReading
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

// Decodes the record at *pos of the joined stream and moves *pos past it.
// `lastClock` is the reading the delta applies to. False when the bytes there
// are no whole, valid record; the stream is never read past `size`.
bool DecodeRecord(const std::uint8_t* data, std::size_t size, std::size_t* pos, bool checksums,
                  std::uint32_t lastClock, ReplayRecord* out);

// A checked recording: the joined record stream and its flags.
struct ReplayStream {
  std::vector<std::uint8_t> records;
  bool checksums = false;
  std::uint32_t frames = 0;  // from the End record
};

// Reads and checks a whole file: mark, version, every chunk's length and
// CRC, every record, and the End record last. False with one line of why
// (naming the file) when it is refused.
bool LoadReplayFile(const std::string& path, ReplayStream* out, std::string* why);
bool ParseReplayBytes(const std::vector<std::uint8_t>& file, const std::string& name, ReplayStream* out,
                      std::string* why);

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

// A u32 in the file's order (little end first), read from or written to 4 bytes.
inline std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void WriteU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Builds the record stream in memory and writes it out in chunks.
class ReplayWriter {
 public:
  // Opens (truncating) the file and writes the header.
  bool Open(const std::string& path, bool checksums, std::string* why);
  void PutFrame(std::uint32_t checksum);
  void PutClock(std::uint32_t reading);
  void PutEvent(const PlatformEvent& event, std::uint32_t pumpDelta, bool outsidePump);
  void PutReading(DeviceReading kind, const void* bytes, std::size_t size);
  // Writes the End record, the last chunk and closes the file. False when any
  // write failed on the way.
  bool Close(std::uint32_t frames, std::string* why);
  std::size_t BytesWritten() const { return written_; }
  // Closes without an End record (the session was dropped).
  void Abandon();

 private:
  void FlushClock();
  void Varint(std::uint64_t v);
  void Byte(std::uint8_t b) { buffer_.push_back(b); }
  void EndRecord();
  void WriteChunk();

  std::FILE* file_ = nullptr;
  std::string path_;
  bool checksums_ = false;
  bool failed_ = false;
  std::size_t written_ = 0;
  std::vector<std::uint8_t> buffer_;
  // The clock reading not yet written, kept to count its repeats.
  bool clockPending_ = false;
  std::uint32_t clockValue_ = 0;
  std::uint32_t clockRepeats_ = 0;
  std::uint32_t lastClock_ = 0;
  std::vector<std::uint8_t> lastReading_[kDeviceReadingKinds];
  bool haveReading_[kDeviceReadingKinds] = {};
};

}  // namespace drelk::platform
