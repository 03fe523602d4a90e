// The headless video backend: a display, keyboard, mouse and clock that
// live in memory, deterministic, driven by tests through
// platform/test_support.h (over the state declared in headless.h).
//
// Layer: platform backend (headless). Any display mode of the supported
// depths is accepted; frames are counted and (unless turned off) the last
// one is kept; message boxes are "shown" at once; the clock moves only when
// a test moves it, or in a wait for events, as time passes while a program
// sleeps (to the first event held back for later, or the wait's end).
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/backend/headless/headless.h"
#include "platform/backend/video.h"

namespace drelk::platform {

namespace {

class HeadlessVideoBackend final : public VideoBackend {
 public:
  bool StartVideo(std::string*) override { return true; }
  bool TakeDisplay(const WindowLook&, std::string*) override { return true; }
  bool SetDisplayMode(int, int, int bitsPerPixel, std::string* why) override {
    if (std::find(state.depths.begin(), state.depths.end(), bitsPerPixel) == state.depths.end()) {
      *why = "headless display: depth not offered";
      return false;
    }
    state.depth = bitsPerPixel;
    return true;
  }
  void ReleaseDisplay() override {
    state.depth = 0;
    UnmapScreen();
  }
  // With mapping on, the screen's memory is handed out fresh on every map
  // and freed on unmap, so a stale pointer into it is caught by the
  // address sanitizer.
  bool MapScreen(int width, int height, int bitsPerPixel, std::uint8_t** pixels, int* pitch) override {
    if (!state.mapping) return false;
    screen.reset(new std::uint8_t[static_cast<std::size_t>(width) * (bitsPerPixel / 8) * height]());
    *pixels = screen.get();
    *pitch = width * (bitsPerPixel / 8);
    ++state.maps;
    return true;
  }
  void UnmapScreen() override {
    if (screen) ++state.unmaps;
    screen.reset();
  }
  void Present(const FrameView& frame) override {
    ++state.frames;
    if (!state.capture) return;
    state.last.width = frame.width;
    state.last.height = frame.height;
    state.last.bitsPerPixel = frame.bitsPerPixel;
    state.last.pitch = frame.width * (frame.bitsPerPixel / 8);
    state.last.pixels.resize(static_cast<std::size_t>(state.last.pitch) * frame.height);
    for (int y = 0; y < frame.height; ++y)
      std::memcpy(state.last.pixels.data() + static_cast<std::size_t>(y) * state.last.pitch,
                  static_cast<const std::uint8_t*>(frame.pixels) + static_cast<std::size_t>(y) * frame.pitch,
                  static_cast<std::size_t>(state.last.pitch));
  }
  void PumpEvents() override {
    // Events posted while draining are kept for the next pump.
    std::vector<PlatformEvent> now;
    now.swap(state.pending);
    for (auto it = state.held.begin(); it != state.held.end();)
      if (Due(it->due)) {
        now.push_back(it->event);
        it = state.held.erase(it);
      } else {
        ++it;
      }
    for (const PlatformEvent& e : now) PostPlatformEvent(e);
  }
  // Time passes only in the wait: the clock moves on to the first held
  // event or to the end of the wait, whichever comes first. With no limit
  // and nothing held, nothing can ever come, and the wait ends at once.
  bool WaitForEvents(int timeoutMs) override {
    if (!state.pending.empty()) return true;
    bool haveHeld = false;
    std::uint32_t first = 0;
    for (const HeadlessVideoState::HeldEvent& h : state.held) {
      if (Due(h.due)) return true;
      if (!haveHeld || static_cast<std::int32_t>(h.due - first) < 0) first = h.due;
      haveHeld = true;
    }
    if (timeoutMs >= 0 && (!haveHeld || first - state.clock > static_cast<std::uint32_t>(timeoutMs))) {
      state.clock += static_cast<std::uint32_t>(timeoutMs);
      return false;
    }
    if (!haveHeld) return false;
    state.clock = first;
    return true;
  }
  void ShowCursor(bool) override {}
  bool ShowMessageBox(const char*, const char*) override { return true; }
  std::uint32_t Milliseconds() override { return state.clock; }

  HeadlessVideoState state;
  std::unique_ptr<std::uint8_t[]> screen;

 private:
  // The difference as a signed value survives the clock's wrap.
  bool Due(std::uint32_t due) const { return static_cast<std::int32_t>(state.clock - due) >= 0; }
};

VideoBackend* HeadlessCreate() { return new HeadlessVideoBackend; }

}  // namespace

extern const VideoDriver kHeadlessVideoDriver = {"headless", "memory only, for tests", HeadlessCreate};

HeadlessVideoState* HeadlessVideo() {
  auto* video = dynamic_cast<HeadlessVideoBackend*>(&CurrentVideo());
  return video ? &video->state : nullptr;
}

}  // namespace drelk::platform
