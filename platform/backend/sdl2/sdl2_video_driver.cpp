// The SDL2 video driver: its table and the VideoBackend object, which
// forwards each operation to the routine of its topic (window and mode,
// present, events, message box) and keeps the clock.
//
// Layer: platform backend (SDL2). Needs SDL2's video and events subsystems,
// started by StartVideo and stopped when the object goes (SDL itself is shut
// down once no other SDL part runs; see sdl2_subsystems.h).
// Known limits: one window, one display (SDL display 0).
#include <time.h>

#include "platform/backend/sdl2/sdl2_video.h"

namespace drelk::platform {

namespace {

constexpr std::uint64_t kNsPerMs = 1000000u;

std::uint64_t BootNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

class Sdl2Video final : public VideoBackend {
 public:
  ~Sdl2Video() override {
    Sdl2ReleaseDisplay(state_);
    Sdl2StopVideo(state_);
  }

  bool StartVideo(std::string* why) override { return Sdl2StartVideo(state_, why); }

  // The window is made by SetDisplayMode, which knows whether the desktop can
  // switch to the mode (and so how large the window must be); here it only
  // learns its title and icon.
  bool TakeDisplay(const WindowLook& look, std::string* why) override {
    if (!state_.videoStarted) {
      if (why) *why = "SDL video is not started";
      return false;
    }
    state_.look = look;
    state_.haveLook = true;
    return true;
  }

  bool SetDisplayMode(int width, int height, int bitsPerPixel, std::string* why) override {
    return Sdl2SetDisplayMode(state_, width, height, bitsPerPixel, why);
  }

  void ReleaseDisplay() override { Sdl2ReleaseDisplay(state_); }

  void Present(const FrameView& frame) override { Sdl2Present(state_, frame); }
  bool MapScreen(int width, int height, int bitsPerPixel, std::uint8_t** pixels, int* pitch) override {
    return Sdl2MapScreen(state_, width, height, bitsPerPixel, pixels, pitch);
  }
  void UnmapScreen() override { Sdl2UnmapScreen(state_); }

  void PumpEvents() override {
    if (state_.videoStarted) Sdl2PumpEvents(state_);
  }

  // SDL's wait sleeps in the display connection's poll until an event comes,
  // in whole milliseconds; the last part, under a millisecond, is slept on
  // the boot clock itself, so that the wait ends when Milliseconds() reads
  // the time asked for and not up to a millisecond after (a frame limit
  // presents on time by it). Before the window exists there is nothing to
  // wait on: a limited wait sleeps its time, an unlimited one returns.
  bool WaitForEvents(int timeoutMs) override {
    if (timeoutMs < 0) return !state_.videoStarted || SDL_WaitEventTimeout(nullptr, -1) == 1;
    // The millisecond in progress counts as begun: the wait ends where
    // Milliseconds() reaches its reading now plus timeoutMs.
    const std::uint64_t deadline = (BootNanoseconds() / kNsPerMs + static_cast<std::uint64_t>(timeoutMs)) * kNsPerMs;
    for (;;) {
      const std::uint64_t now = BootNanoseconds();
      if (now >= deadline) return state_.videoStarted && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      const std::uint64_t left = deadline - now;
      if (left >= kNsPerMs && state_.videoStarted) {
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(left / kNsPerMs)) == 1) return true;
        continue;
      }
      timespec until{static_cast<time_t>(deadline / 1000000000u), static_cast<long>(deadline % 1000000000u)};
      clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &until, nullptr);
    }
  }

  void ShowCursor(bool visible) override {
    state_.cursorVisible = visible;
    if (state_.videoStarted) Sdl2ApplyCursor(state_);
  }

  bool ShowMessageBox(const char* text, const char* caption) override {
    return Sdl2ShowMessageBox(state_, text, caption);
  }

  // The boot clock, not SDL_GetTicks: timeGetTime counts from the machine's
  // start, and keeps counting through suspend.
  std::uint32_t Milliseconds() override { return static_cast<std::uint32_t>(BootNanoseconds() / kNsPerMs); }

 private:
  Sdl2State state_;
};

}  // namespace

static VideoBackend* Sdl2CreateVideo() { return new Sdl2Video(); }

extern const VideoDriver kSdl2VideoDriver;
const VideoDriver kSdl2VideoDriver = {"sdl2", "SDL2: a full-screen window, keyboard and mouse", Sdl2CreateVideo};

}  // namespace drelk::platform
