// The recording and replay session; see replay.h.
//
// Layer: platform, portable core. Needs the video backend (its PumpEvents),
// the intake (to hand replayed events on) and the file's writer and reader.
// One session at a time, on the game's thread.
#include "platform/replay/replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ddraw/ddraw_state.h"

namespace drelk::platform {

ReplayMode g_replayMode = ReplayMode::Off;
void (*g_replayClockWatcher)(std::uint32_t reading) = nullptr;

namespace {

struct Recorder {
  ReplayWriter writer;
  std::uint32_t pumps = 0;
  std::uint32_t lastEventPump = 0;
  bool inPump = false;
  std::uint32_t keyReads = 0;  // key-state reads since the last record
};

struct Player {
  ReplayStream stream;
  std::size_t pos = 0;
  ReplayRecord head;
  bool atEnd = false;
  std::uint32_t clock = 0;          // the last clock value decoded
  std::uint32_t clockLeft = 0;      // readings the head Clock record still gives
  std::uint32_t keyReadsLeft = 0;   // key-state reads the head KeyReads record still counts
  std::uint32_t pumps = 0;
  std::uint32_t eventPump = 0;      // the pump the head Event belongs to
  std::uint32_t lastEventPump = 0;
  bool delivering = false;
  const std::uint8_t* lastReading[kDeviceReadingKinds] = {};
  std::size_t lastReadingSize[kDeviceReadingKinds] = {};
  // Paced: each clock reading is handed out no sooner than it came in the
  // recording, counted from the first.
  bool paced = false;
  bool paceStarted = false;
  std::uint32_t paceFirst = 0;
  std::chrono::steady_clock::time_point paceStart;
};

struct Session {
  Recorder recorder;
  Player player;
  ReplayOptions options;
  std::string path;
  int frames = 0;
  bool fromEnvironment = false;
  bool closePending = false;  // out of step: close the window at the next pump
  ReplayOutcome outcome;       // the session's, moved to `last` at its finish
  std::string unopened;        // replaying: the first file the game could not open, and why
  ReplayOutcome last;
  bool environmentIgnored = false;
};

Session& S() {
  static Session session;
  return session;
}

const char* TagName(const ReplayRecord& r, bool atEnd) {
  if (atEnd) return "its end";
  switch (r.tag) {
    case RecordTag::End:
      return "its end";
    case RecordTag::Frame:
      return "a presented frame";
    case RecordTag::Clock:
      return "a clock reading";
    case RecordTag::Event:
      return "a desktop event";
    case RecordTag::Reading:
    case RecordTag::RepeatReading:
      if (r.device == static_cast<std::uint8_t>(DeviceReading::KeyReads)) return "a key-state read";
      if (r.device == static_cast<std::uint8_t>(DeviceReading::FileOpened)) return "a file opened for reading";
      return "a device's answer";
  }
  return "a record";
}

bool IsKeyReads(const ReplayRecord& r) {
  return (r.tag == RecordTag::Reading || r.tag == RecordTag::RepeatReading) &&
         r.device == static_cast<std::uint8_t>(DeviceReading::KeyReads);
}

// Decodes the record at the player's position into its head. The stream was
// checked whole when it was loaded, so a failure here cannot happen; it is
// taken as the end all the same.
void NextHead(Player& p) {
  if (!DecodeRecord(p.stream.records.data(), p.stream.records.size(), &p.pos, p.stream.checksums, p.clock,
                    &p.head) ||
      p.head.tag == RecordTag::End) {
    p.atEnd = true;
    return;
  }
  if (p.head.tag == RecordTag::Clock) {
    p.clock = p.head.value;
    p.clockLeft = p.head.repeats + 1;
  } else if (p.head.tag == RecordTag::Event) {
    p.eventPump = p.lastEventPump + p.head.pumpDelta;
  } else if (IsKeyReads(p.head)) {
    const auto k = static_cast<std::uint8_t>(DeviceReading::KeyReads);
    if (p.head.tag == RecordTag::Reading) {
      p.lastReading[k] = p.head.bytes;
      p.lastReadingSize[k] = p.head.size;
    }
    // 0 (no count that decodes) puts the replay out of step at the read.
    p.keyReadsLeft = p.lastReadingSize[k] == 4 ? ReadU32(p.lastReading[k]) : 0;
  }
}

// What the replay knows of files that differed, for the outcome's line.
std::string FilesNote() {
  const Session& s = S();
  if (s.unopened.empty()) return std::string();
  return "; here the game could not open " + s.unopened +
         ": replay in the folder the run was recorded in, with the same files";
}

// A run that stopped early (a game stops on its fatal report when a file
// it needs is not there) after the game could not open a file: the cause.
std::string UnopenedCause() {
  const Session& s = S();
  return "replay of " + s.path + ": out of step at frame " + std::to_string(s.frames) +
         ": the game could not open " + s.unopened +
         ", so it did not run as recorded: replay in the folder the run was recorded in, with the same files";
}

// Ends the replay here: the live devices answer from now on and the window
// gets a close request at the next pump.
void LeaveRecording(std::string error) {
  Session& s = S();
  s.outcome.error = std::move(error);
  g_replayMode = ReplayMode::Off;
  s.closePending = true;
}

void OutOfStep(const char* asked) {
  Session& s = S();
  Player& p = s.player;
  if (p.atEnd && p.stream.cutOff) {
    // All the recording holds was replayed in step: where the recorded run
    // was cut off, the replay stops.
    s.outcome.cutOff = true;
    LeaveRecording("replay of " + s.path + ": the recording stops at frame " + std::to_string(s.frames) +
                   ", where the recorded run was cut off; replayed in step to there");
    return;
  }
  LeaveRecording("replay of " + s.path + ": out of step at frame " + std::to_string(s.frames) +
                 ": the game asked for " + asked + " where the recording has " + TagName(p.head, p.atEnd));
}

// Hands the core the head events that belong here: those posted outside a
// pump after the pumps counted so far (`inPump` false), or this pump's own.
void Deliver(bool inPump) {
  Player& p = S().player;
  while (g_replayMode == ReplayMode::Replaying && !p.atEnd && p.head.tag == RecordTag::Event &&
         p.head.outsidePump != inPump && p.eventPump == p.pumps) {
    const PlatformEvent event = p.head.event;
    p.lastEventPump = p.eventPump;
    NextHead(p);
    p.delivering = true;
    PostPlatformEvent(event);
    p.delivering = false;
  }
}

// The head record when it is of the kind asked for, else out of step.
bool Expect(RecordTag tag, const char* asked) {
  Deliver(false);
  if (g_replayMode != ReplayMode::Replaying) return false;
  Player& p = S().player;
  if (p.atEnd || p.head.tag != tag) {
    OutOfStep(asked);
    return false;
  }
  return true;
}

void BeginSession(const std::string& path, const ReplayOptions& options) {
  Session& s = S();
  s.path = path;
  s.unopened.clear();
  s.options = options;
  s.frames = 0;
  s.closePending = false;
  s.outcome = ReplayOutcome{};
}

void EndSession(bool ok, std::string error) {
  Session& s = S();
  s.outcome.ok = ok;
  s.outcome.error = std::move(error);
  s.outcome.frames = s.frames;
  s.last = std::move(s.outcome);
  s.outcome = ReplayOutcome{};
  s.player.stream = ReplayStream{};
  g_replayMode = ReplayMode::Off;
  s.fromEnvironment = false;
}

// Waits until the recorded reading is due. A wait is at most kMaxPaceMs: a
// clock set back or far forward in the recording costs no more than that.
void Pace(Player& p, std::uint32_t value) {
  constexpr std::uint32_t kMaxPaceMs = 5000;
  const auto now = std::chrono::steady_clock::now();
  if (!p.paceStarted) {
    p.paceStarted = true;
    p.paceFirst = value;
    p.paceStart = now;
    return;
  }
  const std::uint32_t due = value - p.paceFirst;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - p.paceStart).count();
  if (elapsed < 0 || due <= static_cast<std::uint64_t>(elapsed)) return;
  const std::uint32_t wait = due - static_cast<std::uint32_t>(elapsed);
  if (wait > kMaxPaceMs) {
    p.paceFirst = value;  // start counting again from here
    p.paceStart = now;
    return;
  }
  CurrentVideo().Wait(wait);
}

// Drops the session running, if any, leaving the last outcome alone.
void DropSession() {
  Session& s = S();
  s.recorder.writer.Abandon();
  s.player.stream = ReplayStream{};
  s.outcome = ReplayOutcome{};
  s.closePending = false;
  s.fromEnvironment = false;
  g_replayMode = ReplayMode::Off;
}

}  // namespace

