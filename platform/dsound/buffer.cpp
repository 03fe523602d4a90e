// Sound buffers: Lock and Unlock, position, pan, volume, frequency, Play,
// Stop, GetStatus and Release.
//
// Layer: platform, portable core. Every call runs on the program's thread
// and only stores into the voice's atomics (mixer.h); none waits for the
// device. Lock hands out the buffer's own bytes; Unlock turns them into new
// mixer samples, published at once and heard from the next chunk, and lets
// the bytes go: between locks a buffer holds only its 16-bit mixer samples,
// and the next Lock makes its bytes again from them (exactly, at 8 and 16
// bits; a trailing part of a frame, which is never played, comes back as
// silence). A buffer whose device was cut off by a reset refuses every
// call but Release.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/diagnostics.h"
#include "platform/dsound/dsound_state.h"
#include "platform/replay/replay.h"

using namespace drelk::platform;

namespace {

bool InRange(LONG v, LONG low, LONG high) { return v >= low && v <= high; }

void StoreGains(SoundBufferState* s) { s->voice->gains.store(PackedGains(s->volume, s->pan)); }

void StoreStep(SoundBufferState* s) {
  const auto rate = static_cast<std::uint64_t>(s->device->mixer.DeviceRate());
  s->voice->step.store((static_cast<std::uint64_t>(s->frequency) << 32) / rate);
}

void StoreControl(SoundBufferState* s, std::uint32_t flags) {
  ++s->generation;
  s->voice->control.store(s->generation * kVoiceGenerationUnit | flags);
}

// Pan and volume: a level in hundredths of a decibel that needs its flag,
// keeps to its range and is heard through the gains.
HRESULT SetLevel(SoundBufferState* s, DWORD flag, LONG SoundBufferState::*level, LONG value, LONG low, LONG high) {
  if (!s->device) return DSERR_UNINITIALIZED;
  if (!(s->flags & flag)) return DSERR_CONTROLUNAVAIL;
  if (!InRange(value, low, high)) return DSERR_INVALIDPARAM;
  s->*level = value;
  StoreGains(s);
  return DS_OK;
}

HRESULT GetLevel(const SoundBufferState* s, DWORD flag, LONG SoundBufferState::*level, LONG* value) {
  if (!value) return DSERR_INVALIDPARAM;
  if (!s->device) return DSERR_UNINITIALIZED;
  if (!(s->flags & flag)) return DSERR_CONTROLUNAVAIL;
  *value = s->*level;
  return DS_OK;
}

// The buffer's bytes, made again from the samples the mixer plays. False
// when there is no memory for them.
bool RemakeBytes(SoundBufferState* s) {
  auto* bytes = new (std::nothrow) std::uint8_t[s->bytes];
  if (!bytes) return false;
  const bool eight = s->format.wBitsPerSample == 8;
  std::memset(bytes, eight ? 0x80 : 0x00, s->bytes);
  const MixSamples* samples = s->voice->samples.load();
  const std::size_t count = static_cast<std::size_t>(samples->frames) * static_cast<std::size_t>(samples->channels);
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples->data[i]);
    if (eight) {
      bytes[i] = static_cast<std::uint8_t>((v >> 8) ^ 0x80);
    } else {
      bytes[2 * i] = static_cast<std::uint8_t>(v);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  }
  s->memory.reset(bytes);
  return true;
}

}  // namespace

ULONG IDirectSoundBuffer::AddRef() { return ++state_->refs; }

