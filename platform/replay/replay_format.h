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
// Version 2 adds the checked frame mark (a frame mark with its checksum),
// which the writer puts down every kCheckedFrameEvery frames; version 1
// files read as they always did.
//
// The writer writes into a file of its own beside the target (created new,
// never one that was there) and writes each chunk out as soon as it is cut,
// after every checked frame or at about 64 KiB; a finished recording is
// renamed over the target, so a run that fails to write leaves the file that
// was there alone, and a run cut off (a crash, a kill) leaves every chunk it
// had cut in that file. A file whose last chunk is cut short or that has no
// End record reads as a cut-off recording: its complete chunks replay.
//
// Known limits: a recording is read whole into memory (kMaxFileBytes at most).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/intake.h"

namespace drelk::platform {

constexpr char kReplayMagic[8] = {'D', 'R', 'E', 'L', 'K', 'R', 'E', 'C'};
constexpr std::uint16_t kReplayVersion = 2;        // what the writer writes
constexpr std::uint16_t kReplayOldestVersion = 1;  // the reader reads from here to kReplayVersion
// Every this many frames (frame 0 first) the writer's frame mark carries the
// frame's checksum, and the chunk is cut and written out after it.
constexpr std::uint32_t kCheckedFrameEvery = 60;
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
  // Version 2: a file the game opened for reading: u8 1 opened (0 not
  // there or not readable), u32 its size (low 32 bits; 0 when not opened),
  // the name as the game gave it.
  FileOpened = 8,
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
  // Version 2: 6, a frame mark with the frame's u32 checksum, decodes as a
  // Frame record whose `checked` is set.
};
constexpr std::uint8_t kCheckedFrameTag = 6;

struct ReplayRecord {
  RecordTag tag = RecordTag::End;
  std::uint32_t value = 0;    // End: frames; Frame: checksum; Clock: the reading
  bool checked = false;       // Frame: `value` is the frame's checksum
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
  std::uint32_t frames = 0;  // from the End record, or the frame marks of a cut-off stream
  std::uint16_t version = 0;
  // The recorded run was cut off: the stream has no End record (the file
  // ends after a complete chunk or inside one, whose bytes are not used).
  bool cutOff = false;
};

// Reads and checks a whole file: mark, version, every chunk's length and
// CRC, every record, and the End record last, or a cut-off recording's
// complete chunks. False with one line of why (naming the file) when it is
// refused. Only a regular file is read (a pipe would hold the start).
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

// Builds the record stream a chunk at a time and writes each chunk out into
// the file beside the target (PartPath) as soon as it is cut.
class ReplayWriter {
 public:
  // Refuses a target that is there and is no regular file (a pipe, a
  // device, a folder); creates the file beside it and writes the header.
  bool Open(const std::string& path, bool checksums, std::string* why);
  // The next frame mark is to carry the frame's checksum.
  bool NextFrameChecked() const { return checksums_ || frames_ % kCheckedFrameEvery == 0; }
  void PutFrame(std::uint32_t checksum);
  void PutClock(std::uint32_t reading);
  void PutEvent(const PlatformEvent& event, std::uint32_t pumpDelta, bool outsidePump);
  void PutReading(DeviceReading kind, const void* bytes, std::size_t size);
  // Writes the End record and the last chunk, and renames the file over the
  // target. False when any write failed on the way: the target is then left
  // as it was, and why names the file that keeps what was written.
  bool Close(std::uint32_t frames, std::string* why);
  // The run is being cut off (the process ends now): the records so far go
  // out as a last chunk, with no End record, and the file is renamed over
  // the target. Only write, close and rename: safe in a signal handler while
  // no Put runs. False when it could not be done.
  bool CutOff();
  std::size_t BytesWritten() const { return written_; }
  // The file the chunks go to until the recording is complete.
  const std::string& PartPath() const { return partPath_; }
  // Drops the recording (the session was dropped): its file goes, the
  // target stays as it was.
  void Abandon();

 private:
  void FlushClock();
  void Varint(std::uint64_t v);
  void Byte(std::uint8_t b) { buffer_.push_back(b); }
  void EndRecord();
  void WriteChunk();
  bool WriteOut(const std::uint8_t* bytes, std::size_t size);
  bool Finish();

  int fd_ = -1;
  std::string path_;      // the target
  std::string partPath_;  // beside it, ours alone (created with O_EXCL)
  bool checksums_ = false;
  bool failed_ = false;
  int failedErrno_ = 0;
  std::uint32_t frames_ = 0;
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