// Hooks.

void ReplayPumpEvents() {
  Session& s = S();
  if (s.closePending) {
    s.closePending = false;
    PlatformEvent close;
    close.kind = PlatformEvent::Kind::Close;
    PostPlatformEvent(close);
  }
  if (g_replayMode == ReplayMode::Recording) {
    ++s.recorder.pumps;
    s.recorder.inPump = true;
    CurrentVideo().PumpEvents();
    s.recorder.inPump = false;
    return;
  }
  if (g_replayMode == ReplayMode::Replaying) {
    Deliver(false);
    ++s.player.pumps;
    Deliver(true);
  }
  // Replaying, the backend still pumps (a real window stays alive); the
  // intake sorts its events (ReplayTakesEventInSession).
  CurrentVideo().PumpEvents();
}

bool ReplayTakesEventInSession(const PlatformEvent& event) {
  Session& s = S();
  if (g_replayMode == ReplayMode::Replaying) {
    if (s.player.delivering) return true;
    switch (event.kind) {
      case PlatformEvent::Kind::Close:
        // Closed from the desktop: the run ends as a closed window ends it.
        // A game that could not open a file it needed has stopped by now
        // (its fatal report closes the window): that is the cause to name.
        s.outcome.error = s.unopened.empty() ? "replay of " + s.path + ": out of step at frame " +
                                                   std::to_string(s.frames) + ": the window was closed from the desktop"
                                             : UnopenedCause();
        g_replayMode = ReplayMode::Off;
        return true;
      case PlatformEvent::Kind::Minimised:
      case PlatformEvent::Kind::Restored:
        // The screen memory the core draws into went or came back (a
        // backend says so when the window's surface moves): the display
        // takes it, so that nothing is drawn into memory that has gone, but
        // the window hears nothing of it; the surfaces restore on the next
        // pass as they do after any loss, and the game's frames stay those
        // of the recording.
        SetDisplayHeld(event.kind == PlatformEvent::Kind::Restored);
        return false;
      default:
        return false;  // the recording is the input
    }
  }
  Recorder& r = s.recorder;
  if (!r.inPump && r.keyReads > 0) {
    // Read before it, with no record between: the count goes first.
    std::uint8_t count[4];
    WriteU32(count, r.keyReads);
    r.writer.PutReading(DeviceReading::KeyReads, count, sizeof count);
  }
  r.keyReads = 0;
  r.writer.PutEvent(event, r.pumps - r.lastEventPump, !r.inPump);
  r.lastEventPump = r.pumps;
  return true;
}

