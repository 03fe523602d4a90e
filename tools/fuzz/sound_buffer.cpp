// Fuzz target: CreateSoundBuffer's checks of the format record and size,
// then every control of a buffer it accepts, all from the input's bytes. A
// buffer must be made only of a format the mixer plays (PCM, 8 or 16 bits,
// 1 or 2 channels, 100 to 200000 Hz, the block alignment those make), every
// refusal must be an SDK error, and mixing what was made must stay inside
// its memory (the sanitizers watch that).
//
// Seeds: tests/data/wave
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tools/fuzz/fuzz_sound.h"

namespace {

// The input read from the front, zeros once it runs out.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint32_t Take(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(at < size ? data[at++] : 0) << (8 * i);
    return v;
  }
};

bool Playable(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
         f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LPDIRECTSOUND device = drelk_fuzz::SoundDevice();
  Bytes in{data, size};
  WAVEFORMATEX format;
  std::memset(&format, 0, sizeof format);
  format.wFormatTag = static_cast<WORD>(in.Take(2));
  format.nChannels = static_cast<WORD>(in.Take(2));
  format.nSamplesPerSec = in.Take(4);
  format.nAvgBytesPerSec = in.Take(4);
  format.nBlockAlign = static_cast<WORD>(in.Take(2));
  format.wBitsPerSample = static_cast<WORD>(in.Take(2));
  format.cbSize = static_cast<WORD>(in.Take(2));
  // Sizes past the largest are asked as they come; others kept below 1 MiB
  // so that a run does not spend its memory on sample data.
  std::uint32_t bytes = in.Take(4);
  if (bytes <= DSBSIZE_MAX) bytes &= 0xFFFFF;
  DSBUFFERDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = in.Take(1) & 1 ? kDsBufferDescSize : static_cast<DWORD>(sizeof desc);
  desc.dwFlags = in.Take(1) & 1 ? in.Take(4)
                                : DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &format;
  LPDIRECTSOUNDBUFFER sound = nullptr;
  const HRESULT made = device->CreateSoundBuffer(&desc, &sound, nullptr);
  if (made != DS_OK) {
    if (made >= 0 || sound) std::abort();
    return 0;
  }
  if (!sound || !Playable(format) || bytes < DSBSIZE_MIN || bytes > DSBSIZE_MAX) std::abort();

  // Fill a region the input picks, then every control with the input's values.
  LPVOID part1 = nullptr;
  LPVOID part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  const DWORD offset = in.Take(4) % bytes;
  if (sound->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0) == DS_OK) {
    if (bytes1 + bytes2 != bytes) std::abort();
    for (DWORD i = 0; i < bytes1; ++i) static_cast<std::uint8_t*>(part1)[i] = static_cast<std::uint8_t>(in.Take(1));
    for (DWORD i = 0; i < bytes2; ++i) static_cast<std::uint8_t*>(part2)[i] = static_cast<std::uint8_t>(in.Take(1));
    sound->Unlock(part1, bytes1, part2, bytes2);
  }
  sound->SetFrequency(in.Take(4));
  sound->SetPan(static_cast<LONG>(in.Take(4)));
  sound->SetVolume(static_cast<LONG>(in.Take(4)));
  sound->SetCurrentPosition(in.Take(4));
  sound->Play(0, 0, in.Take(1) & 1 ? DSBPLAY_LOOPING : 0);
  drelk::testing::PullAudio(static_cast<int>(in.Take(2) % 2048));
  DWORD status = 0;
  sound->GetStatus(&status);
  sound->Release();
  return 0;
}
