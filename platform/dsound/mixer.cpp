// The software mixer; see mixer.h for the threads and the sample form.
//
// Layer: platform, portable core. Hot path: MixRun, one voice over a run of
// frames with no wrap or end inside it, so its loop has no branch on the
// buffer's state; the format (mono or stereo) is a template argument.
#include "platform/dsound/mixer.h"

#include "platform/dsound/mix_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace drelk::platform {

namespace {

using Gains = MixGains;

// The processor's AVX2 kernels for runs of 8 frames and more, where it has
// them (tests turn them off to check the portable loops on their own).
const bool g_haveAvx2 = ProcessorHasAvx2();
std::atomic<bool> g_avx2{g_haveAvx2};

Gains UnpackGains(std::uint64_t word) {
  Gains g;
  const auto left = static_cast<std::uint32_t>(word);
  const auto right = static_cast<std::uint32_t>(word >> 32);
  std::memcpy(&g.left, &left, sizeof left);
  std::memcpy(&g.right, &right, sizeof right);
  return g;
}

// The fraction of a 32.32 position as a float in [0, 1), from its top 24 bits.
inline float Fraction(std::uint64_t position) {
  return static_cast<float>(static_cast<std::int32_t>((position >> 8) & 0xFFFFFF)) * (1.0f / 16777216.0f);
}

// The chunk's sums, one array a channel, from some frame on.
struct Sums {
  float* left;
  float* right;
  Sums operator+(int frames) const { return Sums{left + frames, right + frames}; }
};

// Mixes `count` frames from `position` on into the sums. Every frame read
// (the one at the position and the next) lies inside data.
template <int Channels>
std::uint64_t MixRun(const std::int16_t* data, std::uint64_t position, std::uint64_t step, Gains g, Sums sum,
                     int count) {
  if (count >= 8 && g_avx2.load(std::memory_order_relaxed)) {
    const int groups = count & ~7;
    position = Channels == 1 ? MixRunMonoAvx2(data, position, step, g, sum.left, sum.right, groups)
                             : MixRunStereoAvx2(data, position, step, g, sum.left, sum.right, groups);
    sum = sum + groups;
    count -= groups;
  }
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(position >> 32) * Channels;
    const float f = Fraction(position);
    if constexpr (Channels == 1) {
      const float a = data[at];
      const float s = a + (static_cast<float>(data[at + 1]) - a) * f;
      sum.left[i] += s * g.left;
      sum.right[i] += s * g.right;
    } else {
      const float l = data[at];
      const float r = data[at + 1];
      sum.left[i] += (l + (static_cast<float>(data[at + 2]) - l) * f) * g.left;
      sum.right[i] += (r + (static_cast<float>(data[at + 3]) - r) * f) * g.right;
    }
    position += step;
  }
  return position;
}

// The last interval of a buffer played once: from its last frame to silence.
template <int Channels>
void MixFadeFrame(const std::int16_t* data, std::uint32_t last, std::uint64_t position, Gains g, Sums sum) {
  const float keep = 1.0f - Fraction(position);
  const std::size_t at = static_cast<std::size_t>(last) * Channels;
  const float l = data[at] * keep;
  const float r = Channels == 2 ? data[at + 1] * keep : l;
  sum.left[0] += l * g.left;
  sum.right[0] += r * g.right;
}

// One voice over one chunk. Returns false when it played out in it.
template <int Channels>
bool MixVoiceFrames(const MixSamples& s, bool looping, std::uint64_t& position, std::uint64_t step, Gains g,
                    Sums sum, int frames) {
  const std::uint64_t end = static_cast<std::uint64_t>(s.frames) << 32;
  // Positions below runEnd read two frames of real data (the guard frame,
  // equal to the first, counts for a looping buffer).
  const std::uint64_t runEnd = looping ? end : static_cast<std::uint64_t>(s.frames - 1) << 32;
  const std::int16_t* data = s.data.get();
  int i = 0;
  while (i < frames) {
    if (position < runEnd) {
      const std::uint64_t left = (runEnd - position + step - 1) / step;
      const int count = static_cast<int>(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(frames - i)));
      position = MixRun<Channels>(data, position, step, g, sum + i, count);
      i += count;
    } else if (looping) {
      position %= end;
    } else if (position < end) {
      MixFadeFrame<Channels>(data, s.frames - 1, position, g, sum + i);
      position += step;
      ++i;
    } else {
      break;
    }
  }
  // Played out as soon as its last frame is out, so that the status says so
  // between this pull and the next. A played-out buffer stands at its start.
  if (!looping && position >= end) {
    position = 0;
    return false;
  }
  return true;
}

