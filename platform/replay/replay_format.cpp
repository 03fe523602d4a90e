// The recording file's writer and reader; see replay_format.h.
//
// Layer: platform, portable core (internal). The writer appends records to a
// chunk buffer kept at its capacity (no allocation per frame once it has
// grown) and writes a chunk when it passes kChunkTarget. The reader checks
// everything before the first record is used, so the replay itself meets
// only records that decode.
#include "platform/replay/replay_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/diagnostics.h"

namespace drelk::platform {

namespace {

constexpr std::size_t kChunkTarget = 64u * 1024u;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t ZigZag(std::int32_t v) {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(-(static_cast<std::int64_t>(v) < 0));
}
std::int32_t UnZigZag(std::uint32_t v) {
  return static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1u)));
}

// A bounded reader over the joined stream: every read checks the end first.
struct Cursor {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;

  bool Byte(std::uint8_t* out) {
    if (pos >= size) return false;
    *out = data[pos++];
    return true;
  }
  // A varint of at most 32 bits: five bytes, the last holding 4 bits.
  bool Varint(std::uint32_t* out) {
    std::uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
      std::uint8_t b = 0;
      if (!Byte(&b)) return false;
      if (i == 4 && b > 0x0F) return false;
      v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) {
        *out = v;
        return true;
      }
    }
    return false;
  }
  bool Signed(int* out) {
    std::uint32_t v = 0;
    if (!Varint(&v)) return false;
    *out = UnZigZag(v);
    return true;
  }
  bool U32(std::uint32_t* out) {
    if (pos > size || size - pos < 4) return false;
    *out = ReadU32(data + pos);
    pos += 4;
    return true;
  }
};

using Kind = PlatformEvent::Kind;
constexpr std::uint8_t kLastKind = static_cast<std::uint8_t>(Kind::Restored);

