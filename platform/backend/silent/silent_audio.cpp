// The silent audio driver: where the machine has no sound device, it takes
// the mixer's blocks at the real-time rate on a thread of its own and throws
// them away, so sounds start, play out and report stopped as they would be
// heard.
//
// Layer: platform backend. Needs only the standard library's threads and
// clock. The pace is kept against the clock, not by counting sleeps, so a
// late wake-up is made good by the next blocks.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "platform/backend/audio.h"

namespace drelk::platform {

namespace {

class SilentAudio final : public AudioBackend {
 public:
  ~SilentAudio() override { Close(); }

  AudioOpen Open(const AudioFormat& wanted, AudioPull pull, void* context, AudioFormat* got,
                 std::string* why) override {
    Close();
    format_ = wanted;
    block_.reset(new (std::nothrow) std::int16_t[2 * static_cast<std::size_t>(format_.blockFrames)]);
    if (!block_) {
      if (why) *why = "silent: out of memory";
      return AudioOpen::Failed;
    }
    pull_ = pull;
    context_ = context;
    stop_.store(false);
    thread_ = std::thread([this] { Run(); });
    if (got) *got = format_;
    return AudioOpen::Opened;
  }

  void Close() override {
    if (!thread_.joinable()) return;
    stop_.store(true);
    thread_.join();
  }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(format_.blockFrames) / static_cast<double>(format_.rate)));
    auto next = Clock::now();
    while (!stop_.load()) {
      pull_(block_.get(), format_.blockFrames, context_);
      next += period;
      std::this_thread::sleep_until(next);
    }
  }

  AudioFormat format_;
  AudioPull pull_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<std::int16_t[]> block_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

AudioBackend* CreateSilentAudio() { return new (std::nothrow) SilentAudio; }

}  // namespace

extern const AudioDriver kSilentAudioDriver = {"silent", "no device: real-time pace, samples dropped",
                                               CreateSilentAudio};

}  // namespace drelk::platform
