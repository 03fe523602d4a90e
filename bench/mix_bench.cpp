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

#include "platform/backend/headless/headless.h"
#include "platform/dsound/dsound.h"
#include "platform/test_support.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 10;
constexpr int kFrames = kRate * kSeconds;
constexpr int kBlock = 512;

struct VoiceSetup {
  int bits;
  int channels;
  int rate;
  DWORD frequency;
  LONG pan;
  LONG volume;
};

VoiceSetup Setup(int i) {
  VoiceSetup v;
  v.bits = i % 2 ? 16 : 8;
  v.channels = (i / 2) % 2 ? 2 : 1;
  v.rate = (i / 4) % 2 ? 22050 : 44100;
  v.frequency = static_cast<DWORD>(v.rate * (0.5 + 0.75 * (i % 7) / 6.0) + 1);
  v.pan = (i * 997) % 20001 - 10000;
  v.volume = -((i * 37) % 3000);
  return v;
}

double Level(LONG hundredthsOfDb) { return std::pow(10.0, hundredthsOfDb / 2000.0); }

// One second of a tone in the voice's format, as PCM bytes.
std::vector<std::uint8_t> ToneBytes(const VoiceSetup& v, int i) {
  std::vector<std::uint8_t> out;
  const double hz = 200.0 + 10.0 * i;
  for (int f = 0; f < v.rate; ++f)
    for (int c = 0; c < v.channels; ++c) {
      const double s = 0.5 * std::sin(2 * M_PI * hz * f / v.rate + c);
      if (v.bits == 8) {
        out.push_back(static_cast<std::uint8_t>(128 + std::lround(s * 127)));
      } else {
        const auto x = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767)));
        out.push_back(static_cast<std::uint8_t>(x));
        out.push_back(static_cast<std::uint8_t>(x >> 8));
      }
    }
  return out;
}

WAVEFORMATEX Format(const VoiceSetup& v) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(v.channels);
  f.nSamplesPerSec = static_cast<DWORD>(v.rate);
  f.nBlockAlign = static_cast<WORD>(v.channels * v.bits / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  f.wBitsPerSample = static_cast<WORD>(v.bits);
  return f;
}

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
  drelk::testing::UseHeadlessBackend();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "bench";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "bench", "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  LPDIRECTSOUND ds = nullptr;
  if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK || ds->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK) {
    state.SkipWithError("no sound device");
    return;
  }
  std::vector<LPDIRECTSOUNDBUFFER> buffers;
  for (int i = 0; i < voices; ++i) {
    const VoiceSetup v = Setup(i);
    const auto bytes = ToneBytes(v, i);
    WAVEFORMATEX f = Format(v);
    DSBUFFERDESC desc{};
    desc.dwSize = kDsBufferDescSize;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = static_cast<DWORD>(bytes.size());
    desc.lpwfxFormat = &f;
    LPDIRECTSOUNDBUFFER b = nullptr;
    LPVOID p = nullptr;
    DWORD n = 0;
    if (ds->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK || b->Lock(0, desc.dwBufferBytes, &p, &n, nullptr, nullptr, 0) != DS_OK) {
      state.SkipWithError("no buffer");
      return;
    }
    std::memcpy(p, bytes.data(), n);
    b->Unlock(p, n, nullptr, 0);
    b->SetFrequency(v.frequency);
    b->SetPan(v.pan);
    b->SetVolume(v.volume);
    b->Play(0, 0, DSBPLAY_LOOPING);
    buffers.push_back(b);
  }
  std::vector<std::int16_t> block(2 * kBlock);
  for (auto _ : state) {
    for (int done = 0; done < kFrames; done += kBlock) drelk::platform::HeadlessPullAudio(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
  }
  Report(state, voices);
  for (LPDIRECTSOUNDBUFFER b : buffers) b->Release();
  ds->Release();
  DestroyWindow(window);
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
