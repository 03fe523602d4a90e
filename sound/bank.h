// The sound bank: 400 numbered slots, each a static DirectSound buffer loaded
// whole from a wave file, played once or looping with pan, volume and
// frequency, stopped, and asked whether it plays.
//
// Layer: system (sound). Needs WaveFile (sound/wave.h), DirectSound
// (platform/dsound), the fatal report (app/fatal.h) and its window
// (display/screen.h). WinMain starts the device with InitDirectSound after
// the joystick and before the display; WM_DESTROY and ShowFatalError
// release it with ReleaseDirectSound.
//
// Loading is all or nothing: a slot number outside 0..399 is refused
// quietly, and so is a load while no device exists (before InitDirectSound,
// or after ReleaseDirectSound, as in the loads that follow a fatal report in
// a batch); every failure after that ends the program through ShowFatalError
// with the failed step: "pWave", "pWave-Open sounds", "CreateSoundBuffer" or
// "SoundBuffer[n]->Lock". Pan, volume, frequency and play flags go to the
// platform unchanged (DSBPAN_*, DSBVOLUME_*, samples per second,
// DSBPLAY_LOOPING). A slot outside 0..399 is an empty slot for the play,
// stop, frequency and status routines.
#pragma once

#include <cstdint>

#include "platform/dsound/dsound.h"
#include "platform/export.h"
#include "sound/wave.h"

constexpr int kSoundSlots = 400;

extern DRELK_API LPDIRECTSOUND DirectSound;
extern DRELK_API LPDIRECTSOUNDBUFFER SoundBuffer[kSoundSlots];
extern DRELK_API WaveFile* pWave;             // the reader of the last load, still open
extern DRELK_API std::int32_t NextSoundSlot;  // the slot of the next LoadNextSound

// True when the sound device is ready. What it made before a failure stays
// for ReleaseDirectSound.
DRELK_API bool InitDirectSound(HWND window);
// Releases the reader, every slot and the device; again does nothing.
DRELK_API void ReleaseDirectSound();
// Loads the file into slot `slot` (0..399). On success the slot number is
// written back and the result is true.
DRELK_API bool LoadSound(std::int32_t& slot, const char* fileName);
// Loads into NextSoundSlot and moves it on: the slot, or -1.
DRELK_API std::int32_t LoadNextSound(const char* fileName);
// From the start, with the pan and volume given; flags 0 or DSBPLAY_LOOPING.
DRELK_API void PlaySoundEx(std::int32_t pan, std::int32_t volume, std::uint32_t flags, std::int32_t slot);
DRELK_API void PlaySoundOnce(std::int32_t pan, std::int32_t volume, std::int32_t slot);
DRELK_API void StopSound(std::int32_t slot);
DRELK_API void SetSoundFrequency(std::int32_t slot, std::uint32_t frequency);
DRELK_API bool IsSoundPlaying(std::int32_t slot);
