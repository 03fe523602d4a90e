// The recording file's writer and reader; see replay_format.h.
//
// Layer: platform, portable core (internal). The writer appends records to a
// chunk buffer kept at its capacity (no allocation per frame once it has
// grown) and writes a chunk when it passes kChunkTarget. The reader checks
// everything before the first record is used, so the replay itself meets
// only records that decode.
#include "platform/replay/replay_format.h"

#include <array>
#include <cerrno>
#include <cstring>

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
  out->tag = static_cast<RecordTag>(tag);
  std::uint32_t u = 0;
  bool ok = false;
  switch (out->tag) {
    case RecordTag::End:
      ok = c.Varint(&out->value);
      break;
    case RecordTag::Frame:
      out->value = 0;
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
  if (version != kReplayVersion) {
    *why = head + "recording format version " + std::to_string(version) + ", this program reads version " +
           std::to_string(kReplayVersion);
    return false;
  }
  if (flags & ~static_cast<unsigned>(kReplayFlagFrameChecksums)) {
    *why = head + "damaged: unknown flags in the header";
    return false;
  }
  out->checksums = (flags & kReplayFlagFrameChecksums) != 0;
  out->records.clear();
  std::size_t pos = kReplayHeaderBytes;
  while (pos < file.size()) {
    if (file.size() - pos < 4) {
      *why = head + "truncated at byte " + std::to_string(file.size());
      return false;
    }
    const std::uint32_t length = ReadU32(file.data() + pos);
    if (length == 0 || length > kMaxChunk) {
      *why = head + "damaged: a chunk at byte " + std::to_string(pos) + " has an impossible length";
      return false;
    }
    if (file.size() - pos - 4 < static_cast<std::size_t>(length) + 4) {
      *why = head + "truncated at byte " + std::to_string(file.size());
      return false;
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
    if (!DecodeRecord(s.data(), s.size(), &at, out->checksums, clock, &r)) {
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
        if (at != s.size() || r.value != frames) {
          *why = head + "damaged: the end record is not the last or miscounts the frames";
          return false;
        }
        out->frames = frames;
        return true;
    }
  }
  *why = head + "truncated: it has no end record (the recorded run did not finish)";
  return false;
}

bool LoadReplayFile(const std::string& path, ReplayStream* out, std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *why = "replay file " + path + ": cannot be opened: " + std::strerror(errno);
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[64 * 1024];
  bool tooLarge = false;
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, f);
    if (got == 0) break;
    if (bytes.size() + got > kMaxFileBytes) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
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

bool ReplayWriter::Open(const std::string& path, bool checksums, std::string* why) {
  Abandon();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    *why = "recording file " + path + ": cannot be created: " + std::strerror(errno);
    return false;
  }
  path_ = path;
  checksums_ = checksums;
  failed_ = false;
  clockPending_ = false;
  clockRepeats_ = 0;
  lastClock_ = 0;
  for (int i = 0; i < kDeviceReadingKinds; ++i) haveReading_[i] = false;
  buffer_.clear();
  buffer_.reserve(kChunkTarget + kMaxReadingBytes + 64);
  std::uint8_t header[kReplayHeaderBytes];
  std::memcpy(header, kReplayMagic, sizeof kReplayMagic);
  const std::uint16_t flags = checksums ? kReplayFlagFrameChecksums : 0;
  header[8] = kReplayVersion & 0xFF;
  header[9] = kReplayVersion >> 8;
  header[10] = flags & 0xFF;
  header[11] = flags >> 8;
  failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
  written_ = sizeof header;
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
  if (buffer_.empty() || !file_) return;
  std::uint8_t frame[4];
  WriteU32(frame, static_cast<std::uint32_t>(buffer_.size()));
  bool ok = std::fwrite(frame, 1, 4, file_) == 4;
  ok = ok && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
  WriteU32(frame, Crc32(buffer_.data(), buffer_.size()));
  ok = ok && std::fwrite(frame, 1, 4, file_) == 4;
  if (!ok) failed_ = true;
  written_ += buffer_.size() + 8;
  buffer_.clear();
}

void ReplayWriter::PutFrame(std::uint32_t checksum) {
  FlushClock();
  Byte(static_cast<std::uint8_t>(RecordTag::Frame));
  if (checksums_)
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(checksum >> (8 * i)));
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

bool ReplayWriter::Close(std::uint32_t frames, std::string* why) {
  if (!file_) return true;
  FlushClock();
  Byte(static_cast<std::uint8_t>(RecordTag::End));
  Varint(frames);
  WriteChunk();
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed) {
    *why = "recording file " + path_ + ": could not be written in full";
    return false;
  }
  return true;
}

void ReplayWriter::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  buffer_.clear();
}

}  // namespace drelk::platform
