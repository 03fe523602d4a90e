// Recording a run's input and playing it back: the session and its hooks.
//
// Layer: platform, portable core (internal). With DRELK_RECORD=file the
// platform writes into the file everything a run takes from outside, in the
// order the core takes it; with DRELK_REPLAY=file it hands the core exactly
// those events and readings again instead of the live ones, so the game
// draws the same frames, byte for byte. The file format is in
// replay_format.h and docs/replay-format.md.
//
// The hooks, one call at each door through which the outside comes in:
//   ReplayPumpEvents      PeekMessageA, in place of the backend's PumpEvents
//   ReplayTakesEvent      the intake (PostPlatformEvent), first thing
//   ReplayClock           timeGetTime, over the backend's reading
//   ReplayFramePresented  the core's present of a finished frame
//   ReplayJoystick        the joystick core's driver (CurrentJoystick)
//   ReplayDeviceReading   any other device's answer (a sound buffer's status
//                         and position, in platform/dsound/buffer.cpp)
//   ReplayKeyStateRead    GetAsyncKeyState
//   ReplayFileOpened      CreateFileA, opening a file for reading
// While no session runs each costs one predictable branch.
//
// A key set straight into the key state (the test API's SetKey, posted
// outside a pump) may be read with no other record near it. Recording, the
// key-state reads since the last record are counted, and when such a key
// comes after some, a KeyReads reading with their number goes before it;
// replaying, each key-state read first takes the keys due before it, then
// counts one read off that record, so the key comes back between the same
// reads.
//
// A frame, for the records, is one presented frame: the one thing every run
// of a game does at a steady pace and the thing a replay is checked by. The
// loop's passes are not frames (a minimised window passes without drawing),
// so events carry the count of PeekMessageA pumps since the last event
// instead, which puts each one back into the very pump it came in.
//
// The program's replay (DRELK_REPLAY) keeps the recorded pace: a clock
// reading is handed out no sooner than it came in the recording. Replays of
// the test API run as fast as the frames go.
//
// Playback runs in step with the game: each hook takes the next record and
// it must be of the kind asked for. When it is not (another program, or a
// game whose frames depend on something not recorded: files, threads) or
// the game asks for more than the recording holds, the replay is out of
// step: from then on the live devices answer, a close request goes to the
// window at the next pump, so the run ends the way a closed window ends it,
// and the session's outcome says where it left the recording. During a
// replay live input (keys, characters, the mouse, controllers coming and
// going) is dropped: the recording is the input. The display lost or back
// reaches the display alone (the core must know when the screen memory it
// draws into goes), not the window; a live close request is taken and ends
// the replay there.
//
// Files a game reads are not in the recording; a replay needs the same
// files. Since version 2 the recording names each file the game opened for
// reading, whether it was there and its size, so a replay in another folder
// or over other files stops at the first open that differs and says so; the
// frame checksum every kCheckedFrameEvery frames catches a file of the same
// size whose contents differ. Replaying a version 1 recording, the first file
// the game could not open is named in the outcome.
//
// Known limits: one thread (the game's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/joystick.h"
#include "platform/backend/video.h"
#include "platform/intake.h"
#include "platform/replay/replay_format.h"

