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

  void ShowCursor(bool visible) override {
    state_.cursorVisible = visible;
    if (state_.videoStarted) Sdl2ApplyCursor(state_);
  }

  bool ShowMessageBox(const char* text, const char* caption) override {
    return Sdl2ShowMessageBox(state_, text, caption);
  }

  // The boot clock, not SDL_GetTicks: timeGetTime counts from the machine's
  // start, and keeps counting through suspend.
  std::uint32_t Milliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
  }

 private:
  Sdl2State state_;
};

}  // namespace

static VideoBackend* Sdl2CreateVideo() { return new Sdl2Video(); }

extern const VideoDriver kSdl2VideoDriver;
const VideoDriver kSdl2VideoDriver = {"sdl2", "SDL2: a full-screen window, keyboard and mouse", Sdl2CreateVideo};

}  // namespace drelk::platform