bool DecodeEvent(Cursor& c, ReplayRecord* out) {
  std::uint8_t kind = 0;
  if (!c.Varint(&out->pumpDelta) || !c.Byte(&kind)) return false;
  out->outsidePump = (kind & 0x80) != 0;
  kind &= 0x7F;
  if (kind > kLastKind) return false;
  PlatformEvent& e = out->event;
  e = PlatformEvent{};
  e.kind = static_cast<Kind>(kind);
  std::uint32_t u = 0;
  std::uint8_t b = 0;
  switch (e.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
      if (!c.Varint(&u) || u > 0xFF) return false;
      e.vk = static_cast<int>(u);
      return true;
    case Kind::Char:
      return c.Byte(&e.ch);
    case Kind::MouseMove:
      return c.Signed(&e.x) && c.Signed(&e.y);
    case Kind::MouseButton:
      if (!c.Byte(&b) || b > 1) return false;
      e.button = b;
      if (!c.Byte(&b) || b > 3) return false;
      e.down = (b & 1) != 0;
      e.doubleClick = (b & 2) != 0;
      return c.Signed(&e.x) && c.Signed(&e.y);
    case Kind::Close:
    case Kind::Minimised:
    case Kind::Restored:
      return true;
  }
  return false;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool DecodeRecord(const std::uint8_t* data, std::size_t size, std::size_t* pos, bool checksums,
                  std::uint32_t lastClock, ReplayRecord* out) {
  Cursor c{data, size, *pos};
  std::uint8_t tag = 0;
  if (!c.Byte(&tag)) return false;
  if (tag == kCheckedFrameTag) {
    out->tag = RecordTag::Frame;
    out->checked = true;
    if (!c.U32(&out->value)) return false;
    *pos = c.pos;
    return true;
  }
  out->tag = static_cast<RecordTag>(tag);
  std::uint32_t u = 0;
  bool ok = false;
  switch (out->tag) {
    case RecordTag::End:
      ok = c.Varint(&out->value);
      break;
    case RecordTag::Frame:
      out->value = 0;
      out->checked = checksums;
      ok = !checksums || c.U32(&out->value);
      break;
    case RecordTag::Clock:
      ok = c.Varint(&u) && c.Varint(&out->repeats);
      out->value = lastClock + static_cast<std::uint32_t>(UnZigZag(u));
      break;
    case RecordTag::Event:
      ok = DecodeEvent(c, out);
      break;
    case RecordTag::Reading:
      ok = c.Byte(&out->device) && out->device < kDeviceReadingKinds && c.Varint(&u) && u <= kMaxReadingBytes &&
           u <= c.size - c.pos;
      if (ok) {
        out->bytes = c.data + c.pos;
        out->size = u;
        c.pos += u;
      }
      break;
    case RecordTag::RepeatReading:
      ok = c.Byte(&out->device) && out->device < kDeviceReadingKinds;
      break;
  }
  if (ok) *pos = c.pos;
  return ok;
}

bool ParseReplayBytes(const std::vector<std::uint8_t>& file, const std::string& name, ReplayStream* out,
                      std::string* why) {
  const std::string head = "replay file " + name + ": ";
  if (file.size() < kReplayHeaderBytes || std::memcmp(file.data(), kReplayMagic, sizeof kReplayMagic) != 0) {
    *why = head + "not a Drelk recording";
    return false;
  }
  const unsigned version = file[8] | static_cast<unsigned>(file[9]) << 8;
  const unsigned flags = file[10] | static_cast<unsigned>(file[11]) << 8;
  if (version < kReplayOldestVersion || version > kReplayVersion) {
    *why = head + "recording format version " + std::to_string(version) + ", this program reads versions " +
           std::to_string(kReplayOldestVersion) + " to " + std::to_string(kReplayVersion);
    return false;
  }
  if (flags & ~static_cast<unsigned>(kReplayFlagFrameChecksums)) {
    *why = head + "damaged: unknown flags in the header";
    return false;
  }
  out->version = static_cast<std::uint16_t>(version);
  out->checksums = (flags & kReplayFlagFrameChecksums) != 0;
  out->cutOff = false;
  out->records.clear();
  // The chunks, up to the end or to a last chunk cut short (a run cut off
  // while it was being written): that one's bytes are not used.
  std::size_t pos = kReplayHeaderBytes;
  std::size_t cutAt = 0;  // where a chunk cut short starts; 0: none
  while (pos < file.size()) {
    if (file.size() - pos < 4) {
      cutAt = pos;
      break;
    }
    const std::uint32_t length = ReadU32(file.data() + pos);
    if (length == 0 || length > kMaxChunk) {
      *why = head + "damaged: a chunk at byte " + std::to_string(pos) + " has an impossible length";
      return false;
    }
    if (file.size() - pos - 4 < static_cast<std::size_t>(length) + 4) {
      cutAt = pos;
      break;
    }
    const std::uint8_t* payload = file.data() + pos + 4;
    if (Crc32(payload, length) != ReadU32(payload + length)) {
      *why = head + "damaged: the chunk at byte " + std::to_string(pos) + " fails its check";
      return false;
    }
    out->records.insert(out->records.end(), payload, payload + length);
    pos += 4 + static_cast<std::size_t>(length) + 4;
  }

  // Every record decodes, the repeated readings have a reading to repeat,
  // and the stream ends with its End record, whose frame count is right.
  bool seen[kDeviceReadingKinds] = {};
  std::uint32_t frames = 0;
  std::uint32_t clock = 0;
  std::size_t at = 0;
  const std::vector<std::uint8_t>& s = out->records;
  while (at < s.size()) {
    ReplayRecord r;
    const std::size_t start = at;
    if ((out->version < 2 && s[at] == kCheckedFrameTag) ||
        !DecodeRecord(s.data(), s.size(), &at, out->checksums, clock, &r)) {
      *why = head + "damaged: record " + std::to_string(start) + " of the stream does not decode";
      return false;
    }
    switch (r.tag) {
      case RecordTag::Frame:
        ++frames;
        break;
      case RecordTag::Clock:
        clock = r.value;
        break;
      case RecordTag::Reading:
        seen[r.device] = true;
        break;
      case RecordTag::RepeatReading:
        if (!seen[r.device]) {
          *why = head + "damaged: a repeated reading with none before it";
          return false;
        }
        break;
      case RecordTag::Event:
        break;
      case RecordTag::End:
        if (at != s.size() || r.value != frames || cutAt != 0) {
          *why = head + "damaged: the end record is not the last or miscounts the frames";
          return false;
        }
        out->frames = frames;
        return true;
    }
  }
  // No End record: the recorded run was cut off. Its complete chunks replay;
  // a file with none has nothing to replay.
  if (s.empty()) {
    *why = cutAt != 0 ? head + "truncated at byte " + std::to_string(file.size()) +
                            ": not one complete chunk (the recorded run was cut off at its start)"
                      : head + "truncated: it has no end record and no records (the recorded run was cut off at "
                               "its start)";
    return false;
  }
  out->cutOff = true;
  out->frames = frames;
  return true;
}

bool LoadReplayFile(const std::string& path, ReplayStream* out, std::string* why) {
  // Opened without waiting (a pipe with no writer would hold the open for
  // ever), then refused unless it is a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *why = "replay file " + path + ": cannot be opened: " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *why = "replay file " + path + ": not a regular file (a pipe, a device or a folder): a recording is read from a file";
    return false;
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
    ::close(fd);
    *why = "replay file " + path + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[64 * 1024];
  bool tooLarge = false;
  bool readError = false;
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      readError = true;
      break;
    }
    if (got == 0) break;
    const auto n = static_cast<std::size_t>(got);
    if (bytes.size() + n > kMaxFileBytes) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), block, block + n);
  }
  ::close(fd);
  if (readError) {
    *why = "replay file " + path + ": read error";
    return false;
  }
  if (tooLarge) {
    *why = "replay file " + path + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  return ParseReplayBytes(bytes, path, out, why);
}

