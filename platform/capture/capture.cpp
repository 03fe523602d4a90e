// Capture: the replay's frames and the mixer's samples, in step with the
// recording's clock, into the encoder; see capture.h.
//
// Layer: platform (capture). Needs the replay session and its reader, the
// headless video and audio drivers and the encoder. Sees no FFmpeg.
#include "platform/capture/capture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/joystick.h"
#include "platform/backend/video.h"
#include "platform/capture/encoder.h"
#include "platform/ddraw/ddraw_state.h"
#include "platform/replay/paced_sound.h"
#include "platform/replay/replay.h"
#include "platform/replay/replay_format.h"

namespace drelk::platform {

namespace {

struct KindName {
  const char* extension;
  CaptureKind kind;
};
constexpr KindName kKinds[] = {{".mp4", CaptureKind::Mp4},
                               {".webm", CaptureKind::Webm},
                               {".mkv", CaptureKind::Mkv},
                               {".gif", CaptureKind::Gif},
                               {".apng", CaptureKind::Apng}};

constexpr int kDefaultFps = 60;
constexpr int kDefaultGifFps = 50;
constexpr int kMaxFps = 240;
constexpr int kMaxScale = 8;
constexpr int kDefaultQuality = 75;

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void CaptureInterrupted(int) { g_interrupted = 1; }

struct Capture {
  bool running = false;
  CaptureRequest request;
  CaptureKind kind = CaptureKind::Mkv;
  int fps = kDefaultFps;
  bool begun = false;
  bool failed = false;
  std::string error;

  // The session's time: ms from the first clock reading, never going back.
  SoundPacing pacing;  // the session's time by its clock, and the sound pulled
  std::int64_t expectedFrames = 0;  // from the recording's clock readings

  // The last presented frame, read where the display keeps it (the primary
  // surface) when a video frame falls due at the next clock reading: no copy
  // a present, as a game presents many more frames than the video takes.
  FrameView presented;
  bool fresh = false;       // presented since the encoder last took a picture
  bool copied = false;      // `presented` points into `kept`: its memory went
  std::vector<std::uint8_t> kept;
  bool pictureSent = false; // the encoder holds a picture to repeat
  std::vector<std::uint8_t> black;  // the picture before the first present
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  std::int64_t blackOwed = 0;  // video frames due before the first present
  std::int64_t framesOut = 0;

  int rate = 0;
  std::vector<std::int16_t> pulled;       // a block from the mixer
  std::vector<std::int16_t> earlySound;   // pulled before the encoder began

  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point lastProgress;
  struct sigaction oldInterrupt {};
  bool handlerSet = false;
};

Capture& C() {
  static Capture capture;
  return capture;
}

// Apart from the rest, which starts afresh for each capture.
CaptureEncoder& Encoder() {
  static CaptureEncoder encoder;
  return encoder;
}

CaptureOutcome g_last;

bool ParseWhole(const char* text, int low, int high, int* out) {
  if (!text || !*text) return false;
  long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > high) return false;
  }
  if (value < low) return false;
  *out = static_cast<int>(value);
  return true;
}

bool GifRate(int fps) { return fps <= 50 && 100 % fps == 0; }

// The recording's video frames: those before its last clock reading's time
// from the first. Read through the recording's own reader.
std::int64_t ExpectedFrames(const ReplayStream& stream, int fps) {
  std::size_t pos = 0;
  std::uint32_t clock = 0;
  bool have = false;
  std::uint32_t last = 0;
  std::int64_t span = 0;
  ReplayRecord record;
  while (DecodeRecord(stream.records.data(), stream.records.size(), &pos, stream.checksums, clock, &record) &&
         record.tag != RecordTag::End) {
    if (record.tag != RecordTag::Clock) continue;
    clock = record.value;
    if (have) {
      const auto step = static_cast<std::int32_t>(record.value - last);
      if (step > 0) span += step;
    }
    have = true;
    last = record.value;
  }
  return (span * fps + 999) / 1000;
}

void RestoreInterrupt() {
  Capture& c = C();
  if (c.handlerSet) sigaction(SIGINT, &c.oldInterrupt, nullptr);
  c.handlerSet = false;
}