namespace drelk::platform {

enum class ReplayMode : std::uint8_t { Off, Recording, Replaying };
extern ReplayMode g_replayMode;

bool ReplayTakesEventInSession(const PlatformEvent& event);
std::uint32_t ReplayClockInSession(std::uint32_t live);
void ReplayFrameInSession(const FrameView& frame);

// PeekMessageA: lets the backend pump its events (and, replaying, first
// hands the core the recorded events of this pump).
void ReplayPumpEvents();
// The intake: false when the event is to be dropped (a live event during a
// replay). Recording, the event is written before the core acts on it.
inline bool ReplayTakesEvent(const PlatformEvent& event) {
  return g_replayMode == ReplayMode::Off || ReplayTakesEventInSession(event);
}
// timeGetTime: the reading to hand out, given the backend's.
inline std::uint32_t ReplayClock(std::uint32_t live) {
  return g_replayMode == ReplayMode::Off ? live : ReplayClockInSession(live);
}
// CreateFileA opened a file for reading (`opened`, with its size) or could
// not (`error`, an errno value). Replaying, a file that differs from the
// recorded run's puts the replay out of step there.
void ReplayFileOpenedInSession(const char* name, bool opened, int error, std::uint64_t size);
inline void ReplayFileOpened(const char* name, bool opened, int error, std::uint64_t size) {
  if (g_replayMode != ReplayMode::Off) ReplayFileOpenedInSession(name, opened, error, size);
}
// GetAsyncKeyState is about to read the key state.
void ReplayKeyStateReadInSession();
inline void ReplayKeyStateRead() {
  if (g_replayMode != ReplayMode::Off) ReplayKeyStateReadInSession();
}
// The core presented a frame.
inline void ReplayFramePresented(const FrameView& frame) {
  if (g_replayMode != ReplayMode::Off) ReplayFrameInSession(frame);
}
// The driver the joystick core is to use: `live` itself when no session
// runs; else a driver that records live's answers or answers from the file.
JoystickBackend& ReplayJoystick(JoystickBackend& live);
// A device's answer of a fixed size, filled in by the caller from the live
// device: recording, it is written; replaying, it is replaced by the recorded
// one (left as it is when out of step).
void ReplayDeviceReading(DeviceReading kind, void* bytes, std::size_t size);
// The same for answers of any size. RecordReading while recording;
// ReplayedReading while replaying gives the recorded bytes (valid for the
// session), false when the next record is no such reading (then out of step).
void RecordReading(DeviceReading kind, const void* bytes, std::size_t size);
bool ReplayedReading(DeviceReading kind, const std::uint8_t** bytes, std::size_t* size);
// A replayed answer that does not decode: the replay is out of step there.
void ReplayReadingRefused(const char* what);

// Sessions. One covers one run of WinMain.
struct ReplayOptions {
  bool frameChecksums = false;  // recording: each frame mark carries its checksum
  bool keepChecksums = false;   // keep every frame's checksum for the outcome
  // Called with each presented frame (numbered from 0), recording or replaying.
  std::function<void(int frame, const FrameView& pixels)> eachFrame;
  // Replaying: called with each clock reading before the game is handed it.
  std::function<void(std::uint32_t reading)> eachClock;
};
// Replaying, whatever started the session: called with each clock reading
// before the game is handed it, after the session's own eachClock (the
// page's paced sound watches the program's replay this way). Null for none.
extern void (*g_replayClockWatcher)(std::uint32_t reading);
bool StartRecording(const std::string& path, const ReplayOptions& options, std::string* why);
bool StartReplay(const std::string& path, const ReplayOptions& options, std::string* why);
// WinMain, first: DRELK_RECORD or DRELK_REPLAY, read here, start a session
// (both at once are refused). Does nothing while a session started by the
// test API waits, or once the test API has taken over (ResetReplaySession).
bool StartSessionFromEnvironment(std::string* why);
// WinMain, last: the recording written out, or the replay checked to have
// ended where the recording did. False with why otherwise.
bool FinishReplaySession(std::string* why);
// Drops any session (a recording's file goes, the target stays as it was)
// and stops reading the environment: the test API is in charge of sessions
// from here.
void ResetReplaySession();
// The process is ending now, without the run's end (the X server went away,
// a signal while the main loop cannot see it): a recording writes out the
// records it holds as a cut-off recording and is renamed over its target.
// Only write, close and rename: callable from a signal handler while the
// game's thread is not inside a hook. False when no recording was running or
// it could not be written.
bool CutOffRecording();
// Whether the test API has taken sessions over (ResetReplaySession): then
// nothing else reads the environment either.
bool ReplayEnvironmentIgnored();

struct ReplayOutcome {
  bool replayed = false;  // a replay (else a recording, or nothing)
  bool ok = false;
  // Replay: the recording was cut off, and the run was replayed in step to
  // where it stops (ok is false, error says so).
  bool cutOff = false;
  std::string error;
  int frames = 0;
  int recordedFrames = 0;           // replay: the frames the recording holds
  std::uint32_t lastChecksum = 0;   // replay: the last frame's (always kept)
  std::vector<std::uint32_t> checksums;  // with keepChecksums
  std::size_t fileBytes = 0;
};
// The last finished session's outcome.
const ReplayOutcome& LastReplayOutcome();

// A checksum of a frame's pixels (rows only, whatever the pitch) and size.
std::uint32_t FrameChecksum(const void* pixels, int pitch, int width, int height, int bitsPerPixel);

}  // namespace drelk::platform
