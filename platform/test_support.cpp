// The test API; see test_support.h. Every routine of that header is here,
// over the accessors each part of the layer declares in its own header.
//
// Layer: platform, with the system's reset above it (app/reset.h): the one
// place the layer calls up, since a test's fresh start covers both. Desktop
// events go through the headless video backend's pending list, so they
// reach the core on the next PeekMessageA exactly as a real backend's do;
// SetKey goes through the intake at once, as a backend's key event does
// inside PumpEvents.
#include "platform/test_support.h"

#include "app/reset.h"
#include "platform/backend/audio.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/joystick.h"
#include "platform/backend/video.h"
#include "platform/ddraw/ddraw_state.h"
#include "platform/diagnostics.h"
#include "platform/dinput/dinput_state.h"
#include "platform/dsound/dsound_state.h"
#include "platform/intake.h"
#include "platform/replay/replay.h"
#include "platform/win32/mouse.h"
#include "platform/win32/queue.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_state.h"

namespace drelk::testing {

using platform::HeadlessVideo;
using platform::PlatformEvent;

static_assert(kDefaultVideoMemory == platform::kDefaultVideoMemoryBudget);

void UseHeadlessBackend() {
  // The system first: it gives back what it holds through its own release
  // routines while the platform's objects still stand, and forgets the last
  // run (RunFailed, the screen globals, the sound bank, the joystick, ...).
  ResetSystemState();
  platform::ResetDirectDraw();
  platform::ResetWindows();
  platform::ResetQueue();
  platform::ResetMouse();
  platform::ResetResources();
  platform::ResetDiagnostics();
  platform::ResetDirectInput();
  platform::ResetReplaySession();
  // Each device whose list has a headless driver takes it; a device whose
  // list has none keeps its selection and is not started here.
  platform::SelectVideo("headless");
  platform::ResetDirectSound();  // before its driver goes
  platform::SelectAudio("headless");
  platform::HeadlessResetAudio();
  platform::SetVectorMixing(true);
  platform::SelectJoystick("headless");
  platform::CurrentVideo();
}

// Sound.
std::vector<std::int16_t> PullAudio(int frames) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames > 0 ? frames : 0));
  if (!platform::HeadlessPullAudio(out.data(), frames)) out.clear();
  return out;
}

bool AudioDeviceOpen() { return platform::HeadlessAudioOpen(); }
int AudioDeviceRate() { return platform::HeadlessAudioRate(); }
int AudioDeviceBlockFrames() { return platform::HeadlessAudioBlockFrames(); }
void SetAudioDeviceRate(int rate) { platform::HeadlessSetAudioRate(rate); }

void SetNextAudioOpen(AudioDeviceAnswer answer) {
  platform::HeadlessSetNextAudioOpen(answer == AudioDeviceAnswer::NoDevice  ? platform::AudioOpen::NoDevice
                                     : answer == AudioDeviceAnswer::Refuses ? platform::AudioOpen::Failed
                                                                            : platform::AudioOpen::Opened);
}

const char* SelectedAudioDriver() { return platform::SelectedAudioName(); }
bool UseVectorMixing(bool on) { return platform::SetVectorMixing(on); }

// Keys.
void SetKey(int virtualKey, bool down) {
  PlatformEvent e;
  e.kind = down ? PlatformEvent::Kind::KeyDown : PlatformEvent::Kind::KeyUp;
  e.vk = virtualKey;
  platform::PostPlatformEvent(e);
}

void ReleaseAllKeys() {
  for (int vk = 0; vk < 256; ++vk) platform::SetKeyState(vk, false);
}

// Desktop events, kept for the next PumpEvents.

static void Queue(PlatformEvent::Kind kind, PlatformEvent event = {}) {
  event.kind = kind;
  auto* h = HeadlessVideo();
  if (!h) return;
  if (h->holding)
    h->held.push_back(platform::HeadlessVideoState::HeldEvent{h->holdUntil, event});
  else
    h->pending.push_back(event);
}

void HoldEventsUntil(DWORD ms) {
  if (auto* h = HeadlessVideo()) {
    h->holdUntil = ms;
    h->holding = ms != 0;
  }
}

void PostKeyEvent(int virtualKey, bool down) {
  PlatformEvent e;
  e.vk = virtualKey;
  Queue(down ? PlatformEvent::Kind::KeyDown : PlatformEvent::Kind::KeyUp, e);
}

void PostCharEvent(std::uint8_t cp1251) {
  PlatformEvent e;
  e.ch = cp1251;
  Queue(PlatformEvent::Kind::Char, e);
}

