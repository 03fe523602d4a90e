// The test API for recordings and replays; see test_replay.h.
//
// Layer: platform (test API), over the session in platform/replay.
#include "platform/test_replay.h"

#include <cstring>

#include "platform/replay/replay.h"

namespace drelk::testing {

namespace {

platform::ReplayOptions Options(const SessionOptions& options) {
  platform::ReplayOptions o;
  o.frameChecksums = options.checksumsInFile;
  o.keepChecksums = options.keepFrameChecksums;
  // Without a callback the hook stays empty, so no frame is copied for it.
  if (options.eachFrame) {
    // The callback is captured by copy, since the hook runs during the later run, when the
    // caller's options may be gone.
    o.eachFrame = [look = options.eachFrame](int frame, const platform::FrameView& view) {
      FrameRecord record;
      record.width = view.width;
      record.height = view.height;
      record.bitsPerPixel = view.bitsPerPixel;
      // Rows are packed: 640 pixels at 16 bits give a pitch of 1280 bytes, whatever the view's own
      // pitch is. That is why the rows are copied one at a time, each side stepping by its own
      // pitch.
      record.pitch = view.width * (view.bitsPerPixel / 8);
      record.pixels.resize(static_cast<std::size_t>(record.pitch) * static_cast<std::size_t>(view.height));
      for (int y = 0; y < view.height; ++y)
        std::memcpy(record.pixels.data() + static_cast<std::size_t>(y) * record.pitch,
                    static_cast<const std::uint8_t*>(view.pixels) + static_cast<std::size_t>(y) * view.pitch,
                    static_cast<std::size_t>(record.pitch));
      look(frame, record);
    };
  }
  o.eachClock = options.eachClock;
  return o;
}

// Passes ok through; on success it empties the caller's string, so no reason from an earlier call
// lingers there.
bool Report(bool ok, const std::string& why, std::string* error) {
  if (error) *error = ok ? std::string() : why;
  return ok;
}

}  // namespace

bool RecordNextRun(const std::string& path, const SessionOptions& options, std::string* error) {
  std::string why;
  // Report takes why by reference and reads it only once the start has returned, so the order in
  // which the arguments are evaluated does not matter.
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
  r.cutOff = o.cutOff;
  r.error = o.error;
  r.frames = o.frames;
  r.recordedFrames = o.recordedFrames;
  r.frameChecksums = o.checksums;
  r.fileBytes = o.fileBytes;
  // This comes from the headless display, not from the session's outcome, and is an empty record
  // when there is no such display.
  r.lastFrame = LastFrame();
  // Hashes the pixels at hand; with none, the session's own last checksum is used.
  r.lastChecksum = r.lastFrame.pixels.empty() ? o.lastChecksum : FrameChecksum(r.lastFrame);
  return r;
}

std::uint32_t FrameChecksum(const FrameRecord& frame) {
  return platform::FrameChecksum(frame.pixels.data(), frame.pitch, frame.width, frame.height, frame.bitsPerPixel);
}

}  // namespace drelk::testing
