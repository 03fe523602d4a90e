// Capture: a recorded session replayed off screen, as fast as it goes, into
// a video file with its sound.
//
// Layer: platform (capture). Needs the replay session (platform/replay), the
// headless video and audio drivers (the frames and the mixer's samples) and
// the encoder (encoder.h, FFmpeg). The program starts one from its
// environment, in WinMain before the replay's own start:
//
//   DRELK_REPLAY=session.drr DRELK_CAPTURE=out.mp4 ./game
//
// with DRELK_CAPTURE_FPS (1 to 240, 60 by default; for .gif one of 1, 2, 4,
// 5, 10, 20, 25 or 50, 50 by default, as GIF counts in hundredths of a
// second), DRELK_CAPTURE_SCALE (1 to 8: each pixel becomes that many across
// and down) and DRELK_CAPTURE_QUALITY (1 to 100, 75 by default; .mp4 and
// .webm only). A test starts one through app/replay_run.h.
//
// Time: the session's time is its clock readings', from the first. The
// video's frame k (at k / fps seconds) is the frame the game had last
// presented when the clock read that time; black before its first. The
// sound is the mixer's, pulled from the headless audio device up to each
// clock reading before the game is handed the reading, so a sound the game
// starts on a reading starts in the track at that reading's time. The video
// ends at the last clock reading: its frames are those before that time
// (the time times the rate, rounded up); the sound track is as long.
//
// Ends: a replay that ends where the recording did gives the file, renamed
// onto the asked-for name once whole, and a last line on stderr (the file,
// its length and size). A replay that leaves the recording gives no file. A
// program's capture that cannot write (a full disk) says so, removes what
// it wrote and exits with status 1 at once; one interrupted (SIGINT)
// finishes the file with the frames done so far, says so, and then dies of
// the signal as an uncaught SIGINT would. A second SIGINT kills at once and
// leaves at most the working file `<name>.part`, never a broken file under
// the name asked for.
//
// Known limits: one capture at a time, on the game's thread; the headless
// audio device's rate (44100 Hz) is the mixer's.
#pragma once

#include <cstdint>
#include <string>

namespace drelk::platform {

struct CaptureRequest {
  std::string replayPath;
  std::string outPath;
  int fps = 0;       // 0: the format's default
  int scale = 1;
  int quality = 0;   // 0: the default (75)
  // The program's capture: progress on stderr, the last line, SIGINT taken,
  // and a failed write ends the process (status 1).
  bool program = false;
};

// Reads DRELK_CAPTURE and its options. False with one line of why on a bad
// one; `*wanted` false (and true returned) when DRELK_CAPTURE is not set.
bool CaptureRequestFromEnvironment(CaptureRequest* request, bool* wanted, std::string* why);
// Checks a request's options and names (the extension, the ranges).
bool CheckCaptureRequest(const CaptureRequest& request, std::string* why);

// WinMain, first: a capture when DRELK_CAPTURE asks for one (its replay
// started, on the headless drivers). True when there is none to start, or
// the test API has taken sessions over.
bool StartCaptureFromEnvironment(std::string* why);
// Starts the replay of request.replayPath into the file: selects the
// headless video, audio and joystick drivers, and the replay session for
// the next run of WinMain. False with why (a bad option, a refused
// recording, a file that cannot be written), and then nothing started.
bool StartCapture(const CaptureRequest& request, std::string* why);
// WinMain, last, after the replay's finish: `replayOk` whether it ended
// where the recording did. True when no capture ran; else whether the file
// was written (why says why not).
bool FinishCapture(bool replayOk, std::string* why);

struct CaptureOutcome {
  bool ran = false;
  bool ok = false;
  std::string error;
  std::string path;
  std::int64_t frames = 0;        // video frames written
  std::int64_t audioFrames = 0;   // stereo frames of the mixer's pulled
  int fps = 0;
  int audioRate = 0;
  int width = 0;                  // of the video
  int height = 0;
  std::uint64_t fileBytes = 0;
};
const CaptureOutcome& LastCaptureOutcome();

}  // namespace drelk::platform