// The writer.

namespace {

// The target, through a symbolic link to the file it names (the recording
// replaces that file, as writing through the link would), and whether it is
// there and no regular file.
bool ResolveTarget(const std::string& path, std::string* target, std::string* why) {
  *target = path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return true;  // not there yet
  if (S_ISLNK(info.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real) {
      *target = real;
      std::free(real);
    }
    if (::stat(target->c_str(), &info) != 0) return true;  // a link to nothing yet
  }
  if (!S_ISREG(info.st_mode)) {
    *why = "recording file " + path +
           ": not a regular file (a pipe, a device or a folder): a recording is written to a file";
    return false;
  }
  return true;
}

}  // namespace

bool ReplayWriter::Open(const std::string& path, bool checksums, std::string* why) {
  Abandon();
  std::string target;
  if (!ResolveTarget(path, &target, why)) return false;
  // A name of our own beside the target, made new: never a file that was
  // there, and never one another run is writing.
  std::string part;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // Appended piece by piece: GCC 12 at -O3 takes `"-" + std::to_string(n)`
    // inside the conditional for an overlapping copy (-Werror=restrict).
    part = target + "." + std::to_string(::getpid());
    if (attempt) {
      part += '-';
      part += std::to_string(attempt);
    }
    part += ".part";
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *why = "recording file " + path + ": cannot be created: " + std::strerror(errno);
    return false;
  }
  fd_ = fd;
  path_ = target;
  partPath_ = part;
  checksums_ = checksums;
  failed_ = false;
  failedErrno_ = 0;
  frames_ = 0;
  clockPending_ = false;
  clockRepeats_ = 0;
  lastClock_ = 0;
  for (int i = 0; i < kDeviceReadingKinds; ++i) haveReading_[i] = false;
  buffer_.clear();
  buffer_.reserve(kChunkTarget + kMaxReadingBytes + 256);
  std::uint8_t header[kReplayHeaderBytes];
  std::memcpy(header, kReplayMagic, sizeof kReplayMagic);
  const std::uint16_t flags = checksums ? kReplayFlagFrameChecksums : 0;
  header[8] = kReplayVersion & 0xFF;
  header[9] = kReplayVersion >> 8;
  header[10] = flags & 0xFF;
  header[11] = flags >> 8;
  written_ = 0;
  // A disk that cannot take even the header is known now, before the run.
  if (!WriteOut(header, sizeof header)) {
    *why = "recording file " + path + ": cannot be written: " + std::strerror(failedErrno_);
    Abandon();
    return false;
  }
  return true;
}