void MixVoice(Voice& v, Sums sum, int frames) {
  // The control word first: a Play stores its seek before its control, so a
  // new control word comes with the seek made for it.
  std::uint32_t control = v.control.load(std::memory_order_acquire);
  const std::uint64_t seek = v.seek.load(std::memory_order_acquire);
  // Sequentially consistent, like the epoch's increment before it and the
  // program's exchange and epoch load (Replace, Retire): only so does a
  // program that saw no pull running know that this load sees the new
  // samples. An acquire load may be satisfied before the increment is seen
  // (processors ordered more weakly than x86 do that), and the old samples
  // would be freed under it.
  const MixSamples* s = v.samples.load(std::memory_order_seq_cst);
  const auto request = static_cast<std::uint32_t>(seek >> 32);
  if (request != v.seekTaken) {
    v.seekTaken = request;
    const auto frame = static_cast<std::uint32_t>(seek);
    v.position = static_cast<std::uint64_t>(s && frame < s->frames ? frame : 0) << 32;
  }
  if ((control & kVoicePlaying) && s && s->frames > 0) {
    const std::uint64_t step = v.step.load(std::memory_order_relaxed);
    const Gains g = UnpackGains(v.gains.load(std::memory_order_relaxed));
    const bool looping = control & kVoiceLooping;
    const bool goesOn = s->channels == 2 ? MixVoiceFrames<2>(*s, looping, v.position, step, g, sum, frames)
                                         : MixVoiceFrames<1>(*s, looping, v.position, step, g, sum, frames);
    // Played out: stopped, unless the program has played or stopped it
    // meanwhile (then its word has a new generation and stands).
    if (!goesOn)
      v.control.compare_exchange_strong(control, control & ~(kVoicePlaying | kVoiceLooping),
                                        std::memory_order_acq_rel);
  }
  v.played.store(static_cast<std::uint64_t>(v.seekTaken) << 32 | (v.position >> 32), std::memory_order_release);
}

// Rounds and clips once, after every voice has been summed.
inline std::int16_t Clip(float v) {
  v = std::clamp(v, -32768.0f, 32767.0f);
  return static_cast<std::int16_t>(v >= 0.0f ? v + 0.5f : v - 0.5f);
}

void Finish(const float* left, const float* right, std::int16_t* out, int frames) {
  for (int i = 0; i < frames; ++i) {
    out[2 * i] = Clip(left[i]);
    out[2 * i + 1] = Clip(right[i]);
  }
}

void FreeVoice(Voice* voice) {
  if (!voice) return;
  delete voice->samples.load();
  delete voice;
}

}  // namespace

Mixer::Mixer() : table_(new (std::nothrow) Table) {}

Mixer::~Mixer() {
  for (Retired& r : retired_) {
    delete r.table;
    FreeVoice(r.voice);
    delete r.samples;
  }
  Table* table = table_.load();
  if (table)
    for (Voice* v : table->voices) FreeVoice(v);
  delete table;
}

bool Mixer::Add(Voice* voice) {
  Table* old = table_.load();
  auto* table = new (std::nothrow) Table;
  if (!table || !old) {
    delete table;
    return false;
  }
  table->voices.reserve(old->voices.size() + 1);
  table->voices = old->voices;
  table->voices.push_back(voice);
  table_.store(table);
  Retire(old, nullptr, nullptr);
  return true;
}

