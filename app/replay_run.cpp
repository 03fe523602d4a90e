// Whole-run replays and recordings for tests; see replay_run.h.
//
// Layer: system (application shell), test support. Needs WinMain and the
// platform's session test API.
#include "app/replay_run.h"

#include "app/winmain.h"
#include "platform/capture/capture.h"

namespace drelk::testing {

namespace {

// A session that could not be set up comes back as a report holding just the error, its other
// fields at their defaults, and WinMain is not entered.
SessionReport Run(bool started, const std::string& error) {
  if (!started) {
    SessionReport refused;
    refused.error = error;
    return refused;
  }
  // The exit status is dropped, so a cut-off replay's 2 does not reach the caller from here; the
  // outcome is read from LastSession.
  WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  return LastSession();
}

}  // namespace

SessionReport ReplayFile(const std::string& path, const SessionOptions& options) {
  std::string error;
  const bool started = ReplayNextRun(path, options, &error);
  return Run(started, error);
}

SessionReport RecordRun(const std::string& path, const SessionOptions& options) {
  std::string error;
  const bool started = RecordNextRun(path, options, &error);
  return Run(started, error);
}

CaptureReport CaptureFile(const std::string& replayPath, const std::string& outPath, const CaptureOptions& options) {
  CaptureReport report;
  platform::CaptureRequest request;
  request.replayPath = replayPath;
  request.outPath = outPath;
  request.fps = options.fps;
  request.scale = options.scale;
  request.quality = options.quality;
  // On refusal the same error goes into both the capture report and its session, so a caller
  // checking either one sees it.
  if (!platform::StartCapture(request, &report.error)) {
    report.session.error = report.error;
    return report;
  }
  // WinMain finishes the capture after the replay.
  report.session = Run(true, "");
  // Read only after Run, because WinMain's call to FinishCapture comes at the end of the run. The
  // capture's result and the session's are separate: WinMain lets a capture finish for a cut-off
  // replay too.
  const platform::CaptureOutcome& o = platform::LastCaptureOutcome();
  report.ok = o.ok;
  report.error = o.error;
  report.frames = o.frames;
  report.audioFrames = o.audioFrames;
  report.fps = o.fps;
  report.audioRate = o.audioRate;
  report.width = o.width;
  report.height = o.height;
  report.fileBytes = o.fileBytes;
  return report;
}

}  // namespace drelk::testing