bool ReplayWriter::WriteOut(const std::uint8_t* bytes, std::size_t size) {
  if (failed_ || fd_ < 0) return false;
  // A full disk, as tests make it: the platform's file calls fail alike.
  if (ShouldFail("WriteFile")) {
    failed_ = true;
    failedErrno_ = ENOSPC;
    return false;
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      failedErrno_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += size;
  return true;
}

void ReplayWriter::Varint(std::uint64_t v) {
  while (v >= 0x80) {
    Byte(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  Byte(static_cast<std::uint8_t>(v));
}

void ReplayWriter::FlushClock() {
  if (!clockPending_) return;
  clockPending_ = false;
  Byte(static_cast<std::uint8_t>(RecordTag::Clock));
  Varint(ZigZag(static_cast<std::int32_t>(clockValue_ - lastClock_)));
  Varint(clockRepeats_);
  lastClock_ = clockValue_;
}

void ReplayWriter::EndRecord() {
  if (buffer_.size() >= kChunkTarget) WriteChunk();
}

void ReplayWriter::WriteChunk() {
  if (buffer_.empty() || fd_ < 0) return;
  // One write for the chunk, so a run cut off mid-way leaves it whole or
  // cut short, never a gap. After a failed write nothing more goes out: the
  // file stays readable up to the last whole chunk.
  const std::size_t size = buffer_.size();
  std::uint8_t length[4];
  WriteU32(length, static_cast<std::uint32_t>(size));
  const std::uint32_t crc = Crc32(buffer_.data(), size);
  buffer_.insert(buffer_.begin(), length, length + 4);  // within the capacity reserved
  for (int i = 0; i < 4; ++i) buffer_.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void ReplayWriter::PutFrame(std::uint32_t checksum) {
  FlushClock();
  const bool checked = NextFrameChecked();
  const bool cut = frames_ % kCheckedFrameEvery == 0;
  ++frames_;
  if (checksums_) {
    Byte(static_cast<std::uint8_t>(RecordTag::Frame));
  } else if (checked) {
    Byte(kCheckedFrameTag);
  } else {
    Byte(static_cast<std::uint8_t>(RecordTag::Frame));
    EndRecord();
    return;
  }
  for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(checksum >> (8 * i)));
  // Cut at each checked frame: a run cut off keeps all but its last frames.
  if (cut)
    WriteChunk();
  else
    EndRecord();
}

void ReplayWriter::PutClock(std::uint32_t reading) {
  if (clockPending_ && reading == clockValue_ && clockRepeats_ < 0xFFFFFFFFu) {
    ++clockRepeats_;
    return;
  }
  FlushClock();
  clockPending_ = true;
  clockValue_ = reading;
  clockRepeats_ = 0;
  EndRecord();
}

void ReplayWriter::PutEvent(const PlatformEvent& e, std::uint32_t pumpDelta, bool outsidePump) {
  FlushClock();
  Byte(static_cast<std::uint8_t>(RecordTag::Event));
  Varint(pumpDelta);
  Byte(static_cast<std::uint8_t>(static_cast<std::uint8_t>(e.kind) | (outsidePump ? 0x80 : 0)));
  switch (e.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
      Varint(static_cast<std::uint32_t>(e.vk) & 0xFF);
      break;
    case Kind::Char:
      Byte(e.ch);
      break;
    case Kind::MouseMove:
      Varint(ZigZag(e.x));
      Varint(ZigZag(e.y));
      break;
    case Kind::MouseButton:
      Byte(e.button == 0 ? 0 : 1);
      Byte(static_cast<std::uint8_t>((e.down ? 1 : 0) | (e.doubleClick ? 2 : 0)));
      Varint(ZigZag(e.x));
      Varint(ZigZag(e.y));
      break;
    case Kind::Close:
    case Kind::Minimised:
    case Kind::Restored:
      break;
  }
  EndRecord();
}

void ReplayWriter::PutReading(DeviceReading kind, const void* bytes, std::size_t size) {
  FlushClock();
  const auto k = static_cast<std::uint8_t>(kind);
  if (size > kMaxReadingBytes) size = kMaxReadingBytes;
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::vector<std::uint8_t>& last = lastReading_[k];
  if (haveReading_[k] && last.size() == size && (size == 0 || std::memcmp(last.data(), p, size) == 0)) {
    Byte(static_cast<std::uint8_t>(RecordTag::RepeatReading));
    Byte(k);
  } else {
    Byte(static_cast<std::uint8_t>(RecordTag::Reading));
    Byte(k);
    Varint(size);
    buffer_.insert(buffer_.end(), p, p + size);
    last.assign(p, p + size);
    haveReading_[k] = true;
  }
  EndRecord();
}

bool ReplayWriter::Finish() {
  bool ok = !failed_;
  if (ok && ::fsync(fd_) != 0) {
    ok = false;
    failedErrno_ = errno;
  }
  if (::close(fd_) != 0 && ok) {
    ok = false;
    failedErrno_ = errno;
  }
  fd_ = -1;
  if (ok && ShouldFail("MoveFileExA")) {
    ok = false;
    failedErrno_ = EIO;
  } else if (ok && ::rename(partPath_.c_str(), path_.c_str()) != 0) {
    ok = false;
    failedErrno_ = errno;
  }
  if (!ok) failed_ = true;
  return ok;
}

bool ReplayWriter::Close(std::uint32_t frames, std::string* why) {
  if (fd_ < 0) return true;
  FlushClock();
  Byte(static_cast<std::uint8_t>(RecordTag::End));
  Varint(frames);
  WriteChunk();
  if (!Finish()) {
    *why = "recording file " + path_ + ": could not be written in full (" + std::strerror(failedErrno_) + "); " +
           path_ + " was left as it was, and what was written is in " + partPath_;
    return false;
  }
  return true;
}

bool ReplayWriter::CutOff() {
  if (fd_ < 0) return false;
  // FlushClock's record fits the capacity that Open reserved: no allocation.
  FlushClock();
  WriteChunk();
  return Finish();
}

void ReplayWriter::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(partPath_.c_str());
  }
  fd_ = -1;
  buffer_.clear();
}

}  // namespace drelk::platform
