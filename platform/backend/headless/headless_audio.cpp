// The headless audio driver: a sound device in memory that a test pulls from
// in exact blocks (test_support.h), on the test's own thread.
//
// Layer: platform backend (headless). Nothing pulls on its own: between a
// test's pulls the mixer stands still, so what a test reads is exactly the
// mix of the calls it made. The device's rate can be set, and its next open
// can be made to find no device or to fail, as a real machine's can.
#include <cstdint>
#include <new>
#include <string>

#include "platform/backend/audio.h"
#include "platform/backend/headless/headless.h"

namespace drelk::platform {

namespace {

struct HeadlessAudioState {
  AudioPull pull = nullptr;
  void* context = nullptr;
  AudioFormat format;
  int rate = 44100;
  AudioOpen nextOpen = AudioOpen::Opened;
  int opens = 0;
};

HeadlessAudioState& Device() {
  static HeadlessAudioState state;
  return state;
}

class HeadlessAudio final : public AudioBackend {
 public:
  ~HeadlessAudio() override { Close(); }

  AudioOpen Open(const AudioFormat& wanted, AudioPull pull, void* context, AudioFormat* got,
                 std::string* why) override {
    HeadlessAudioState& d = Device();
    const AudioOpen result = d.nextOpen;
    d.nextOpen = AudioOpen::Opened;
    if (result != AudioOpen::Opened) {
      if (why) *why = result == AudioOpen::NoDevice ? "headless: no sound device" : "headless: device refused";
      return result;
    }
    d.format = wanted;
    d.format.rate = d.rate;
    d.pull = pull;
    d.context = context;
    ++d.opens;
    if (got) *got = d.format;
    return AudioOpen::Opened;
  }

  void Close() override {
    Device().pull = nullptr;
    Device().context = nullptr;
  }
};

AudioBackend* CreateHeadlessAudio() { return new (std::nothrow) HeadlessAudio; }

}  // namespace

extern const AudioDriver kHeadlessAudioDriver = {"headless", "memory only, pulled by tests", CreateHeadlessAudio};

bool HeadlessPullAudio(std::int16_t* out, int frames) {
  HeadlessAudioState& d = Device();
  if (!d.pull) return false;
  d.pull(out, frames, d.context);
  return true;
}

bool HeadlessAudioOpen() { return Device().pull != nullptr; }
int HeadlessAudioRate() { return Device().format.rate; }
int HeadlessAudioBlockFrames() { return Device().format.blockFrames; }
void HeadlessSetAudioRate(int rate) { Device().rate = rate; }
void HeadlessSetNextAudioOpen(AudioOpen result) { Device().nextOpen = result; }

void HeadlessResetAudio() {
  HeadlessAudioState& d = Device();
  d.rate = 44100;
  d.nextOpen = AudioOpen::Opened;
}

}  // namespace drelk::platform
