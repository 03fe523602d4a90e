// The web audio driver: Web Audio pulling the mixer's blocks.
//
// Layer: platform backend (web). Needs Emscripten and the page script
// (page/pre.js, the audio part). The browser lets a page make no sound
// before its first click or key, so a device opens in two steps: at once
// the page pulls the mixer's blocks at the real-time pace from a timer and
// drops them (the silent driver's behaviour: sounds start, play out and
// report stopped as they would be heard); at the first gesture it starts
// an AudioContext at the mixer's rate whose processor pulls the blocks and
// plays them. The mixer's state carries over: what plays goes on playing.
// One line on the console says which is in use.
// Every pull runs on the page's one thread while the program waits at its
// yield (web_video.cpp), so none runs beside the program's own code.
#include <emscripten.h>

#include <cstdint>
#include <new>
#include <vector>

#include "platform/backend/audio.h"

namespace drelk::platform {

EM_JS(void, drelk_web_audio_open, (void* driver, int rate, int blockFrames), {
  Module.drelk.audioOpen(driver, rate, blockFrames);
});
EM_JS(void, drelk_web_audio_close, (), { Module.drelk.audioClose(); });

namespace {

// Enough for the largest processor buffer the page asks for (page/pre.js).
constexpr int kMaxPullFrames = 16384;

class WebAudio final : public AudioBackend {
 public:
  ~WebAudio() override { Close(); }

  AudioOpen Open(const AudioFormat& wanted, AudioPull pull, void* context, AudioFormat* got,
                 std::string* why) override {
    Close();
    if (wanted.rate <= 0 || wanted.blockFrames <= 0 || wanted.blockFrames > kMaxPullFrames) {
      if (why) *why = "web audio: unusable format";
      return AudioOpen::Failed;
    }
    format_ = wanted;
    samples_.assign(2 * static_cast<std::size_t>(kMaxPullFrames), 0);
    pull_ = pull;
    context_ = context;
    drelk_web_audio_open(this, format_.rate, format_.blockFrames);
    if (got) *got = format_;
    return AudioOpen::Opened;
  }

  void Close() override {
    if (!pull_) return;
    drelk_web_audio_close();
    pull_ = nullptr;
    context_ = nullptr;
  }

  // `frames` frames (whole blocks) from the mixer; their samples, or null.
  const std::int16_t* Pull(int frames) {
    if (!pull_ || frames <= 0 || frames > kMaxPullFrames) return nullptr;
    for (int done = 0; done < frames; done += format_.blockFrames) {
      const int n = frames - done < format_.blockFrames ? frames - done : format_.blockFrames;
      pull_(samples_.data() + 2 * static_cast<std::size_t>(done), n, context_);
    }
    return samples_.data();
  }

 private:
  AudioFormat format_;
  AudioPull pull_ = nullptr;
  void* context_ = nullptr;
  std::vector<std::int16_t> samples_;
};

AudioBackend* WebCreateAudio() { return new (std::nothrow) WebAudio; }

}  // namespace

extern const AudioDriver kWebAudioDriver = {"web", "Web Audio after the page's first gesture, silent before",
                                            WebCreateAudio};

}  // namespace drelk::platform

// The page script's pull: `frames` stereo frames from the open driver, as
// interleaved 16-bit samples in the driver's memory (null when closed).
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* drelk_web_audio_pull(void* driver, int frames) {
  return driver ? static_cast<drelk::platform::WebAudio*>(driver)->Pull(frames) : nullptr;
}
