// The web video driver: the page's canvas as the display, the page's key,
// mouse, focus and visibility events as the desktop's, the fatal box drawn
// over the game, and the page's clock.
//
// Layer: platform backend (web). Needs Emscripten (its JavaScript calls and
// Asyncify) and the page script (page/pre.js), which keeps the events that
// arrive while the program runs and hands them over here in order.
// Choices: the loop yields to the browser once a frame, at the present, so
// a game's busy loop neither freezes the page nor stalls its events; while
// nothing is presented (the display lost) the event pump yields instead,
// at most every few milliseconds, and while minimised it waits 10 ms a
// pump. The yield is a zero-delay message, not a
// timer (timers nested this deep wait 4 ms) and not the display's refresh,
// so the frame rate is the game's, as on the desktop. A hidden page or one
// that lost the focus is a minimised window; each change is posted once.
// Keys are posted as every backend with a keyboard posts them
// (platform/backend/keys.h), so a page and a desktop post the same.
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/backend/keys.h"
#include "platform/backend/video.h"
#include "platform/backend/web/web_mapping.h"
#include "platform/intake.h"
#include "platform/win32/cp1251.h"

namespace drelk::platform {

// The page script's side.
EM_JS(int, drelk_web_take_events, (int* out, int max), {
  return Module.drelk.takeEvents(out, max);
});
EM_JS(void, drelk_web_show_frame, (const void* rgba, int width, int height), {
  Module.drelk.showFrame(rgba, width, height);
});
EM_JS(void, drelk_web_set_mode, (int width, int height), { Module.drelk.setMode(width, height); });
EM_JS(void, drelk_web_set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, drelk_web_show_cursor, (int visible), { Module.drelk.showCursor(visible != 0); });
EM_JS(double, drelk_web_now, (), { return performance.now(); });
EM_ASYNC_JS(void, drelk_web_yield, (), { await Module.drelk.yieldToPage(); });
EM_ASYNC_JS(void, drelk_web_wait, (int ms), { await Module.drelk.waitMs(ms); });
EM_ASYNC_JS(void, drelk_web_message_box, (const char* text, const char* caption), {
  await Module.drelk.messageBox(UTF8ToString(text), UTF8ToString(caption));
});

namespace {

// One event as the page script writes it (page/pre.js, takeEvents).
struct WebEvent {
  std::int32_t kind;
  std::int32_t a;
  std::int32_t b;
  std::int32_t c;
  std::int32_t d;
  std::int32_t pad[3];
  char code[32];
};
static_assert(sizeof(WebEvent) == 64);

enum WebEventKind : std::int32_t {
  kWebKeyDown = 1,    // code, a: repeat
  kWebKeyUp = 2,      // code
  kWebChar = 3,       // a: the code point typed
  kWebMouseMove = 4,  // a, b: display pixels
  kWebMouseButton = 5,  // a, b: display pixels; c: 0 left, 1 right; d: down
  kWebInactive = 6,   // hidden or unfocused
  kWebActive = 7,
};

constexpr int kMaxEventsPerPump = 64;
constexpr double kIdleYieldMs = 8;
constexpr int kMinimisedWaitMs = 10;  // a hidden page's loop need not spin

class WebVideo final : public VideoBackend {
 public:
  bool StartVideo(std::string*) override { return true; }

  bool TakeDisplay(const WindowLook& look, std::string*) override {
    drelk_web_set_title(look.title.c_str());
    return true;
  }

  bool SetDisplayMode(int width, int height, int bitsPerPixel, std::string* why) override {
    if (bitsPerPixel != 16 && bitsPerPixel != 32) {
      if (why) *why = "web display: only 16 and 32 bits per pixel";
      return false;
    }
    if (width <= 0 || height <= 0) {
      if (why) *why = "web display: empty mode";
      return false;
    }
    rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    width_ = width;
    height_ = height;
    drelk_web_set_mode(width, height);
    return true;
  }

  void ReleaseDisplay() override {}

  void Present(const FrameView& frame) override {
    if (frame.width == width_ && frame.height == height_ && frame.pixels) {
      if (frame.bitsPerPixel == 32)
        Convert32(frame);
      else
        Convert16(frame);
      drelk_web_show_frame(rgba_.data(), width_, height_);
    }
    Yield();
  }