double Seconds(std::int64_t frames, int fps) { return fps > 0 ? static_cast<double>(frames) / fps : 0; }

void Fail(const std::string& why) {
  Capture& c = C();
  if (c.failed) return;
  c.failed = true;
  c.error = why;
  Encoder().Abandon();
  if (c.request.program) {
    // A file that cannot be written ends the program's capture at once:
    // the replay would only run on to no purpose.
    std::fprintf(stderr, "game: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
}

// One video frame of the last presented picture (black before the first).
bool SendFrame(bool before) {
  Capture& c = C();
  std::string why;
  if (c.failed) return false;
  const void* pixels = nullptr;
  int pitch = c.width * (c.bitsPerPixel / 8);
  bool same = c.pictureSent;
  if (!before && c.fresh && (c.copied || PresentedFrameHeld(c.presented))) {
    pixels = c.presented.pixels;
    pitch = c.presented.pitch;
    same = false;
  } else if (before || !c.pictureSent) {
    // Black: the time before the first present (or a first frame whose
    // display was released before a video frame could take it).
    if (c.black.empty()) c.black.assign(static_cast<std::size_t>(pitch) * c.height, 0);
    pixels = c.black.data();
  }
  if (!Encoder().PutVideo(pixels, pitch, same, &why)) {
    Fail(why);
    return false;
  }
  if (!before) c.fresh = false;
  c.pictureSent = true;
  ++c.framesOut;
  return true;
}

void SendSound(const std::int16_t* samples, int frames) {
  Capture& c = C();
  std::string why;
  if (c.failed) return;
  if (!Encoder().PutAudio(samples, frames, &why)) Fail(why);
}

// The video frames before the session's time. The video ends at the last
// clock reading, so every frame is sent at a reading, while the frame
// presented before it is still where the display keeps it.
void EmitFrames() {
  Capture& c = C();
  while (!c.failed) {
    const std::int64_t due = c.framesOut + c.blackOwed;
    if (due * 1000 >= c.pacing.now * c.fps) break;
    if (!c.begun) {
      ++c.blackOwed;
      continue;
    }
    if (!SendFrame(false)) break;
  }
}

// The mixer's rate, taken once: the open device's (the headless default
// before it opens).
int SoundRate() {
  Capture& c = C();
  if (c.rate == 0) c.rate = HeadlessAudioOpen() ? HeadlessAudioRate() : kPacedSoundDefaultRate;
  return c.rate;
}

// The mixer's samples up to `frames` since the session began.
void PullSound(std::int64_t frames) {
  Capture& c = C();
  while (!c.failed) {
    const int n = NextPacedBlock(c.pacing, frames);
    if (n == 0) break;
    c.pulled.resize(static_cast<std::size_t>(2 * n));
    if (!HeadlessPullAudio(c.pulled.data(), n)) std::fill(c.pulled.begin(), c.pulled.end(), std::int16_t{0});
    if (c.begun)
      SendSound(c.pulled.data(), n);
    else
      c.earlySound.insert(c.earlySound.end(), c.pulled.begin(), c.pulled.end());
  }
}

void Progress() {
  Capture& c = C();
  if (!c.request.program) return;
  const auto wall = std::chrono::steady_clock::now();
  if (wall - c.lastProgress < std::chrono::seconds(1)) return;
  c.lastProgress = wall;
  const double elapsed = std::chrono::duration<double>(wall - c.started).count();
  const double done = Seconds(c.framesOut + c.blackOwed, c.fps);
  const std::int64_t total = std::max(c.expectedFrames, c.framesOut);
  std::fprintf(stderr, "capture: frame %lld of %lld (%lld%%), %.1fx real time\n",
               static_cast<long long>(c.framesOut), static_cast<long long>(total),
               static_cast<long long>(total > 0 ? c.framesOut * 100 / total : 0), elapsed > 0 ? done / elapsed : 0.0);
}

bool Close(bool keep, std::string* why);

// SIGINT: the frames so far become the file; then the signal's own end.
void TakeInterrupt() {
  Capture& c = C();
  if (!g_interrupted || !c.request.program) return;
  std::string why;
  std::fprintf(stderr, "capture: interrupted at frame %lld of %lld\n", static_cast<long long>(c.framesOut),
               static_cast<long long>(std::max(c.expectedFrames, c.framesOut)));
  if (!Close(true, &why)) std::fprintf(stderr, "game: %s\n", why.c_str());
  std::fflush(stderr);
  RestoreInterrupt();
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
  std::_Exit(130);  // the signal was blocked or ignored: end as if it had not been
}

void OnClock(std::uint32_t reading) {
  Capture& c = C();
  if (!c.running) return;
  PaceClock(c.pacing, reading);
  EmitFrames();
  PullSound(PacedFramesDue(c.pacing, SoundRate()));
  Progress();
  TakeInterrupt();
}

void OnFrame(int, const FrameView& view) {
  Capture& c = C();
  if (!c.running || c.failed) return;
  if (!c.begun) {
    c.width = view.width;
    c.height = view.height;
    c.bitsPerPixel = view.bitsPerPixel;
    EncoderSettings settings;
    settings.kind = c.kind;
    settings.fps = c.fps;
    settings.scale = c.request.scale;
    settings.quality = c.request.quality ? c.request.quality : kDefaultQuality;
    settings.width = c.width;
    settings.height = c.height;
    settings.bitsPerPixel = c.bitsPerPixel;
    settings.audioRate = CaptureKindHasSound(c.kind) ? SoundRate() : 0;
    std::string why;
    if (!Encoder().Begin(settings, &why)) {
      Fail(why);
      return;
    }
    c.begun = true;
    // Black for the time before the first frame, and the sound pulled then.
    if (c.blackOwed > 0) {
      c.black.assign(static_cast<std::size_t>(c.width) * (c.bitsPerPixel / 8) * c.height, 0);
      for (; c.blackOwed > 0 && !c.failed; --c.blackOwed) SendFrame(true);
      c.black.clear();
      c.black.shrink_to_fit();
    }
    if (!c.earlySound.empty()) SendSound(c.earlySound.data(), static_cast<int>(c.earlySound.size() / 2));
    c.earlySound.clear();
  } else if (view.width != c.width || view.height != c.height || view.bitsPerPixel != c.bitsPerPixel) {
    Fail("capture: " + c.request.outPath + ": the frames changed size or depth during the session");
    return;
  }
  c.presented = view;
  c.fresh = true;
  c.copied = false;
  TakeInterrupt();
}

// The display's memory is going (a release at the run's end, a fatal
// report): the frame not yet taken is copied, as the video may still need it.
void OnPresentedMemoryGoing() {
  Capture& c = C();
  if (!c.running || !c.fresh || c.copied || !PresentedFrameHeld(c.presented)) return;
  const std::size_t row = static_cast<std::size_t>(c.width) * (c.bitsPerPixel / 8);
  c.kept.resize(row * static_cast<std::size_t>(c.height));
  for (int y = 0; y < c.height; ++y)
    std::memcpy(c.kept.data() + row * static_cast<std::size_t>(y),
                static_cast<const std::uint8_t*>(c.presented.pixels) + static_cast<std::ptrdiff_t>(y) * c.presented.pitch,
                row);
  c.presented.pixels = c.kept.data();
  c.presented.pitch = static_cast<int>(row);
  c.copied = true;
}

// Ends the capture: `keep` finishes the file with the frames due so far.
bool Close(bool keep, std::string* why) {
  Capture& c = C();
  if (!c.running) return true;
  c.running = false;
  g_presentedMemoryGoing = nullptr;
  RestoreInterrupt();
  CaptureOutcome& o = g_last;
  o = CaptureOutcome{};
  o.ran = true;
  o.path = c.request.outPath;
  o.fps = c.fps;
  o.width = c.width * c.request.scale;
  o.height = c.height * c.request.scale;
  bool ok = !c.failed && keep;
  std::string error = c.failed ? c.error : std::string();
  if (ok && !c.begun) {
    ok = false;
    error = "capture: " + c.request.outPath + ": the session presented no frame; no file written";
  }
  if (ok && c.framesOut == 0) {
    ok = false;
    error = "capture: " + c.request.outPath + ": the session is shorter than one frame; no file written";
  }
  if (ok) {
    // The sound track as long as the video.
    PullSound(c.framesOut * SoundRate() / c.fps);
    ok = !c.failed;
    if (!ok) error = c.error;
  }
  if (ok) {
    std::string finishWhy;
    ok = Encoder().Finish(&finishWhy);
    if (!ok) error = finishWhy;
  }
  if (!ok) Encoder().Abandon();
  o.ok = ok;
  o.error = error;
  o.frames = c.framesOut;
  o.audioFrames = c.pacing.framesPulled;
  o.audioRate = c.rate;
  o.fileBytes = ok ? Encoder().FileBytes() : 0;
  if (ok && c.request.program) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - c.started).count();
    const double length = Seconds(o.frames, o.fps);
    std::fprintf(stderr, "capture: wrote %s: %.2f s, %lld frames of %dx%d at %d fps, %.2f MB (%.1f s, %.1fx real time)\n",
                 o.path.c_str(), length, static_cast<long long>(o.frames), o.width, o.height, o.fps,
                 static_cast<double>(o.fileBytes) / (1024.0 * 1024.0), elapsed, elapsed > 0 ? length / elapsed : 0.0);
  }
  c.earlySound.clear();
  c.earlySound.shrink_to_fit();
  c.presented = FrameView{};
  c.kept.clear();
  c.kept.shrink_to_fit();
  if (!ok && why) *why = error;
  return ok;
}

}  // namespace

