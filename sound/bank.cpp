// The sound bank; see bank.h.
//
// Layer: system (sound). Plain routines over the globals below. The reader
// is made with the non-throwing new, so that running out of memory reaches
// the "pWave" report instead of ending the program unannounced.
#include "sound/bank.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/fatal.h"
#include "display/screen.h"

LPDIRECTSOUND DirectSound = nullptr;
LPDIRECTSOUNDBUFFER SoundBuffer[kSoundSlots] = {};
WaveFile* pWave = nullptr;
std::int32_t NextSoundSlot = 0;

namespace {

constexpr DWORD kSlotFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// The buffer in a slot; null for an empty slot or a number out of range.
LPDIRECTSOUNDBUFFER Slot(std::int32_t slot) {
  return slot >= 0 && slot < kSoundSlots ? SoundBuffer[slot] : nullptr;
}

// Fills `length` bytes of 16-bit samples from the reader's stored ones, a
// block at a time.
void FillConverted(std::uint8_t* out, std::uint32_t length, WaveSamples kind, int storedBytes) {
  constexpr std::uint32_t kBlockSamples = 8192;
  std::uint8_t block[kBlockSamples * 8];
  for (std::uint32_t done = 0; done < length;) {
    const std::uint32_t count = std::min(kBlockSamples, (length - done) / 2);
    if (count == 0) break;
    pWave->Read(block, count * static_cast<std::uint32_t>(storedBytes));
    ConvertToPcm16(kind, block, count, out + done);
    done += count * 2;
  }
}

bool Report(const char* label) {
  ShowFatalError(MainWindow, label);
  return false;
}

}  // namespace

bool InitDirectSound(HWND window) {
  if (DirectSoundCreate(nullptr, &DirectSound, nullptr) != DS_OK) return false;
  return DirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY) == DS_OK;
}

void ReleaseDirectSound() {
  if (pWave) {
    delete pWave;
    pWave = nullptr;
  }
  for (LPDIRECTSOUNDBUFFER& buffer : SoundBuffer) {
    if (buffer) {
      buffer->Release();
      buffer = nullptr;
    }
  }
  if (DirectSound) {
    DirectSound->Release();
    DirectSound = nullptr;
  }
}

bool LoadSound(std::int32_t& slot, const char* fileName) {
  const std::int32_t n = slot;
  if (n < 0 || n >= kSoundSlots) return false;
  // No device: before InitDirectSound, or after a release (a fatal report
  // earlier in a batch of loads). Nothing is touched and nothing reported.
  if (!DirectSound) return false;

  delete pWave;
  pWave = new (std::nothrow) WaveFile;
  if (!pWave) return Report("pWave");
  if (!pWave->Open(fileName)) return Report("pWave-Open sounds");

  // What the mixer plays: the file's samples, or 16-bit ones made from them
  // once, here. A format it cannot play goes to the device as the file has
  // it, to be refused there, with the cause noted.
  WAVEFORMATEX played{};
  char why[64] = "";
  const WaveSamples kind = PlayedFormat(pWave->GetFormat(), pWave->GetFormatBytes(), &played, why);
  const bool converted = kind != WaveSamples::AsStored && kind != WaveSamples::Unplayable;
  const int storedBytes = StoredSampleBytes(kind);
  const std::uint32_t fileBytes = pWave->GetDataSize();
  const std::uint64_t samples = converted ? fileBytes / (static_cast<std::uint32_t>(played.nChannels) * storedBytes) *
                                                static_cast<std::uint64_t>(played.nChannels)
                                          : 0;
  const std::uint64_t size64 = converted ? samples * 2 : fileBytes;
  if (kind == WaveSamples::Unplayable)
    NoteFailureCause(fileName, why);
  else if (size64 > DSBSIZE_MAX)
    NoteFailureCause(fileName, "too large");

  if (SoundBuffer[n]) {
    SoundBuffer[n]->Release();
    SoundBuffer[n] = nullptr;
  }
  DSBUFFERDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = kDsBufferDescSize;
  desc.dwFlags = kSlotFlags;
  desc.dwBufferBytes = size64 > DSBSIZE_MAX ? DSBSIZE_MAX + 1 : static_cast<DWORD>(size64);
  desc.dwReserved = 0;
  desc.lpwfxFormat = kind == WaveSamples::Unplayable ? pWave->GetFormat() : &played;
  if (DirectSound->CreateSoundBuffer(&desc, &SoundBuffer[n], nullptr) != DS_OK) return Report("CreateSoundBuffer");

  const auto size = static_cast<std::uint32_t>(size64);
  pWave->Rewind();
  LPVOID part1 = nullptr;
  DWORD bytes1 = 0;
  LPVOID part2 = nullptr;
  DWORD bytes2 = 0;
  if (SoundBuffer[n]->Lock(0, size, &part1, &bytes1, &part2, &bytes2, 0) != DS_OK)
    return Report("SoundBuffer[n]->Lock");
  // The region is the whole buffer; the smaller of the two lengths all the
  // same, so a region shorter than the data is never written past.
  const std::uint32_t length = std::min<std::uint32_t>(bytes1, size);
  if (converted)
    FillConverted(static_cast<std::uint8_t*>(part1), length, kind, storedBytes);
  else
    pWave->Read(static_cast<std::uint8_t*>(part1), length);
  // Nothing of the file stays: the buffer holds what is played. Closed
  // before the unlock makes the mixer's samples, so the file's bytes and
  // those samples are never in memory at once.
  pWave->Close();
  SoundBuffer[n]->Unlock(part1, length, nullptr, 0);
  slot = n;
  return true;
}

std::int32_t LoadNextSound(const char* fileName) {
  std::int32_t n = NextSoundSlot;
  if (!LoadSound(n, fileName)) return -1;
  ++NextSoundSlot;
  return n;
}

void PlaySoundEx(std::int32_t pan, std::int32_t volume, std::uint32_t flags, std::int32_t slot) {
  LPDIRECTSOUNDBUFFER buffer = Slot(slot);
  if (!buffer) return;
  buffer->SetCurrentPosition(0);
  buffer->SetPan(pan);
  buffer->SetVolume(volume);
  buffer->Play(0, 0, flags);
}

void PlaySoundOnce(std::int32_t pan, std::int32_t volume, std::int32_t slot) { PlaySoundEx(pan, volume, 0, slot); }

void StopSound(std::int32_t slot) {
  if (LPDIRECTSOUNDBUFFER buffer = Slot(slot)) buffer->Stop();
}

void SetSoundFrequency(std::int32_t slot, std::uint32_t frequency) {
  if (LPDIRECTSOUNDBUFFER buffer = Slot(slot)) buffer->SetFrequency(frequency);
}

bool IsSoundPlaying(std::int32_t slot) {
  LPDIRECTSOUNDBUFFER buffer = Slot(slot);
  if (!buffer) return false;
  DWORD status = 0;
  if (buffer->GetStatus(&status) != DS_OK) return false;
  return status & DSBSTATUS_PLAYING;
}
