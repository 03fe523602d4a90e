// Replays and recordings of a whole game run in a test, in one call each.
//
// Layer: system (application shell), test support for games built on
// Drelk. Each runs WinMain on the headless backend with the frame routine
// the test set (SetFrameRoutine), inside a session of platform/test_replay.h.
// Call UseHeadlessBackend() first and put the game's own globals back to
// their start, as for any run of WinMain in a test.
//
//   drelk::testing::UseHeadlessBackend();
//   SetFrameRoutine(MyGameFrame);
//   const auto run = drelk::testing::ReplayFile("tests/data/session.drr");
//   EXPECT_TRUE(run.ok) << run.error;
//   EXPECT_EQ(run.lastChecksum, 0x1a2b3c4du);
//
// A session for such a test is made by playing the game in its window with
// DRELK_RECORD=session.drr; replaying it with DRELK_REPLAY=session.drr
// prints the last frame's checksum on stderr. RecordRun makes one from a
// test instead, whose frame routine posts the events (PostKeyEvent, ...).
#pragma once

#include <string>

#include "platform/export.h"
#include "platform/test_replay.h"

namespace drelk::testing {

// Replays the file through one run of WinMain. A file that is refused gives
// ok false and the reason, and WinMain does not run.
DRELK_API SessionReport ReplayFile(const std::string& path, const SessionOptions& options = {});
// Records one run of WinMain into the file.
DRELK_API SessionReport RecordRun(const std::string& path, const SessionOptions& options = {});

// A capture of a replay into a video file (the name's extension picks the
// format: .mp4, .webm, .mkv, .gif, .apng), through one run of WinMain on the
// headless drivers; see platform/capture/capture.h. Options left 0 take the
// format's defaults.
struct CaptureOptions {
  int fps = 0;
  int scale = 1;
  int quality = 0;
};
struct CaptureReport {
  bool ok = false;  // the file was written whole
  std::string error;
  SessionReport session;       // the replay's
  long long frames = 0;        // video frames written
  long long audioFrames = 0;   // stereo frames of sound pulled from the mixer
  int fps = 0;
  int audioRate = 0;
  int width = 0;
  int height = 0;
  unsigned long long fileBytes = 0;
};
DRELK_API CaptureReport CaptureFile(const std::string& replayPath, const std::string& outPath,
                                    const CaptureOptions& options = {});

}  // namespace drelk::testing