bool CaptureKindOfPath(const std::string& path, CaptureKind* kind) {
  for (const KindName& k : kKinds) {
    const std::size_t n = std::strlen(k.extension);
    if (path.size() <= n) continue;
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i) {
      const char a = path[path.size() - n + i];
      same = (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == k.extension[i];
    }
    if (same && path[path.size() - n - 1] != '/') {
      *kind = k.kind;
      return true;
    }
  }
  return false;
}

const char* CaptureKindName(CaptureKind kind) {
  for (const KindName& k : kKinds)
    if (k.kind == kind) return k.extension;
  return "";
}

bool CheckCaptureRequest(const CaptureRequest& r, std::string* why) {
  CaptureKind kind;
  if (!CaptureKindOfPath(r.outPath, &kind)) {
    *why = "capture: \"" + r.outPath + "\": the name must end in .mp4, .webm, .mkv, .gif or .apng";
    return false;
  }
  if (r.fps != 0) {
    if (r.fps < 1 || r.fps > kMaxFps) {
      *why = "capture: a frame rate of " + std::to_string(r.fps) + ": give 1 to " + std::to_string(kMaxFps);
      return false;
    }
    if (kind == CaptureKind::Gif && !GifRate(r.fps)) {
      *why = "capture: a frame rate of " + std::to_string(r.fps) +
             " cannot be kept by a GIF, which counts in hundredths of a second: give 1, 2, 4, 5, 10, 20, 25 or 50";
      return false;
    }
  }
  if (r.scale < 1 || r.scale > kMaxScale) {
    *why = "capture: a scale of " + std::to_string(r.scale) + ": give 1 to " + std::to_string(kMaxScale);
    return false;
  }
  if (r.quality != 0) {
    if (r.quality < 1 || r.quality > 100) {
      *why = "capture: a quality of " + std::to_string(r.quality) + ": give 1 to 100";
      return false;
    }
    if (kind != CaptureKind::Mp4 && kind != CaptureKind::Webm) {
      *why = std::string("capture: a quality has no meaning for ") + CaptureKindName(kind) +
             ", which is kept lossless or by its palette: give it for .mp4 or .webm only";
      return false;
    }
  }
  return true;
}

