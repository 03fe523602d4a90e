// The voices of the mixing benchmarks (bench/mix_bench.cpp on the desktop,
// bench/web/mix_page.cpp in the page): 1 s tones in every format the bank
// takes (8 and 16 bits, mono and stereo, 22050 and 44100 Hz), each with its
// own pan and volume and played at its own frequency (between 0.5 and 1.25
// times its rate), so every one of them is resampled.
//
// Layer: benchmark support (header only; not a benchmark of its own).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/test_support.h"

namespace drelk_bench {

struct VoiceSetup {
  int bits;
  int channels;
  int rate;
  DWORD frequency;
  LONG pan;
  LONG volume;
};

inline VoiceSetup Setup(int i) {
  VoiceSetup v;
  v.bits = i % 2 ? 16 : 8;
  v.channels = (i / 2) % 2 ? 2 : 1;
  v.rate = (i / 4) % 2 ? 22050 : 44100;
  v.frequency = static_cast<DWORD>(v.rate * (0.5 + 0.75 * (i % 7) / 6.0) + 1);
  v.pan = (i * 997) % 20001 - 10000;
  v.volume = -((i * 37) % 3000);
  return v;
}

// One second of a tone in the voice's format, as PCM bytes.
inline std::vector<std::uint8_t> ToneBytes(const VoiceSetup& v, int i) {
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

inline WAVEFORMATEX Format(const VoiceSetup& v) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(v.channels);
  f.nSamplesPerSec = static_cast<DWORD>(v.rate);
  f.nBlockAlign = static_cast<WORD>(v.channels * v.bits / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  f.wBitsPerSample = static_cast<WORD>(v.bits);
  return f;
}

// Drelk's side: the headless backend's sound device with `voices` of the
// voices above looping in it, pulled with drelk::platform::HeadlessPullAudio.
// Returns what failed, or nullptr; StopVoices releases what it made.
struct PlayingVoices {
  HWND window = nullptr;
  LPDIRECTSOUND ds = nullptr;
  std::vector<LPDIRECTSOUNDBUFFER> buffers;
};

inline const char* StartVoices(int voices, PlayingVoices* out) {
  drelk::testing::UseHeadlessBackend();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "bench";
  RegisterClassA(&wc);
  out->window = CreateWindowExA(0, "bench", "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (DirectSoundCreate(nullptr, &out->ds, nullptr) != DS_OK ||
      out->ds->SetCooperativeLevel(out->window, DSSCL_PRIORITY) != DS_OK)
    return "no sound device";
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
    if (out->ds->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK ||
        b->Lock(0, desc.dwBufferBytes, &p, &n, nullptr, nullptr, 0) != DS_OK)
      return "no buffer";
    std::memcpy(p, bytes.data(), n);
    b->Unlock(p, n, nullptr, 0);
    b->SetFrequency(v.frequency);
    b->SetPan(v.pan);
    b->SetVolume(v.volume);
    b->Play(0, 0, DSBPLAY_LOOPING);
    out->buffers.push_back(b);
  }
  return nullptr;
}

inline void StopVoices(PlayingVoices* voices) {
  for (LPDIRECTSOUNDBUFFER b : voices->buffers) b->Release();
  voices->buffers.clear();
  if (voices->ds) voices->ds->Release();
  voices->ds = nullptr;
  if (voices->window) DestroyWindow(voices->window);
  voices->window = nullptr;
}

}  // namespace drelk_bench