void Mixer::Remove(Voice* voice) {
  Table* old = table_.load();
  auto* table = new (std::nothrow) Table;
  if (!old) return;
  if (!table) {
    // No memory for a new table: silence the voice and keep it listed; it
    // is freed with the mixer.
    voice->control.store(0);
    return;
  }
  table->voices = old->voices;
  table->voices.erase(std::remove(table->voices.begin(), table->voices.end(), voice), table->voices.end());
  table_.store(table);
  Retire(old, voice, nullptr);
}

void Mixer::Replace(Voice* voice, MixSamples* samples) {
  MixSamples* old = voice->samples.exchange(samples);
  Retire(nullptr, nullptr, old);
}

void Mixer::Retire(Table* table, Voice* voice, MixSamples* samples) {
  const std::uint64_t epoch = epoch_.load();
  if (epoch % 2 == 0) {
    // No pull runs: the next one loads what was just published.
    delete table;
    FreeVoice(voice);
    delete samples;
  } else {
    retired_.push_back(Retired{epoch, table, voice, samples});
  }
  Reclaim();
}

void Mixer::Reclaim() {
  if (retired_.empty()) return;
  const std::uint64_t epoch = epoch_.load();
  auto done = std::remove_if(retired_.begin(), retired_.end(), [epoch](const Retired& r) {
    if (r.epoch == epoch) return false;  // that pull still runs
    delete r.table;
    FreeVoice(r.voice);
    delete r.samples;
    return true;
  });
  retired_.erase(done, retired_.end());
}

void Mixer::Mix(std::int16_t* out, int frames) {
  epoch_.fetch_add(1);
  const Table* table = table_.load();
  while (frames > 0) {
    const int n = std::min(frames, kChunkFrames);
    std::fill(sumLeft_, sumLeft_ + n, 0.0f);
    std::fill(sumRight_, sumRight_ + n, 0.0f);
    if (table)
      for (Voice* v : table->voices) MixVoice(*v, Sums{sumLeft_, sumRight_}, n);
    Finish(sumLeft_, sumRight_, out, n);
    out += 2 * n;
    frames -= n;
  }
  epoch_.fetch_add(1);
}

bool SetVectorMixing(bool on) {
  g_avx2.store(on && g_haveAvx2);
  return g_avx2.load();
}

void MixerPull(std::int16_t* out, int frames, void* context) { static_cast<Mixer*>(context)->Mix(out, frames); }

std::uint64_t PackedGains(long volume, long pan) {
  const auto level = [](long hundredthsOfDb) { return std::pow(10.0f, static_cast<float>(hundredthsOfDb) / 2000.0f); };
  const float both = level(volume);
  const float left = both * (pan > 0 ? level(-pan) : 1.0f);
  const float right = both * (pan < 0 ? level(pan) : 1.0f);
  std::uint32_t l = 0;
  std::uint32_t r = 0;
  std::memcpy(&l, &left, sizeof l);
  std::memcpy(&r, &right, sizeof r);
  return static_cast<std::uint64_t>(r) << 32 | l;
}

MixSamples* MakeMixSamples(const std::uint8_t* bytes, std::uint32_t frames, int channels, int bits) {
  auto* s = new (std::nothrow) MixSamples;
  if (!s) return nullptr;
  const std::size_t count = (static_cast<std::size_t>(frames) + 1) * static_cast<std::size_t>(channels);
  // The vector kernels read up to 16 frames past a position: zeros there.
  const std::size_t padded = count + static_cast<std::size_t>(kMixPadFrames * channels);
  s->data.reset(new (std::nothrow) std::int16_t[padded]());
  if (!s->data) {
    delete s;
    return nullptr;
  }
  s->channels = channels;
  s->frames = frames;
  std::int16_t* out = s->data.get();
  const std::size_t samples = count - static_cast<std::size_t>(channels);
  if (bits == 8) {
    for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<std::int16_t>((bytes[i] - 128) * 256);
  } else {
    for (std::size_t i = 0; i < samples; ++i)
      out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
  }
  // The guard frame: the first again, so a loop's wrap interpolates into it.
  for (int c = 0; c < channels; ++c) out[samples + static_cast<std::size_t>(c)] = out[c];
  return s;
}

}  // namespace drelk::platform