bool CaptureRequestFromEnvironment(CaptureRequest* request, bool* wanted, std::string* why) {
  *wanted = false;
  const char* out = std::getenv("DRELK_CAPTURE");
  if (!out || !*out) return true;
  *wanted = true;
  CaptureRequest r;
  r.outPath = out;
  r.program = true;
  const char* replay = std::getenv("DRELK_REPLAY");
  const char* record = std::getenv("DRELK_RECORD");
  if (record && *record) {
    *why = "capture: DRELK_CAPTURE and DRELK_RECORD are both set: a capture replays a recording, it makes none";
    return false;
  }
  if (!replay || !*replay) {
    *why = "capture: DRELK_CAPTURE needs DRELK_REPLAY, the recording to capture";
    return false;
  }
  r.replayPath = replay;
  struct Option {
    const char* name;
    int low, high;
    int* value;
    const char* range;
  };
  const Option options[] = {{"DRELK_CAPTURE_FPS", 1, kMaxFps, &r.fps, "a whole number of frames a second, 1 to 240"},
                            {"DRELK_CAPTURE_SCALE", 1, kMaxScale, &r.scale, "a whole number, 1 to 8"},
                            {"DRELK_CAPTURE_QUALITY", 1, 100, &r.quality, "a whole number, 1 to 100"}};
  for (const Option& o : options) {
    const char* text = std::getenv(o.name);
    if (!text) continue;
    if (!ParseWhole(text, o.low, o.high, o.value)) {
      *why = std::string("capture: ") + o.name + " is \"" + text + "\": give " + o.range;
      return false;
    }
  }
  if (!CheckCaptureRequest(r, why)) return false;
  *request = r;
  return true;
}

