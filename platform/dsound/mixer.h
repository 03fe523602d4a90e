// The software mixer: every playing sound buffer resampled to the device's
// rate, attenuated by its volume and pan, summed and clipped once.
//
// Layer: platform, portable core (internal to dsound). Two threads meet
// here: the program's thread (the IDirectSound* calls) and the device's (the
// audio driver's pull, MixerPull). The rules that keep them apart:
//
// - Nothing is locked. A voice's controls (state, seek, gains, step, sample
//   data) are atomics the program stores and the device loads once per mixed
//   chunk; the device's own position is touched by the device only, and
//   published back in one atomic word. So no call on the program's thread
//   ever waits for a block to be mixed, and the device never waits for the
//   program.
// - The list of voices is an immutable table, replaced whole by the program
//   (copy, change, publish with one atomic store). Memory the device may be
//   reading (an old table, a released voice, sample data replaced by Unlock)
//   is retired, not freed: the device counts its pulls in an epoch that is
//   odd while a pull runs, and a retired object is freed only once the epoch
//   seen after it was unpublished is even or has moved on. Every access to
//   the epoch, the table and the samples pointers is sequentially
//   consistent (an acquire load would not do), so either the device's pull
//   began before the program looked (and the program waits for its end), or
//   the pull will load the new table and samples. Retired memory is freed by
//   later program calls and, at the latest, when the device is closed.
// - One pull at a time: a driver pulls from one thread, and Close returns
//   only when no pull runs (platform/backend/audio.h).
//
// Samples are kept in the mixer's form: signed 16-bit frames of the buffer's
// own channel count, with one guard frame after the last holding the first,
// so that the interpolation across a looping buffer's wrap reads real data
// and clicks no more than any other step. A buffer played once fades its
// last interval towards silence instead.
//
// Resampling is linear interpolation at a 32.32 fixed-point position; the
// sum is kept in float and rounded and clipped once per output sample.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace drelk::platform {

// Frames of zeros after the guard frame, which the vector kernels may read.
constexpr int kMixPadFrames = 16;

// A buffer's samples as the mixer reads them; never changed once published.
struct MixSamples {
  int channels = 1;          // 1 or 2
  std::uint32_t frames = 0;  // frames of sound; data holds the guard and the padding after them
  std::unique_ptr<std::int16_t[]> data;
};

// Voice control words.
constexpr std::uint32_t kVoicePlaying = 0x01;
constexpr std::uint32_t kVoiceLooping = 0x04;
// The rest of the control word counts the program's Play and Stop calls, so
// that the device's "played out" never undoes a Play made meanwhile.
constexpr std::uint32_t kVoiceGenerationUnit = 0x100;

struct Voice {
  // Program stores, device loads.
  std::atomic<std::uint32_t> control{0};    // kVoice* flags and the generation
  std::atomic<std::uint64_t> seek{0};       // request number << 32 | frame
  std::atomic<std::uint64_t> gains{0};      // left and right gains, two floats
  std::atomic<std::uint64_t> step{0};       // source frames per device frame, 32.32
  std::atomic<MixSamples*> samples{nullptr};
  // Device stores, program loads: the last seek request taken << 32 | frame.
  std::atomic<std::uint64_t> played{0};
  // Device only.
  std::uint64_t position = 0;  // 32.32 frames
  std::uint32_t seekTaken = 0;
};

class Mixer {
 public:
  Mixer();
  ~Mixer();  // frees everything; no pull may run
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // --- the program's thread ---
  // The device's rate, before the first pull.
  void SetDeviceRate(int rate) { deviceRate_ = rate; }
  int DeviceRate() const { return deviceRate_; }
  // Voices join and leave the table. Remove retires the voice: the mixer
  // frees it (with its samples) when the device cannot be reading it.
  bool Add(Voice* voice);
  void Remove(Voice* voice);
  // Publishes new samples for a voice; the old ones are retired.
  void Replace(Voice* voice, MixSamples* samples);
  // Frees what has been retired and can no longer be read.
  void Reclaim();

  // --- the device's thread ---
  // Mixes `frames` stereo frames into out.
  void Mix(std::int16_t* out, int frames);

 private:
  struct Table {
    std::vector<Voice*> voices;
  };
  struct Retired {
    std::uint64_t epoch;  // the epoch seen after unpublishing
    Table* table;
    Voice* voice;
    MixSamples* samples;
  };
  static constexpr int kChunkFrames = 1024;

  void Retire(Table* table, Voice* voice, MixSamples* samples);

  std::atomic<Table*> table_;
  std::atomic<std::uint64_t> epoch_{0};  // odd while a pull runs
  std::vector<Retired> retired_;
  int deviceRate_ = 44100;
  alignas(32) float sumLeft_[kChunkFrames];  // device only
  alignas(32) float sumRight_[kChunkFrames];
};

// Whether the vector kernels (mix_kernels.h) mix where the processor has
// them: on by default. Returns whether they now do.
bool SetVectorMixing(bool on);

// The pull an audio driver calls; context is the Mixer.
void MixerPull(std::int16_t* out, int frames, void* context);

// Gains for a volume and a pan in hundredths of a decibel, as two floats in
// one word (left in the low half).
std::uint64_t PackedGains(long volume, long pan);
// Sample data in the mixer's form from PCM bytes (8-bit unsigned or 16-bit
// signed little-endian, 1 or 2 channels). Null when out of memory.
MixSamples* MakeMixSamples(const std::uint8_t* bytes, std::uint32_t frames, int channels, int bits);

}  // namespace drelk::platform