std::uint32_t ReplayClockInSession(std::uint32_t live) {
  if (g_replayMode == ReplayMode::Recording) {
    S().recorder.keyReads = 0;
    S().recorder.writer.PutClock(live);
    return live;
  }
  if (!Expect(RecordTag::Clock, "a clock reading")) return live;
  Player& p = S().player;
  const std::uint32_t value = p.clock;
  if (--p.clockLeft == 0) NextHead(p);
  if (S().options.eachClock) S().options.eachClock(value);
  if (g_replayClockWatcher) g_replayClockWatcher(value);
  if (p.paced) Pace(p, value);
  return value;
}

void ReplayFrameInSession(const FrameView& frame) {
  Session& s = S();
  const auto sumOf = [&frame] {
    return FrameChecksum(frame.pixels, frame.pitch, frame.width, frame.height, frame.bitsPerPixel);
  };
  std::uint32_t sum = 0;
  bool summed = false;
  if (g_replayMode == ReplayMode::Recording) {
    s.recorder.keyReads = 0;
    summed = s.options.keepChecksums || s.recorder.writer.NextFrameChecked();
    if (summed) sum = sumOf();
    s.recorder.writer.PutFrame(sum);
  } else {
    if (!Expect(RecordTag::Frame, "a presented frame")) return;
    Player& p = s.player;
    const bool lastOfReplay = static_cast<std::uint32_t>(s.frames) + 1 == p.stream.frames;
    summed = s.options.keepChecksums || lastOfReplay || p.head.checked;
    if (summed) sum = sumOf();
    if (p.head.checked && p.head.value != sum) {
      LeaveRecording("replay of " + s.path + ": out of step at frame " + std::to_string(s.frames) +
                     ": the picture differs from the recorded one" +
                     (s.unopened.empty() ? std::string(" (did the game read other files, or run in another folder?)")
                                         : FilesNote()));
      return;
    }
    NextHead(p);
    if (lastOfReplay) s.outcome.lastChecksum = sum;
  }
  if (s.options.keepChecksums) s.outcome.checksums.push_back(sum);
  if (s.options.eachFrame) s.options.eachFrame(s.frames, frame);
  ++s.frames;
}

void RecordReading(DeviceReading kind, const void* bytes, std::size_t size) {
  if (g_replayMode != ReplayMode::Recording) return;
  S().recorder.keyReads = 0;
  S().recorder.writer.PutReading(kind, bytes, size);
}