bool StartCaptureFromEnvironment(std::string* why) {
  if (ReplayEnvironmentIgnored() || g_replayMode != ReplayMode::Off || C().running) return true;
  CaptureRequest request;
  bool wanted = false;
  if (!CaptureRequestFromEnvironment(&request, &wanted, why)) return false;
  if (!wanted) return true;
  return StartCapture(request, why);
}

bool StartCapture(const CaptureRequest& request, std::string* why) {
  Capture& c = C();
  if (c.running) {
    *why = "capture: one is running already";
    return false;
  }
  if (!CheckCaptureRequest(request, why)) return false;
  if (!CaptureEncoderLoad(why)) return false;
  CaptureKind kind;
  CaptureKindOfPath(request.outPath, &kind);
  // The recording is checked whole before anything is written.
  ReplayStream stream;
  if (!LoadReplayFile(request.replayPath, &stream, why)) return false;
  if (request.program) {
    SelectVideo("headless");
    SelectAudio("headless");
    SelectJoystick("headless");
    // The frames come to the capture as they are presented; the headless
    // display need not keep a copy of each.
    if (HeadlessVideoState* video = HeadlessVideo()) video->capture = false;
  } else if (!HeadlessVideo() || std::strcmp(SelectedAudioName(), "headless") != 0) {
    *why = "capture: it runs on the headless video and audio drivers (UseHeadlessBackend)";
    return false;
  }

  c = Capture{};
  c.request = request;
  c.kind = kind;
  c.fps = request.fps ? request.fps : kind == CaptureKind::Gif ? kDefaultGifFps : kDefaultFps;
  c.expectedFrames = ExpectedFrames(stream, c.fps);
  stream = ReplayStream{};
  if (!Encoder().Create(request.outPath, kind, why)) return false;
  ReplayOptions options;
  options.eachFrame = [](int frame, const FrameView& view) { OnFrame(frame, view); };
  options.eachClock = [](std::uint32_t reading) { OnClock(reading); };
  if (!StartReplay(request.replayPath, options, why)) {
    Encoder().Abandon();
    return false;
  }
  c.running = true;
  g_presentedMemoryGoing = OnPresentedMemoryGoing;
  c.started = c.lastProgress = std::chrono::steady_clock::now();
  if (request.program) {
    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = CaptureInterrupted;
    action.sa_flags = SA_RESETHAND;  // a second SIGINT ends the process at once
    sigemptyset(&action.sa_mask);
    c.handlerSet = sigaction(SIGINT, &action, &c.oldInterrupt) == 0;
  }
  return true;
}

bool FinishCapture(bool replayOk, std::string* why) {
  Capture& c = C();
  if (!c.running) return true;
  if (!replayOk && !c.failed) {
    c.failed = true;
    c.error = "capture: " + c.request.outPath + ": no file written, as the replay did not end where the recording did";
  }
  return Close(replayOk, why);
}

const CaptureOutcome& LastCaptureOutcome() { return g_last; }

}  // namespace drelk::platform