void PostMouseMove(int x, int y) {
  PlatformEvent e;
  e.x = x;
  e.y = y;
  if (auto* h = HeadlessVideo()) {
    h->pointerX = x;
    h->pointerY = y;
  }
  Queue(PlatformEvent::Kind::MouseMove, e);
}

void PostMouseButtonAt(int x, int y, int button, bool down, bool doubleClick) {
  PlatformEvent e;
  e.x = x;
  e.y = y;
  e.button = button;
  e.down = down;
  e.doubleClick = doubleClick;
  if (auto* h = HeadlessVideo()) {
    h->pointerX = x;
    h->pointerY = y;
  }
  Queue(PlatformEvent::Kind::MouseButton, e);
}

void PostMouseButton(int button, bool down, bool doubleClick) {
  auto* h = HeadlessVideo();
  PostMouseButtonAt(h ? h->pointerX : 0, h ? h->pointerY : 0, button, down, doubleClick);
}

int AttachVirtualJoystick(const std::string& name, int axes, int buttons, int hats) {
  return platform::HeadlessAttachJoystick(name, axes, buttons, hats);
}
void DetachVirtualJoystick(int id) { platform::HeadlessDetachJoystick(id); }
void MoveVirtualJoystickAxis(int id, int axis, int value) { platform::HeadlessMoveJoystickAxis(id, axis, value); }
void PressVirtualJoystickButton(int id, int button, bool down) {
  platform::HeadlessPressJoystickButton(id, button, down);
}
void MoveVirtualJoystickHat(int id, int hat, std::uint8_t bits) { platform::HeadlessMoveJoystickHat(id, hat, bits); }
void RefuseJoystickStart(bool refuse) { platform::HeadlessRefuseJoystickStart(refuse); }
int VirtualJoystickReads() { return platform::HeadlessJoystickReads(); }
int VirtualJoystickOpenCount(int id) { return platform::HeadlessJoystickOpenCount(id); }

void PostMinimise() { Queue(PlatformEvent::Kind::Minimised); }
void PostRestore() { Queue(PlatformEvent::Kind::Restored); }
void PostClose() { Queue(PlatformEvent::Kind::Close); }

// Surfaces.

void LoseSurface(IDirectDrawSurface7* surface) {
  if (surface && surface->state_) platform::LoseSurfaceState(surface->state_);
}
bool SurfaceIsInVideoMemory(IDirectDrawSurface7* surface) {
  return surface && surface->state_ && surface->state_->videoMemory;
}
void SetVideoMemoryBudget(std::size_t bytes) { platform::SetVideoMemoryBudgetBytes(bytes); }
std::size_t VideoMemoryInUse() { return platform::VideoMemoryUsed(); }

// The headless display.

void SetSupportedDepths(std::vector<int> depths) {
  if (auto* h = HeadlessVideo()) h->depths = std::move(depths);
}
int DisplayDepth() {
  auto* h = HeadlessVideo();
  return h ? h->depth : 0;
}
int FramesPresented() {
  auto* h = HeadlessVideo();
  return h ? h->frames : 0;
}
FrameRecord LastFrame() {
  auto* h = HeadlessVideo();
  return h ? h->last : FrameRecord{};
}
void SetFrameCapture(bool on) {
  if (auto* h = HeadlessVideo()) h->capture = on;
}
void SetScreenMapping(bool on) {
  if (auto* h = HeadlessVideo()) h->mapping = on;
}
ScreenMappingCounts ScreenMappings() {
  auto* h = HeadlessVideo();
  return h ? ScreenMappingCounts{h->maps, h->unmaps} : ScreenMappingCounts{};
}
void SetClock(DWORD ms) {
  if (auto* h = HeadlessVideo()) h->clock = ms;
}
void AdvanceClock(DWORD ms) {
  if (auto* h = HeadlessVideo()) h->clock += ms;
}

// Faults and the journal.

void FailNextCall(const char* name, int count) { platform::SetFault(name, count); }
void FailCallAfter(const char* name, int successes, int count) { platform::SetFault(name, count, successes); }
void EnableJournal(bool on) { platform::g_journalOn = on; }
std::vector<std::string> Journal() { return platform::JournalLines(); }
void ClearJournal() { platform::ClearJournalLines(); }

// What was shown.

std::vector<MessageBoxRecord> MessageBoxesShown() {
  std::vector<MessageBoxRecord> boxes;
  for (const platform::ShownMessageBox& box : platform::MessageBoxesRecorded())
    boxes.push_back(MessageBoxRecord{box.text, box.caption});
  return boxes;
}
int CursorShowCount() { return platform::CursorCount(); }

}  // namespace drelk::testing