void ReplayKeyStateReadInSession() {
  Session& s = S();
  if (g_replayMode == ReplayMode::Recording) {
    if (s.recorder.keyReads < 0xFFFFFFFFu) ++s.recorder.keyReads;
    return;
  }
  // The keys set before this read, then this read counted off the keys
  // still to come.
  Deliver(false);
  Player& p = s.player;
  if (g_replayMode != ReplayMode::Replaying || p.atEnd || !IsKeyReads(p.head)) return;
  if (p.keyReadsLeft == 0) {
    ReplayReadingRefused("key-state reads as a count");
    return;
  }
  if (--p.keyReadsLeft == 0) NextHead(p);
}

bool ReplayedReading(DeviceReading kind, const std::uint8_t** bytes, std::size_t* size) {
  Deliver(false);
  if (g_replayMode != ReplayMode::Replaying) return false;
  Player& p = S().player;
  const auto k = static_cast<std::uint8_t>(kind);
  const bool reading = !p.atEnd && (p.head.tag == RecordTag::Reading || p.head.tag == RecordTag::RepeatReading);
  if (!reading || p.head.device != k) {
    OutOfStep(kind == DeviceReading::FileOpened ? "a file opened for reading" : "a device's answer");
    return false;
  }
  if (p.head.tag == RecordTag::Reading) {
    p.lastReading[k] = p.head.bytes;
    p.lastReadingSize[k] = p.head.size;
  }
  *bytes = p.lastReading[k];
  *size = p.lastReadingSize[k];
  NextHead(p);
  return true;
}

void ReplayFileOpenedInSession(const char* name, bool opened, int error, std::uint64_t size) {
  Session& s = S();
  const char* shown = name ? name : "";
  const std::size_t nameBytes = std::min<std::size_t>(std::strlen(shown), kMaxReadingBytes - 5);
  std::uint8_t answer[kMaxReadingBytes];
  answer[0] = opened ? 1 : 0;
  WriteU32(answer + 1, opened ? static_cast<std::uint32_t>(size) : 0);
  std::memcpy(answer + 5, shown, nameBytes);
  const std::size_t answerBytes = 5 + nameBytes;
  if (g_replayMode == ReplayMode::Recording) {
    RecordReading(DeviceReading::FileOpened, answer, answerBytes);
    return;
  }
  if (!opened && s.unopened.empty()) s.unopened = std::string(shown) + " (" + std::strerror(error) + ")";
  if (s.player.stream.version < 2) return;  // not recorded before version 2
  const std::uint8_t* recorded = nullptr;
  std::size_t recordedSize = 0;
  if (!ReplayedReading(DeviceReading::FileOpened, &recorded, &recordedSize)) return;
  if (recordedSize == answerBytes && std::memcmp(recorded, answer, answerBytes) == 0) return;
  const auto said = [](const std::uint8_t* bytes, std::size_t count) {
    if (count < 5) return std::string("?");
    const std::string named(reinterpret_cast<const char*>(bytes + 5), count - 5);
    return bytes[0] ? named + " (" + std::to_string(ReadU32(bytes + 1)) + " bytes)" : named + " (not there)";
  };
  const std::string here = opened ? std::string(shown) + " (" + std::to_string(static_cast<std::uint32_t>(size)) +
                                        " bytes)"
                                  : std::string(shown) + " (" + std::strerror(error) + ")";
  LeaveRecording("replay of " + s.path + ": out of step at frame " + std::to_string(s.frames) +
                 ": the game read other files: here it opened " + here + " where the recorded run opened " +
                 said(recorded, recordedSize) + "; replay in the folder the run was recorded in, with the same files");
}

bool CutOffRecording() {
  Session& s = S();
  if (g_replayMode != ReplayMode::Recording) return false;
  g_replayMode = ReplayMode::Off;
  return s.recorder.writer.CutOff();
}

void ReplayReadingRefused(const char* what) {
  if (g_replayMode == ReplayMode::Replaying) OutOfStep(what);
}

void ReplayDeviceReading(DeviceReading kind, void* bytes, std::size_t size) {
  if (g_replayMode == ReplayMode::Off) return;
  if (g_replayMode == ReplayMode::Recording) {
    RecordReading(kind, bytes, size);
    return;
  }
  const std::uint8_t* recorded = nullptr;
  std::size_t recordedSize = 0;
  if (!ReplayedReading(kind, &recorded, &recordedSize)) return;
  if (recordedSize != size) {
    ReplayReadingRefused("a device's answer of another size");
    return;
  }
  if (size) std::memcpy(bytes, recorded, size);
}

// Sessions.