  void PumpEvents() override {
    if (minimised_) {
      drelk_web_wait(kMinimisedWaitMs);
      lastYield_ = drelk_web_now();
    } else if (drelk_web_now() - lastYield_ >= kIdleYieldMs) {
      Yield();
    }
    WebEvent events[kMaxEventsPerPump];
    for (;;) {
      const int n = drelk_web_take_events(&events[0].kind, kMaxEventsPerPump);
      for (int i = 0; i < n; ++i) Post(events[i]);
      if (n < kMaxEventsPerPump) break;
    }
  }

  void ShowCursor(bool visible) override { drelk_web_show_cursor(visible ? 1 : 0); }

  bool ShowMessageBox(const char* text, const char* caption) override {
    drelk_web_message_box(text, caption);
    return true;
  }

  void Wait(std::uint32_t ms) override {
    drelk_web_wait(static_cast<int>(ms));
    lastYield_ = drelk_web_now();
  }

  std::uint32_t Milliseconds() override {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(drelk_web_now()));
  }

 private:
  // x8r8g8b8 words to the canvas's bytes R, G, B, A (a little-endian word
  // 0xAABBGGRR).
  void Convert32(const FrameView& frame) {
    for (int y = 0; y < height_; ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(frame.pixels) +
                                                              static_cast<std::ptrdiff_t>(y) * frame.pitch);
      std::uint32_t* out = rgba_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t p = in[x];
        out[x] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
      }
    }
  }

  // 5:6:5 words, each channel widened by repeating its top bits.
  void Convert16(const FrameView& frame) {
    for (int y = 0; y < height_; ++y) {
      const auto* in = reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(frame.pixels) +
                                                              static_cast<std::ptrdiff_t>(y) * frame.pitch);
      std::uint32_t* out = rgba_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t p = in[x];
        const std::uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
        out[x] = 0xFF000000u | ((r << 3) | (r >> 2)) | (((g << 2) | (g >> 4)) << 8) | (((b << 3) | (b >> 2)) << 16);
      }
    }
  }

  void Yield() {
    drelk_web_yield();
    lastYield_ = drelk_web_now();
  }

  void Post(const WebEvent& e) {
    switch (e.kind) {
      case kWebKeyDown:
      case kWebKeyUp: {
        char code[sizeof e.code + 1];
        std::memcpy(code, e.code, sizeof e.code);
        code[sizeof e.code] = 0;
        PostKeyChange(modifiers_, WebVirtualKey(code), e.kind == kWebKeyDown, e.a != 0);
        break;
      }
      case kWebChar: {
        const int byte = UnicodeToCp1251(static_cast<char32_t>(e.a));
        if (byte >= 0) PostTypedChar(static_cast<std::uint8_t>(byte));
        break;
      }
      case kWebMouseMove: {
        PlatformEvent event;
        event.kind = PlatformEvent::Kind::MouseMove;
        event.x = e.a;
        event.y = e.b;
        PostPlatformEvent(event);
        break;
      }
      case kWebMouseButton: {
        PlatformEvent event;
        event.kind = PlatformEvent::Kind::MouseButton;
        event.x = e.a;
        event.y = e.b;
        event.button = e.c;
        event.down = e.d != 0;
        PostPlatformEvent(event);
        break;
      }
      case kWebInactive:
      case kWebActive: {
        const bool minimised = e.kind == kWebInactive;
        if (minimised == minimised_) break;
        minimised_ = minimised;
        PlatformEvent event;
        event.kind = minimised ? PlatformEvent::Kind::Minimised : PlatformEvent::Kind::Restored;
        PostPlatformEvent(event);
        break;
      }
      default:
        break;
    }
  }

  std::vector<std::uint32_t> rgba_;
  int width_ = 0;
  int height_ = 0;
  double lastYield_ = 0;
  bool minimised_ = false;
  HeldModifiers modifiers_;
};

VideoBackend* WebCreateVideo() { return new (std::nothrow) WebVideo; }

}  // namespace

extern const VideoDriver kWebVideoDriver = {"web", "the page's canvas, keyboard and mouse", WebCreateVideo};

}  // namespace drelk::platform
