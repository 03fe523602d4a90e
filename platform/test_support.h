// Test support: drive the platform layer from a test, on the headless backend.
//
// Layer: platform. The headless backend is a real display, keyboard and clock
// that live in memory; this header is how tests (ours, and those of games built
// on Drelk) set keys, post desktop events, make surfaces lost, limit video
// memory, make a named platform call fail once, and read back the message
// boxes shown and the frames presented.
//
// Call UseHeadlessBackend() first in every test: it selects the headless
// backend and resets the whole platform to its start state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/export.h"
#include "platform/win32/win32.h"

namespace drelk::testing {

// Selects the headless driver of every device that has one (video, and
// audio and controllers where their lists hold "headless") and resets every
// platform state: windows, classes, the queue, timers, keys, surfaces, the
// budget, faults, records, the clock (0) and the sound device (closed,
// the next one at 44100 Hz). First it puts every global of the system back
// to its start (RunFailed, FatalErrorShown, the screen globals, the sound
// bank, the mouse and joystick state, ...: app/reset.h), releasing what a
// run left, so that a test can run WinMain again and again in one process.
// The game's own settings (SetFrameRoutine, SetGameName, SetFrameLimit)
// stay: set them after this call, as a game's main sets them before WinMain.
DRELK_API void UseHeadlessBackend();

// Keys: the state GetAsyncKeyState reads, as if the key went down or up,
// at once: the same intake as a backend's key event, so WM_KEYDOWN /
// WM_KEYUP is posted too.
DRELK_API void SetKey(int virtualKey, bool down);
DRELK_API void ReleaseAllKeys();

// Desktop events, delivered on the next PeekMessageA as a backend would.
DRELK_API void PostKeyEvent(int virtualKey, bool down);
// Typed text, as a backend reports it after its key: posted right after a
// PostKeyEvent(key, true), it goes with that key-down and TranslateMessage
// makes its WM_CHAR (with the key's data); otherwise WM_CHAR comes at once.
DRELK_API void PostCharEvent(std::uint8_t cp1251);
// The mouse: positions in display pixels. A button goes down or up where the
// mouse is (the last position posted, (0, 0) at first); PostMouseButtonAt
// is a click somewhere new, which the platform announces with a move first.
// The platform finds double clicks itself (two presses within 500 ms and 4
// pixels, for a class with CS_DBLCLKS); doubleClick makes a press one.
DRELK_API void PostMouseMove(int x, int y);
DRELK_API void PostMouseButton(int button, bool down, bool doubleClick = false);
DRELK_API void PostMouseButtonAt(int x, int y, int button, bool down, bool doubleClick = false);
DRELK_API void PostMinimise();  // WM_ACTIVATE(WA_INACTIVE, minimised) and video surfaces lost
DRELK_API void PostRestore();   // WM_ACTIVATE(WA_ACTIVE, 0); the display is held again
DRELK_API void PostClose();     // WM_CLOSE, as the window manager's close request
// Later desktop events: those posted after HoldEventsUntil(ms) reach the
// core on the first pump once the clock reads ms or more, not on the next
// one, until HoldEventsUntil(0) (the start) posts for the next pump again.
// A wait for messages (WaitMessage, MsgWaitForMultipleObjects) moves the
// headless clock on to the first held event or to the wait's end, as time
// passes while a program sleeps; a wait with no limit and nothing held ends
// at once.
DRELK_API void HoldEventsUntil(DWORD ms);

// Game controllers on the headless joystick driver, which
// UseHeadlessBackend selects. Each attach is a new controller with a new
// instance id (a controller plugged in again is a new attach of the same
// name). Raw values: axes -32768..32767 with 0 the centre, hats as bits
// (up 1, right 2, down 4, left 8). Axes are in DIJOYSTATE's order: X, Y, Z,
// Rx, Ry, Rz, two sliders.
DRELK_API int AttachVirtualJoystick(const std::string& name = "Drelk virtual pad", int axes = 2, int buttons = 11,
                          int hats = 0);
DRELK_API void DetachVirtualJoystick(int id);
DRELK_API void MoveVirtualJoystickAxis(int id, int axis, int value);
DRELK_API void PressVirtualJoystickButton(int id, int button, bool down);
DRELK_API void MoveVirtualJoystickHat(int id, int hat, std::uint8_t bits);
// DirectInput8Create finds no controller subsystem while this is on.
DRELK_API void RefuseJoystickStart(bool refuse);
// How often the core has read a controller, and its open handles.
DRELK_API int VirtualJoystickReads();
DRELK_API int VirtualJoystickOpenCount(int id);

// Surfaces.
DRELK_API void LoseSurface(IDirectDrawSurface7* surface);
DRELK_API bool SurfaceIsInVideoMemory(IDirectDrawSurface7* surface);
// Bytes of video memory; the default is kDefaultVideoMemory.
constexpr std::size_t kDefaultVideoMemory = 32u * 1024u * 1024u;
DRELK_API void SetVideoMemoryBudget(std::size_t bytes);
DRELK_API std::size_t VideoMemoryInUse();
// Depths the headless display accepts in SetDisplayMode (default 8, 16, 32).
DRELK_API void SetSupportedDepths(std::vector<int> depths);
DRELK_API int DisplayDepth();  // 0 while no mode is set

// Faults: the next call of the named platform operation fails with its SDK
// error. Names: "RegisterClassA", "CreateWindowExA", "DirectDrawCreateEx",
// "SetCooperativeLevel", "SetDisplayMode", "CreateSurface",
// "GetAttachedSurface", "Lock", "GetDC", "Restore", "CreatePalette",
// "DirectInput8Create", "EnumDevices", "CreateDevice",
// "SetCooperativeLevel(DirectInput)", "SetDataFormat", "Acquire",
// "GetDeviceState" (input lost: the device is unacquired), "SetProperty"
// (any) or one property of one axis, as "SetProperty DIPROP_RANGE 0",
// "SetProperty DIPROP_DEADZONE 4", "SetProperty DIPROP_SATURATION 4",
// "WriteFile" (as on a full disk), "MoveFileExA", "DirectSoundCreate",
// "SetCooperativeLevel(DirectSound)", "CreateSoundBuffer",
// "Lock(DirectSoundBuffer)".
// count: how many calls in a row fail.
DRELK_API void FailNextCall(const char* name, int count = 1);
// The same, after the named call has first succeeded `successes` times: a
// disk that fills up in the middle of a file.
DRELK_API void FailCallAfter(const char* name, int successes, int count = 1);

// What was shown: message boxes (text and caption as the system passed them,
// Windows-1251), frames presented, and the last presented frame.
struct MessageBoxRecord {
  std::string text;
  std::string caption;
};
DRELK_API std::vector<MessageBoxRecord> MessageBoxesShown();
DRELK_API int FramesPresented();
// The last frame as the screen showed it (x8r8g8b8 after palette lookup at
// 8 bits, 5:6:5 at 16). Empty before the first frame.
struct FrameRecord {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int pitch = 0;
  std::vector<std::uint8_t> pixels;
};
DRELK_API FrameRecord LastFrame();
// Keeping the last frame costs a copy per frame; benchmarks turn it off.
DRELK_API void SetFrameCapture(bool on);

// The headless screen lends its memory to the primary surface, as the SDL2
// backend's window surface does: off by default. Each map hands out fresh
// memory and each unmap frees it.
DRELK_API void SetScreenMapping(bool on);
struct ScreenMappingCounts {
  int maps = 0;
  int unmaps = 0;
};
DRELK_API ScreenMappingCounts ScreenMappings();

// A journal of platform calls, off until enabled: one line per call of
// interest, for example "Blt fill (100,100)-(101,101) 0xffffff = 0",
// "Release surface 800x600 primary", "Release DirectDraw",
// "PostQuitMessage 0", "MessageBoxA".
DRELK_API void EnableJournal(bool on);
DRELK_API std::vector<std::string> Journal();
DRELK_API void ClearJournal();

// The millisecond clock timeGetTime reads. Starts at 0 on headless.
DRELK_API void SetClock(DWORD ms);
DRELK_API void AdvanceClock(DWORD ms);

// Sound: the headless audio device plays only when pulled, on the caller's
// thread. PullAudio mixes exactly `frames` stereo frames (left, right, ...,
// signed 16-bit) of every playing sound buffer; empty while no device is
// open (before DirectSoundCreate, after the last Release).
DRELK_API std::vector<std::int16_t> PullAudio(int frames);
DRELK_API bool AudioDeviceOpen();
DRELK_API int AudioDeviceRate();
// The block size the core asked the device for, in frames.
DRELK_API int AudioDeviceBlockFrames();
// The rate the next device opens at.
DRELK_API void SetAudioDeviceRate(int rate);
// What the next open of the headless device finds: a device (the default),
// no device (DirectSoundCreate then plays on the silent driver), or a device
// that refuses (DirectSoundCreate fails).
enum class AudioDeviceAnswer { Opens, NoDevice, Refuses };
DRELK_API void SetNextAudioOpen(AudioDeviceAnswer answer);
// The name of the audio driver in use: "headless", or "silent" once no
// device was found.
DRELK_API const char* SelectedAudioDriver();
// The mixer's vector loops (AVX2, where the processor has them) or its
// portable ones; vector by default. Returns whether vector loops now mix.
DRELK_API bool UseVectorMixing(bool on);

// The cursor's show count (ShowCursor), and whether the window is shown.
DRELK_API int CursorShowCount();

}  // namespace drelk::testing