bool StartRecording(const std::string& path, const ReplayOptions& options, std::string* why) {
  Session& s = S();
  DropSession();
  if (!s.recorder.writer.Open(path, options.frameChecksums, why)) return false;
  BeginSession(path, options);
  s.recorder.pumps = 0;
  s.recorder.lastEventPump = 0;
  s.recorder.inPump = false;
  s.recorder.keyReads = 0;
  g_replayMode = ReplayMode::Recording;
  return true;
}

bool StartReplay(const std::string& path, const ReplayOptions& options, std::string* why) {
  Session& s = S();
  DropSession();
  Player& p = s.player;
  p = Player{};
  if (!LoadReplayFile(path, &p.stream, why)) return false;
  BeginSession(path, options);
  s.outcome.replayed = true;
  s.outcome.recordedFrames = static_cast<int>(p.stream.frames);
  NextHead(p);
  g_replayMode = ReplayMode::Replaying;
  return true;
}

bool StartSessionFromEnvironment(std::string* why) {
  Session& s = S();
  if (s.environmentIgnored || g_replayMode != ReplayMode::Off) return true;
  const char* record = std::getenv("DRELK_RECORD");
  const char* replay = std::getenv("DRELK_REPLAY");
  if (record && !*record) record = nullptr;
  if (replay && !*replay) replay = nullptr;
  if (record && replay) {
    *why = "DRELK_RECORD and DRELK_REPLAY are both set: a run either records or replays";
    return false;
  }
  bool ok = true;
  if (record) ok = StartRecording(record, ReplayOptions{}, why);
  if (replay) ok = StartReplay(replay, ReplayOptions{}, why);
  // The program's replay shows the session at the pace it was played;
  // a test's replay (the test API) runs as fast as the frames go.
  if (replay && ok) s.player.paced = true;
  s.fromEnvironment = ok && (record || replay);
  return ok;
}

bool FinishReplaySession(std::string* why) {
  Session& s = S();
  const bool fromEnvironment = s.fromEnvironment;
  if (g_replayMode == ReplayMode::Recording) {
    std::string error;
    const bool ok = s.recorder.writer.Close(static_cast<std::uint32_t>(s.frames), &error);
    s.outcome.fileBytes = s.recorder.writer.BytesWritten();
    EndSession(ok, error);
  } else if (s.outcome.replayed) {
    // Events posted after the last reading (outside a pump) come now.
    Deliver(false);
    std::string error = s.outcome.error;
    if (error.empty() && !s.player.atEnd)
      error = s.unopened.empty() ? "replay of " + s.path + ": the run ended at frame " + std::to_string(s.frames) +
                                       ", before the recording's end at frame " +
                                       std::to_string(s.outcome.recordedFrames)
                                 : UnopenedCause();
    // A cut-off recording replayed to its last record: the game went on
    // from there, but the recording stops.
    if (error.empty() && s.player.stream.cutOff) {
      s.outcome.cutOff = true;
      error = "replay of " + s.path + ": the recording stops at frame " + std::to_string(s.frames) +
              ", where the recorded run was cut off; replayed in step to there";
    }
    EndSession(error.empty(), error);
    if (fromEnvironment && s.last.ok)
      std::fprintf(stderr, "replay of %s: %d frames, ended where the recording did; last frame checksum 0x%08x\n",
                   s.path.c_str(), s.last.frames, static_cast<unsigned>(s.last.lastChecksum));
  } else {
    return true;
  }
  if (!s.last.ok) *why = s.last.error;
  return s.last.ok;
}

void ResetReplaySession() {
  Session& s = S();
  DropSession();
  s.last = ReplayOutcome{};
  s.environmentIgnored = true;
}

bool ReplayEnvironmentIgnored() { return S().environmentIgnored; }

const ReplayOutcome& LastReplayOutcome() { return S().last; }

std::uint32_t FrameChecksum(const void* pixels, int pitch, int width, int height, int bitsPerPixel) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(width) << 40) ^
                    (static_cast<std::uint64_t>(height) << 16) ^ static_cast<std::uint64_t>(bitsPerPixel);
  if (!pixels || width <= 0 || height <= 0) return static_cast<std::uint32_t>(h ^ (h >> 32));
  const std::size_t rowBytes = static_cast<std::size_t>(width) * (bitsPerPixel / 8);
  for (int y = 0; y < height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch;
    std::size_t x = 0;
    for (; x + 8 <= rowBytes; x += 8) {
      std::uint64_t w;
      std::memcpy(&w, row + x, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    for (; x < rowBytes; ++x) h = (h ^ row[x]) * 0x100000001B3ull;
  }
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace drelk::platform