ULONG IDirectSoundBuffer::Release() {
  if (--state_->refs > 0) return state_->refs;
  Journalf("Release sound buffer %u bytes", static_cast<unsigned>(state_->bytes));
  SoundDeviceState* device = state_->device;
  DetachSoundBuffer(state_);
  if (device) CloseSoundDeviceIfUnused(device);
  delete state_;
  delete this;
  return 0;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2,
                                 LPDWORD bytes2, DWORD flags) {
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  *part1 = nullptr;
  *bytes1 = 0;
  if (part2) *part2 = nullptr;
  if (bytes2) *bytes2 = 0;
  SoundBufferState* s = state_;
  if (!s->device) return DSERR_UNINITIALIZED;
  if (flags & ~DSBLOCK_ENTIREBUFFER) return DSERR_INVALIDPARAM;
  if (ShouldFail("Lock(DirectSoundBuffer)")) return DSERR_INVALIDCALL;
  if (s->locked) return DSERR_INVALIDCALL;
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = s->bytes;
  }
  if (offset >= s->bytes || bytes == 0 || bytes > s->bytes) return DSERR_INVALIDPARAM;
  if (!s->memory && !RemakeBytes(s)) return DSERR_OUTOFMEMORY;
  const DWORD first = std::min(bytes, s->bytes - offset);
  const DWORD second = bytes - first;
  if (second && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
  *part1 = s->memory.get() + offset;
  *bytes1 = first;
  if (second) {
    *part2 = s->memory.get();
    *bytes2 = second;
  }
  s->locked = true;
  s->lockedPart1 = s->memory.get() + offset;
  s->lockedBytes1 = first;
  s->lockedBytes2 = second;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID, DWORD bytes2) {
  SoundBufferState* s = state_;
  if (!s->device) return DSERR_UNINITIALIZED;
  if (!s->locked) return DSERR_INVALIDCALL;
  if (part1 != s->lockedPart1 || bytes1 > s->lockedBytes1 || bytes2 > s->lockedBytes2) return DSERR_INVALIDPARAM;
  s->locked = false;
  MixSamples* samples = MakeMixSamples(s->memory.get(), s->frames, s->format.nChannels, s->format.wBitsPerSample);
  if (!samples) return DSERR_OUTOFMEMORY;
  s->device->mixer.Replace(s->voice, samples);
  s->memory.reset();
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD position) {
  SoundBufferState* s = state_;
  if (!s->device) return DSERR_UNINITIALIZED;
  if (position >= s->bytes) return DSERR_INVALIDPARAM;
  const std::uint32_t frame = std::min<std::uint32_t>(position / s->format.nBlockAlign, s->frames - 1);
  ++s->seekRequests;
  s->seekFrame = frame;
  s->voice->seek.store(static_cast<std::uint64_t>(s->seekRequests) << 32 | frame);
  s->device->mixer.Reclaim();
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
  SoundBufferState* s = state_;
  if (!s->device) return DSERR_UNINITIALIZED;
  const std::uint64_t played = s->voice->played.load();
  // A seek the device has not taken yet is where the buffer stands.
  const std::uint32_t frame =
      static_cast<std::uint32_t>(played >> 32) == s->seekRequests ? static_cast<std::uint32_t>(played) : s->seekFrame;
  DWORD at[2] = {frame * s->format.nBlockAlign, frame * s->format.nBlockAlign};  // play, write
  // The offsets follow the mixer's thread: a recording keeps them, a replay gives them back.
  ReplayDeviceReading(DeviceReading::SoundPosition, at, sizeof at);
  if (play) *play = at[0];
  if (write) *write = at[1];
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(LONG pan) {
  return SetLevel(state_, DSBCAPS_CTRLPAN, &SoundBufferState::pan, pan, DSBPAN_LEFT, DSBPAN_RIGHT);
}

HRESULT IDirectSoundBuffer::SetVolume(LONG volume) {
  return SetLevel(state_, DSBCAPS_CTRLVOLUME, &SoundBufferState::volume, volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
}

HRESULT IDirectSoundBuffer::GetPan(LONG* pan) { return GetLevel(state_, DSBCAPS_CTRLPAN, &SoundBufferState::pan, pan); }

HRESULT IDirectSoundBuffer::GetVolume(LONG* volume) {
  return GetLevel(state_, DSBCAPS_CTRLVOLUME, &SoundBufferState::volume, volume);
}

HRESULT IDirectSoundBuffer::SetFrequency(DWORD frequency) {
  SoundBufferState* s = state_;
  if (!s->device) return DSERR_UNINITIALIZED;
  if (!(s->flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = s->format.nSamplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  s->frequency = frequency;
  StoreStep(s);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFrequency(LPDWORD frequency) {
  if (!frequency) return DSERR_INVALIDPARAM;
  if (!state_->device) return DSERR_UNINITIALIZED;
  *frequency = state_->frequency;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD reserved1, DWORD priority, DWORD flags) {
  SoundBufferState* s = state_;
  if (!s->device) return DSERR_UNINITIALIZED;
  if (reserved1 || priority || (flags & ~DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  StoreControl(s, kVoicePlaying | (flags & DSBPLAY_LOOPING ? kVoiceLooping : 0));
  s->device->mixer.Reclaim();
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
  SoundBufferState* s = state_;
  if (!s->device) return DSERR_UNINITIALIZED;
  StoreControl(s, 0);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  *status = 0;
  SoundBufferState* s = state_;
  if (!s->device) return DSERR_UNINITIALIZED;
  const std::uint32_t control = s->voice->control.load();
  if (control & kVoicePlaying) *status = DSBSTATUS_PLAYING | (control & kVoiceLooping ? DSBSTATUS_LOOPING : 0);
  // The answer follows the mixer's thread: a recording keeps it, a replay gives it back.
  ReplayDeviceReading(DeviceReading::SoundStatus, status, sizeof *status);
  return DS_OK;
}
