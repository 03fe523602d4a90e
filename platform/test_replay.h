// Test support for recordings and replays: record a run of a game into a
// file, replay a file, and read what the run drew.
//
// Layer: platform (test API, beside test_support.h). A session covers the
// next run of WinMain: start one here, run WinMain (app/replay_run.h does
// both in one call), then read LastSession(). Replaying, the run takes its
// events, clock readings and device answers from the file and drops the live
// ones, so the headless test's own PostKeyEvent and AdvanceClock calls have
// no effect on it. Call UseHeadlessBackend() first, as for every test; it
// also drops any session and keeps DRELK_RECORD and DRELK_REPLAY from
// reaching the test's runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/test_support.h"

namespace drelk::testing {

struct SessionOptions {
  // Each frame mark in the file carries the frame's checksum, so a replay
  // checks every frame as it goes and stops at the first that differs.
  bool checksumsInFile = false;
  // The outcome keeps every frame's checksum (a hash of each frame presented).
  bool keepFrameChecksums = true;
  // Looks at each frame as it is presented (numbered from 0; rows packed),
  // recording or replaying: a test can check the frame it cares about.
  std::function<void(int frame, const FrameRecord& pixels)> eachFrame;
  // Replaying: sees each clock reading just before the game is handed it
  // (a test pulls the sound due by then, as a capture does).
  std::function<void(std::uint32_t reading)> eachClock;
};

// False with the reason (the file cannot be created or its header written,
// the path names no regular file; the file is refused: not a recording,
// another version, damaged, truncated). A recording goes into
// `<path>.<pid>.part` beside the path and is renamed over it when the
// session finishes.
DRELK_API bool RecordNextRun(const std::string& path, const SessionOptions& options = {}, std::string* error = nullptr);
DRELK_API bool ReplayNextRun(const std::string& path, const SessionOptions& options = {}, std::string* error = nullptr);
// Ends a session that no WinMain ended (a test that drives the loop itself).
DRELK_API bool FinishSession(std::string* error = nullptr);

struct SessionReport {
  bool replayed = false;
  // Recording: the file was written in full. Replaying: the run kept in step
  // with the recording and ended where it did.
  bool ok = false;
  std::string error;
  // Replaying a recording whose run was cut off (it has no end): the run
  // kept in step to where it stops (ok is false, error says so).
  bool cutOff = false;
  int frames = 0;          // presented during the run
  int recordedFrames = 0;  // replaying: the frames the file holds
  std::uint32_t lastChecksum = 0;
  std::vector<std::uint32_t> frameChecksums;  // with keepFrameChecksums
  std::size_t fileBytes = 0;                  // recording: the file's size
  FrameRecord lastFrame;                      // the last frame presented
};
// The last finished session.
DRELK_API SessionReport LastSession();

// The checksum a session gives a frame (its pixels, width, height, depth).
DRELK_API std::uint32_t FrameChecksum(const FrameRecord& frame);

}  // namespace drelk::testing
