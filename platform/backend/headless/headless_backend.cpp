// The headless backend: a display, keyboard, mouse and clock that live in
// memory, deterministic, driven by tests through platform/test_support.h.
//
// Layer: platform, backend. Any display mode of the supported depths is
// accepted; frames are counted and (unless turned off) the last one is kept;
// message boxes are "shown" at once; the clock moves only when a test moves it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/test_support.h"

namespace drelk::platform {

namespace {

class HeadlessBackend final : public Backend {
 public:
  bool StartVideo(std::string*) override { return true; }
  bool TakeDisplay(const WindowLook&, std::string*) override { return true; }
  bool SetDisplayMode(int, int, int bitsPerPixel, std::string* why) override {
    if (std::find(depths.begin(), depths.end(), bitsPerPixel) == depths.end()) {
      *why = "headless display: depth not offered";
      return false;
    }
    depth = bitsPerPixel;
    return true;
  }
  void ReleaseDisplay() override {
    depth = 0;
    UnmapScreen();
  }
  // With mapping on, the screen's memory is handed out fresh on every map
  // and freed on unmap, so a stale pointer into it is caught by the
  // address sanitizer.
  bool MapScreen(int width, int height, int bitsPerPixel, std::uint8_t** pixels, int* pitch) override {
    if (!mapping) return false;
    screen.reset(new std::uint8_t[static_cast<std::size_t>(width) * (bitsPerPixel / 8) * height]());
    *pixels = screen.get();
    *pitch = width * (bitsPerPixel / 8);
    ++maps;
    return true;
  }
  void UnmapScreen() override {
    if (screen) ++unmaps;
    screen.reset();
  }
  void Present(const FrameView& frame) override {
    ++frames;
    if (!capture) return;
    last.width = frame.width;
    last.height = frame.height;
    last.bitsPerPixel = frame.bitsPerPixel;
    last.pitch = frame.width * (frame.bitsPerPixel / 8);
    last.pixels.resize(static_cast<std::size_t>(last.pitch) * frame.height);
    for (int y = 0; y < frame.height; ++y)
      std::memcpy(last.pixels.data() + static_cast<std::size_t>(y) * last.pitch,
                  static_cast<const std::uint8_t*>(frame.pixels) + static_cast<std::size_t>(y) * frame.pitch,
                  static_cast<std::size_t>(last.pitch));
  }
  void PumpEvents() override {
    // Events posted while draining are kept for the next pump.
    std::vector<PlatformEvent> now;
    now.swap(pending);
    for (const PlatformEvent& e : now) PostPlatformEvent(e);
  }
  void ShowCursor(bool) override {}
  bool ShowMessageBox(const char*, const char*) override { return true; }
  DWORD Milliseconds() override { return clock; }

  std::vector<int> depths{8, 16, 32};
  int depth = 0;
  int frames = 0;
  bool capture = true;
  bool mapping = false;
  std::unique_ptr<std::uint8_t[]> screen;
  int maps = 0;
  int unmaps = 0;
  testing::FrameRecord last;
  std::vector<PlatformEvent> pending;
  DWORD clock = 0;
};

Backend* HeadlessCreate() { return new HeadlessBackend; }

}  // namespace

extern const BackendDriver kHeadlessDriver = {"headless", "memory only, for tests", HeadlessCreate};

// The headless backend in use; null when another one is.
static HeadlessBackend* Headless() { return dynamic_cast<HeadlessBackend*>(&CurrentBackend()); }

void HeadlessQueueEvent(const PlatformEvent& event) {
  if (HeadlessBackend* h = Headless()) h->pending.push_back(event);
}

}  // namespace drelk::platform

namespace drelk::testing {

using platform::Headless;

void SetSupportedDepths(std::vector<int> depths) {
  if (auto* h = Headless()) h->depths = std::move(depths);
}
int DisplayDepth() { return Headless() ? Headless()->depth : 0; }
int FramesPresented() { return Headless() ? Headless()->frames : 0; }
FrameRecord LastFrame() { return Headless() ? Headless()->last : FrameRecord{}; }
void SetFrameCapture(bool on) {
  if (auto* h = Headless()) h->capture = on;
}
void SetScreenMapping(bool on) {
  if (auto* h = Headless()) h->mapping = on;
}
ScreenMappingCounts ScreenMappings() {
  auto* h = Headless();
  return h ? ScreenMappingCounts{h->maps, h->unmaps} : ScreenMappingCounts{};
}
void SetClock(DWORD ms) {
  if (auto* h = Headless()) h->clock = ms;
}
void AdvanceClock(DWORD ms) {
  if (auto* h = Headless()) h->clock += ms;
}

}  // namespace drelk::testing
