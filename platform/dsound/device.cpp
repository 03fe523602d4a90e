// The DirectSound device: DirectSoundCreate, SetCooperativeLevel,
// CreateSoundBuffer with its format checks, and the device's lifetime.
//
// Layer: platform, portable core. The device is the mixer plus the audio
// driver that pulls from it. It opens on DirectSoundCreate and closes when
// the device object and every buffer made on it have been released; closing
// stops the driver first, so nothing reads the mixer's memory any more when
// it is freed.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/diagnostics.h"
#include "platform/dsound/dsound_state.h"

namespace drelk::platform {

namespace {

struct Registry {
  SoundDeviceState* device = nullptr;  // the one open device
};

Registry& Reg() {
  static Registry reg;
  return reg;
}

// The delay from Play to the speaker is about one to two blocks: about 12 ms
// a block keeps it within 10 to 25 ms.
constexpr int kBlockMilliseconds = 12;
constexpr int kWantedRate = 44100;

void CloseDevice(SoundDeviceState* device) {
  if (device->open) CurrentAudio().Close();
  device->open = false;
  if (Reg().device == device) Reg().device = nullptr;
  delete device;
}

bool OpenDriver(SoundDeviceState* device) {
  AudioFormat wanted;
  wanted.rate = kWantedRate;
  wanted.blockFrames = kWantedRate * kBlockMilliseconds / 1000;
  std::string why;
  AudioOpen result = CurrentAudio().Open(wanted, MixerPull, &device->mixer, &device->format, &why);
  if (result == AudioOpen::NoDevice) {
    std::fprintf(stderr, "drelk: no sound device (%s); playing on the silent driver\n",
                 why.empty() ? "none found" : why.c_str());
    why.clear();
    if (SelectAudio("silent"))
      result = CurrentAudio().Open(wanted, MixerPull, &device->mixer, &device->format, &why);
  }
  if (result != AudioOpen::Opened) {
    if (!why.empty()) std::fprintf(stderr, "drelk: %s\n", why.c_str());
    return false;
  }
  device->mixer.SetDeviceRate(device->format.rate);
  device->open = true;
  return true;
}

// What the mixer can play: PCM, 8 or 16 bits, 1 or 2 channels, a rate in
// range and the block alignment those make. cbSize is not read for PCM.
HRESULT CheckFormat(const WAVEFORMATEX* f) {
  if (!f) return DSERR_INVALIDPARAM;
  if (f->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (f->nChannels != 1 && f->nChannels != 2) return DSERR_BADFORMAT;
  if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return DSERR_BADFORMAT;
  if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX) return DSERR_BADFORMAT;
  if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return DSERR_BADFORMAT;
  return DS_OK;
}

constexpr DWORD kBufferFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

}  // namespace

void CloseSoundDeviceIfUnused(SoundDeviceState* device) {
  if (device->refs == 0 && device->buffers.empty()) CloseDevice(device);
}

void DetachSoundBuffer(SoundBufferState* buffer) {
  SoundDeviceState* device = buffer->device;
  if (!device) return;
  device->mixer.Remove(buffer->voice);
  buffer->voice = nullptr;
  buffer->device = nullptr;
  std::erase(device->buffers, buffer);
}

void ResetDirectSound() {
  SoundDeviceState* device = Reg().device;
  if (!device) return;
  // The driver stops before anything it could read goes.
  if (device->open) CurrentAudio().Close();
  device->open = false;
  Reg().device = nullptr;
  while (!device->buffers.empty()) DetachSoundBuffer(device->buffers.back());
  // A device object the system still holds keeps its state, closed: its
  // calls fail, and its last Release frees it.
  CloseSoundDeviceIfUnused(device);
}

}  // namespace drelk::platform

using namespace drelk::platform;

