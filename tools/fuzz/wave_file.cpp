// Fuzz target: WaveFile::Open and Read on any bytes, the samples made 16-bit
// where the format asks for it, and the opened file played through a sound
// buffer as the sound bank loads it. The sanitizers
// stop on any read outside the file's bytes; the checks below stop on a
// reader that hands out more than it has or an open file whose data does
// not fit it.
//
// Seeds: tests/data/wave
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/wave.h"
#include "tools/fuzz/fuzz_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LPDIRECTSOUND device = drelk_fuzz::SoundDevice();
  WaveFile wave;
  if (!wave.Open(drelk_fuzz::InputFile(data, size))) {
    if (wave.GetFormat() || wave.GetDataSize()) std::abort();  // a failed open leaves it closed
    return 0;
  }
  const std::uint32_t total = wave.GetDataSize();
  const WAVEFORMATEX* format = wave.GetFormat();
  if (!format || total > size) std::abort();
  // The data in pieces of a size the input picks, past the end by a piece.
  const std::uint32_t piece = 1 + (size ? data[size - 1] : 0);
  std::vector<std::uint8_t> buffer(piece);
  std::uint32_t taken = 0;
  for (;;) {
    const std::uint32_t n = wave.Read(buffer.data(), piece);
    if (n > piece) std::abort();
    taken += n;
    if (n < piece) break;
  }
  if (taken != total || wave.Read(buffer.data(), piece) != 0) std::abort();

  // The format the mixer plays, and every whole stored sample made 16-bit.
  WAVEFORMATEX played{};
  char why[64];
  const WaveSamples kind = PlayedFormat(format, wave.GetFormatBytes(), &played, why);
  if (const int stored = StoredSampleBytes(kind); stored > 0) {
    if (played.wBitsPerSample != 16 || played.nBlockAlign != played.nChannels * 2) std::abort();
    std::vector<std::uint8_t> storedBytes(total);
    wave.Rewind();
    if (wave.Read(storedBytes.data(), total) != total) std::abort();
    const std::size_t count = total / static_cast<std::uint32_t>(stored);
    std::vector<std::uint8_t> out(count * 2);
    ConvertToPcm16(kind, storedBytes.data(), count, out.data());
  }

  // As the bank loads it: the whole data into a buffer the device accepts.
  DSBUFFERDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = kDsBufferDescSize;
  desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = total;
  desc.lpwfxFormat = wave.GetFormat();
  LPDIRECTSOUNDBUFFER sound = nullptr;
  if (device->CreateSoundBuffer(&desc, &sound, nullptr) != DS_OK) return 0;
  wave.Rewind();
  LPVOID part = nullptr;
  DWORD bytes = 0;
  if (sound->Lock(0, total, &part, &bytes, nullptr, nullptr, 0) != DS_OK || bytes != total) std::abort();
  if (wave.Read(static_cast<std::uint8_t*>(part), bytes) != total) std::abort();
  sound->Unlock(part, bytes, nullptr, 0);
  sound->Play(0, 0, DSBPLAY_LOOPING);
  drelk::testing::PullAudio(300);
  sound->Release();
  return 0;
}
