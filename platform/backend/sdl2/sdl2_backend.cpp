// The SDL2 backend: its driver table and the Backend object, which forwards
// each operation to the routine of its topic (video, present, events,
// message box) and keeps the clock.
//
// Layer: platform backend (SDL2). Needs SDL2 (video and events only).
// Known limits: one window, one display (SDL display 0).
#include <time.h>

#include "platform/backend/sdl2/sdl2_backend.h"

namespace drelk::platform {

namespace {

class Sdl2Backend final : public Backend {
 public:
  ~Sdl2Backend() override {
    Sdl2ReleaseDisplay(state_);
    // SDL_Quit, not just the video subsystem: it also shuts down SDL's D-Bus
    // connection, which the leak checker would otherwise report.
    if (state_.videoStarted) SDL_Quit();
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

  void ShowCursor(bool visible) override {
    state_.cursorVisible = visible;
    if (state_.videoStarted) Sdl2ApplyCursor(state_);
  }

  bool ShowMessageBox(const char* text, const char* caption) override {
    return Sdl2ShowMessageBox(state_, text, caption);
  }

  // The boot clock, not SDL_GetTicks: timeGetTime counts from the machine's
  // start, and keeps counting through suspend.
  DWORD Milliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
  }

 private:
  Sdl2State state_;
};

}  // namespace

static Backend* Sdl2CreateBackend() { return new Sdl2Backend(); }

extern const BackendDriver kSdl2Driver;
const BackendDriver kSdl2Driver = {"sdl2", "SDL2: a full-screen window, keyboard and mouse", Sdl2CreateBackend};

}  // namespace drelk::platform
