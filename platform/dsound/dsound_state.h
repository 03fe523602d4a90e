// The state behind the DirectSound objects.
//
// Layer: platform, portable core (internal). Game code never sees these.
// Everything here belongs to the program's thread except what the mixer
// (mixer.h) shares with the device through atomics.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/mixer.h"

namespace drelk::platform {

struct SoundDeviceState {
  ULONG refs = 1;
  bool cooperative = false;  // SetCooperativeLevel has succeeded
  bool open = false;         // the audio driver pulls from the mixer; false once orphaned by a reset
  AudioFormat format;        // what the driver plays
  Mixer mixer;
  std::vector<SoundBufferState*> buffers;  // each keeps the device open
};

struct SoundBufferState {
  ULONG refs = 1;
  SoundDeviceState* device = nullptr;  // null once orphaned by a reset
  Voice* voice = nullptr;              // the mixer's; freed through Mixer::Remove
  WAVEFORMATEX format = {};            // the creator's record, cbSize 0
  DWORD flags = 0;
  DWORD bytes = 0;
  std::uint32_t frames = 0;                // whole frames in bytes
  std::unique_ptr<std::uint8_t[]> memory;  // what Lock hands out
  bool locked = false;
  std::uint8_t* lockedPart1 = nullptr;
  DWORD lockedBytes1 = 0;
  DWORD lockedBytes2 = 0;
  LONG volume = 0;
  LONG pan = 0;
  DWORD frequency = 0;  // samples per second now
  std::uint32_t generation = 0;    // Play and Stop calls
  std::uint32_t seekRequests = 0;  // SetCurrentPosition calls
  std::uint32_t seekFrame = 0;     // the last one's frame
};

// Frees a buffer from its device: silenced and off the mixer.
void DetachSoundBuffer(SoundBufferState* buffer);
// The device is closed when it and all its buffers have been released.
void CloseSoundDeviceIfUnused(SoundDeviceState* device);

// Closes the audio device and orphans every object the system still holds:
// their calls then fail until their last Release frees them (tests' reset).
void ResetDirectSound();

}  // namespace drelk::platform