HRESULT DirectSoundCreate(const GUID* guid, LPDIRECTSOUND* object, IUnknown* outer) {
  if (!object) return DSERR_INVALIDPARAM;
  *object = nullptr;
  if (guid) return DSERR_INVALIDPARAM;  // only the default device exists
  if (outer) return DSERR_NOAGGREGATION;
  if (ShouldFail("DirectSoundCreate")) return DSERR_NODRIVER;
  if (Reg().device) return DSERR_ALLOCATED;
  auto* ds = new (std::nothrow) IDirectSound;
  auto* state = new (std::nothrow) SoundDeviceState;
  if (!ds || !state) {
    delete ds;
    delete state;
    return DSERR_OUTOFMEMORY;
  }
  if (!OpenDriver(state)) {
    delete ds;
    delete state;
    return DSERR_NODRIVER;
  }
  ds->state_ = state;
  Reg().device = state;
  Journalf("DirectSoundCreate %d Hz", state->format.rate);
  *object = ds;
  return DS_OK;
}

ULONG IDirectSound::AddRef() { return ++state_->refs; }

ULONG IDirectSound::Release() {
  if (--state_->refs > 0) return state_->refs;
  Journalf("Release DirectSound");
  CloseSoundDeviceIfUnused(state_);
  delete this;
  return 0;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND window, DWORD level) {
  if (!state_->open) return DSERR_UNINITIALIZED;
  if (ShouldFail("SetCooperativeLevel(DirectSound)")) return DSERR_ALLOCATED;
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY || !IsWindow(window)) return DSERR_INVALIDPARAM;
  state_->cooperative = true;
  return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer, IUnknown* outer) {
  if (!buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc || (desc->dwSize != kDsBufferDescSize && desc->dwSize != sizeof(DSBUFFERDESC)))
    return DSERR_INVALIDPARAM;
  if (!state_->open) return DSERR_UNINITIALIZED;
  if (ShouldFail("CreateSoundBuffer")) return DSERR_OUTOFMEMORY;
  if (!state_->cooperative) return DSERR_PRIOLEVELNEEDED;
  // Static buffers with any of the three controls; no primary buffer.
  if (!(desc->dwFlags & DSBCAPS_STATIC) || (desc->dwFlags & ~kBufferFlags)) return DSERR_INVALIDPARAM;
  if (const HRESULT r = CheckFormat(desc->lpwfxFormat); r != DS_OK) return r;
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;

  const WAVEFORMATEX& f = *desc->lpwfxFormat;
  auto* object = new (std::nothrow) IDirectSoundBuffer;
  auto* state = new (std::nothrow) SoundBufferState;
  auto* voice = new (std::nothrow) Voice;
  std::uint8_t* memory = new (std::nothrow) std::uint8_t[desc->dwBufferBytes];
  // A trailing part of a frame is kept for Lock but not played.
  const std::uint32_t frames = desc->dwBufferBytes / f.nBlockAlign;
  MixSamples* samples = nullptr;
  if (memory) {
    // A new buffer is silent: 0x80 is the 8-bit zero level.
    std::memset(memory, f.wBitsPerSample == 8 ? 0x80 : 0x00, desc->dwBufferBytes);
    samples = MakeMixSamples(memory, frames, f.nChannels, f.wBitsPerSample);
  }
  if (!object || !state || !voice || !memory || !samples) {
    delete object;
    delete state;
    delete voice;
    delete[] memory;
    delete samples;
    return DSERR_OUTOFMEMORY;
  }
  state->device = state_;
  // The PCM record only: cbSize is not read, for the record may end where
  // the caller's memory does (a wave file whose format chunk comes last).
  std::memcpy(&state->format, &f, kPcmFormatBytes);
  state->format.cbSize = 0;
  state->flags = desc->dwFlags;
  state->bytes = desc->dwBufferBytes;
  state->frames = frames;
  state->memory.reset(memory);
  state->frequency = f.nSamplesPerSec;
  voice->samples.store(samples);
  voice->gains.store(PackedGains(0, 0));
  voice->step.store((static_cast<std::uint64_t>(f.nSamplesPerSec) << 32) /
                    static_cast<std::uint64_t>(state_->mixer.DeviceRate()));
  if (!state_->mixer.Add(voice)) {
    delete object;
    delete state;
    delete samples;
    delete voice;
    return DSERR_OUTOFMEMORY;
  }
  state->voice = voice;
  state_->buffers.push_back(state);
  Journalf("CreateSoundBuffer %u bytes", static_cast<unsigned>(desc->dwBufferBytes));
  object->state_ = state;
  *buffer = object;
  return DS_OK;
}
