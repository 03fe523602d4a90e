// The test API for recordings and replays; see test_replay.h.
//
// Layer: platform (test API), over the session in platform/replay.
#include "platform/test_replay.h"

#include "platform/replay/replay.h"

namespace drelk::testing {

namespace {

platform::ReplayOptions Options(const SessionOptions& options) {
  platform::ReplayOptions o;
  o.frameChecksums = options.checksumsInFile;
  o.keepChecksums = options.keepFrameChecksums;
  return o;
}

bool Report(bool ok, const std::string& why, std::string* error) {
  if (error) *error = ok ? std::string() : why;
  return ok;
}

}  // namespace

bool RecordNextRun(const std::string& path, const SessionOptions& options, std::string* error) {
  std::string why;
  return Report(platform::StartRecording(path, Options(options), &why), why, error);
}

bool ReplayNextRun(const std::string& path, const SessionOptions& options, std::string* error) {
  std::string why;
  return Report(platform::StartReplay(path, Options(options), &why), why, error);
}

bool FinishSession(std::string* error) {
  std::string why;
  return Report(platform::FinishReplaySession(&why), why, error);
}

SessionReport LastSession() {
  const platform::ReplayOutcome& o = platform::LastReplayOutcome();
  SessionReport r;
  r.replayed = o.replayed;
  r.ok = o.ok;
  r.error = o.error;
  r.frames = o.frames;
  r.recordedFrames = o.recordedFrames;
  r.frameChecksums = o.checksums;
  r.fileBytes = o.fileBytes;
  r.lastFrame = LastFrame();
  r.lastChecksum = r.lastFrame.pixels.empty() ? o.lastChecksum : FrameChecksum(r.lastFrame);
  return r;
}

std::uint32_t FrameChecksum(const FrameRecord& frame) {
  return platform::FrameChecksum(frame.pixels.data(), frame.pitch, frame.width, frame.height, frame.bitsPerPixel);
}

}  // namespace drelk::testing
