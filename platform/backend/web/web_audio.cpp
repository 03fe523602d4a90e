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
// With its sound paced (the page's ?sound=paced, DRELK_SOUND_PACED), a
// replay's sound is not pulled in real time: at each replayed clock reading
// the mixer's blocks up to that reading are pulled as the video capture
// pulls them (paced_sound.h) and handed to the page, which plays them after
// the first gesture and shows their checksum, so a test can hold the
// page's sound to the desktop's for the same session.
// Every pull runs on the page's one thread while the program waits at its
// yield (web_video.cpp), so none runs beside the program's own code.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/replay/paced_sound.h"
#include "platform/replay/replay.h"

namespace drelk::platform {

EM_JS(void, drelk_web_audio_open, (void* driver, int rate, int blockFrames), {
  Module.drelk.audioOpen(driver, rate, blockFrames);
});
EM_JS(void, drelk_web_audio_close, (), { Module.drelk.audioClose(); });
EM_JS(void, drelk_web_audio_paced, (const std::int16_t* samples, int frames, double total, unsigned checksum), {
  Module.drelk.audioPaced(samples, frames, total, checksum);
});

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
    g_open = this;
    if (got) *got = format_;
    return AudioOpen::Opened;
  }

  void Close() override {
    if (!pull_) return;
    if (g_open == this) g_open = nullptr;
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

  // One paced block of `frames` (at most kPacedSoundBlock) from the mixer,
  // in one pull as the capture takes it.
  const std::int16_t* PullPaced(int frames) {
    pull_(samples_.data(), frames, context_);
    return samples_.data();
  }
  int Rate() const { return format_.rate; }

  static WebAudio* g_open;

 private:
  AudioFormat format_;
  AudioPull pull_ = nullptr;
  void* context_ = nullptr;
  std::vector<std::int16_t> samples_;
};

WebAudio* WebAudio::g_open = nullptr;

AudioBackend* WebCreateAudio() { return new (std::nothrow) WebAudio; }

// The paced sound, from the session's first reading whether or not a
// device is open yet (the capture's pacing starts there too).
struct PacedSound {
  int paced = -1;  // unknown until the first reading
  int rate = 0;
  SoundPacing pacing;
  std::uint32_t checksum = kSoundChecksumStart;
  std::vector<std::int16_t> silence;
};
PacedSound g_paced;

void OnReplayedClock(std::uint32_t reading) {
  PacedSound& p = g_paced;
  if (p.paced < 0) {
    const char* flag = std::getenv("DRELK_SOUND_PACED");
    p.paced = flag && *flag ? 1 : 0;
  }
  if (!p.paced) return;
  if (p.rate == 0) p.rate = WebAudio::g_open ? WebAudio::g_open->Rate() : kPacedSoundDefaultRate;
  PaceClock(p.pacing, reading);
  while (const int n = NextPacedBlock(p.pacing, PacedFramesDue(p.pacing, p.rate))) {
    const std::int16_t* samples = nullptr;
    if (WebAudio::g_open) {
      samples = WebAudio::g_open->PullPaced(n);
    } else {
      p.silence.assign(2 * static_cast<std::size_t>(n), 0);
      samples = p.silence.data();
    }
    p.checksum = SoundChecksum(p.checksum, samples, 2 * static_cast<std::size_t>(n));
    drelk_web_audio_paced(samples, n, static_cast<double>(p.pacing.framesPulled), p.checksum);
  }
}

// The watcher is in place before any session starts; it does nothing
// unless the page asked for paced sound.
[[maybe_unused]] const bool g_watching = [] {
  g_replayClockWatcher = OnReplayedClock;
  return true;
}();

}  // namespace

extern const AudioDriver kWebAudioDriver = {"web", "Web Audio after the page's first gesture, silent before",
                                            WebCreateAudio};

}  // namespace drelk::platform

// The page script's pull: `frames` stereo frames from the open driver, as
// interleaved 16-bit samples in the driver's memory (null when closed).
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* drelk_web_audio_pull(void* driver, int frames) {
  return driver ? static_cast<drelk::platform::WebAudio*>(driver)->Pull(frames) : nullptr;
}
