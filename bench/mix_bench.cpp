// Mixing, side by side: Drelk's mixer, SDL2_mixer and a plain summing loop,
// each mixing 1, 32 and 400 playing looping voices into 10 s of 44100 Hz
// stereo.
//
// Layer: benchmark. The voices are 1 s tones in every format the bank takes
// (8 and 16 bits, mono and stereo, 22050 and 44100 Hz), each with its own
// pan and volume; Drelk's voices also play at their own frequency (between
// 0.5 and 1.25 times their rate), so every one of them is resampled.
// - Drelk: the headless audio device, pulled in its own 512-frame blocks.
// - SDL2_mixer: its own mixing thread on SDL's "disk" driver writing to
//   /dev/null with no pause between blocks (SDL_DISKAUDIODELAY=0), so it
//   mixes as fast as it can; volume and pan only (it has no per-voice
//   frequency; its chunks are converted to the device's format at load).
// - Plain sum: voices already in the device's format and rate, each scaled
//   by an integer volume and added, clipped once: the floor of the work.
// Counter x_realtime: seconds of sound mixed per second. Targets: 400 voices
// at least 80 times real time, and at least 10 times SDL2_mixer's rate.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/mix_voices.h"
#include "platform/backend/headless/headless.h"
#include "platform/dsound/dsound.h"
#include "platform/test_support.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 10;
constexpr int kFrames = kRate * kSeconds;
constexpr int kBlock = 512;

using drelk_bench::Format;
using drelk_bench::Setup;
using drelk_bench::ToneBytes;
using drelk_bench::VoiceSetup;

double Level(LONG hundredthsOfDb) { return std::pow(10.0, hundredthsOfDb / 2000.0); }

// A wave file in memory, for SDL2_mixer's loader.
std::vector<std::uint8_t> WaveFileBytes(const VoiceSetup& v, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  const auto put = [&out](std::uint32_t x, int n) {
    for (int k = 0; k < n; ++k) out.push_back(static_cast<std::uint8_t>(x >> (8 * k)));
  };
  const auto tag = [&out](const char* t) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(t[k]));
  };
  const WAVEFORMATEX f = Format(v);
  tag("RIFF");
  put(static_cast<std::uint32_t>(36 + data.size()), 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(f.wFormatTag, 2);
  put(f.nChannels, 2);
  put(f.nSamplesPerSec, 4);
  put(f.nAvgBytesPerSec, 4);
  put(f.nBlockAlign, 2);
  put(f.wBitsPerSample, 2);
  tag("data");
  put(static_cast<std::uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

void Report(benchmark::State& state, int voices) {
  state.counters["voices"] = voices;
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void BM_DrelkMixer(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  drelk_bench::PlayingVoices playing;
  if (const char* failed = drelk_bench::StartVoices(voices, &playing)) {
    state.SkipWithError(failed);
    return;
  }
  std::vector<std::int16_t> block(2 * kBlock);
  for (auto _ : state) {
    for (int done = 0; done < kFrames; done += kBlock) drelk::platform::HeadlessPullAudio(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
  }
  Report(state, voices);
  drelk_bench::StopVoices(&playing);
}
BENCHMARK(BM_DrelkMixer)->Arg(1)->Arg(32)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

std::atomic<long> g_mixedFrames{0};

void CountMixed(void*, Uint8*, int bytes) { g_mixedFrames.fetch_add(bytes / 4); }

void BM_SdlMixer(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBlock) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  Mix_AllocateChannels(voices);
  std::vector<Mix_Chunk*> chunks;
  for (int i = 0; i < voices; ++i) {
    const VoiceSetup v = Setup(i);
    const auto file = WaveFileBytes(v, ToneBytes(v, i));
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    if (!chunk) {
      state.SkipWithError(Mix_GetError());
      return;
    }
    chunks.push_back(chunk);
    const double gain = Level(v.volume);
    Mix_Volume(i, static_cast<int>(std::lround(MIX_MAX_VOLUME * gain)));
    const double left = v.pan > 0 ? Level(-v.pan) : 1.0;
    const double right = v.pan < 0 ? Level(v.pan) : 1.0;
    Mix_SetPanning(i, static_cast<Uint8>(std::lround(255 * left)), static_cast<Uint8>(std::lround(255 * right)));
  }
  Mix_SetPostMix(CountMixed, nullptr);
  for (int i = 0; i < voices; ++i) Mix_PlayChannel(i, chunks[static_cast<std::size_t>(i)], -1);
  for (auto _ : state) {
    const long start = g_mixedFrames.load();
    while (g_mixedFrames.load() - start < kFrames) std::this_thread::yield();
  }
  Report(state, voices);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  for (Mix_Chunk* c : chunks) Mix_FreeChunk(c);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
BENCHMARK(BM_SdlMixer)->Arg(1)->Arg(32)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

// Voices already at the device's rate and layout: scale, add, clip once.
void BM_PlainSum(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<std::vector<std::int16_t>> data(static_cast<std::size_t>(voices));
  std::vector<int> volume(static_cast<std::size_t>(voices));
  for (int i = 0; i < voices; ++i) {
    auto& d = data[static_cast<std::size_t>(i)];
    d.resize(2 * kRate);
    for (int f = 0; f < 2 * kRate; ++f)
      d[static_cast<std::size_t>(f)] = static_cast<std::int16_t>(16000 * std::sin(0.01 * f * (i + 1)));
    volume[static_cast<std::size_t>(i)] = 64 + i % 64;
  }
  std::vector<std::int32_t> sum(2 * kBlock);
  std::vector<std::int16_t> out(2 * kBlock);
  for (auto _ : state) {
    std::size_t at = 0;
    for (int done = 0; done < kFrames; done += kBlock) {
      std::fill(sum.begin(), sum.end(), 0);
      for (int v = 0; v < voices; ++v) {
        const std::int16_t* src = data[static_cast<std::size_t>(v)].data() + at;
        const int g = volume[static_cast<std::size_t>(v)];
        for (int k = 0; k < 2 * kBlock; ++k) sum[static_cast<std::size_t>(k)] += src[k] * g >> 7;
      }
      for (int k = 0; k < 2 * kBlock; ++k)
        out[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::clamp(sum[static_cast<std::size_t>(k)], -32768, 32767));
      at = (at + 2 * kBlock) % (2 * kRate - 2 * kBlock);
      benchmark::DoNotOptimize(out.data());
    }
  }
  Report(state, voices);
}
BENCHMARK(BM_PlainSum)->Arg(1)->Arg(32)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
