// DirectSound as Drelk's sound code calls it: the device, static sound
// buffers of PCM samples with frequency, pan and volume control, and the
// format record of wave files.
//
// Layer: platform, portable core. Our own declarations, written from what
// the system needs. The mixer (mixer.h) plays every buffer on the audio
// driver in use (platform/backend/audio.h).
//
// Threads: the calls here run on the program's thread; the mixer runs on the
// device's (the driver's pull). They share the mixer's state without locks:
// every control a call changes is one atomic word the mixer loads once per
// chunk, so no call waits for a block to be mixed; buffers and sample data
// leave the mixer's table by a new table published atomically, and their
// memory is freed only once the pull that might have seen them has ended
// (an epoch the mixer counts; mixer.h has the rules).
//
// What the system relies on, and what this layer guarantees:
// - 0 (DS_OK) for success, a negative DSERR_ code otherwise.
// - A created buffer is silent, holds the asked number of bytes in the asked
//   format, and keeps its own copy of the format record.
// - A lock of the whole buffer from offset 0 gives one region of full size.
// - Volume: hundredths of a decibel, -10000 (silence) to 0 (as recorded), on
//   both channels. Pan: -10000 (right silent) to 10000 (left silent), only
//   the opposite channel attenuated; 0 is the centre at full level.
// - GetStatus has DSBSTATUS_PLAYING while the buffer plays, with
//   DSBSTATUS_LOOPING when it loops; a buffer that has played out is stopped.
// - Releasing or reloading a buffer is safe at any moment, playing or not.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/win32/com.h"
#include "platform/win32/win32.h"

// The format record of PCM audio, as wave files store it from their format
// chunk on. Packed: it is used in place inside a mapped file, where nothing
// promises more than byte alignment. For PCM, cbSize is neither read nor
// needed (a 16-byte format chunk ends before it, and may end the file).
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
// The bytes of the record that PCM uses: all but cbSize.
constexpr std::size_t kPcmFormatBytes = 16;
using LPWAVEFORMATEX = WAVEFORMATEX*;
constexpr WORD WAVE_FORMAT_PCM = 1;

// The description of a sound buffer to create; dwSize is 36.
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  GUID guid3DAlgorithm;
};
using LPCDSBUFFERDESC = const DSBUFFERDESC*;
// The size the system passes: the record as laid out with 32-bit pointers.
constexpr DWORD kDsBufferDescSize = 36;

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);

// SetCooperativeLevel.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// DSBUFFERDESC.dwFlags.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x01;
constexpr DWORD DSBCAPS_STATIC = 0x02;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;

// Play, Lock and GetStatus.
constexpr DWORD DSBPLAY_LOOPING = 0x01;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x02;
constexpr DWORD DSBSTATUS_PLAYING = 0x01;
constexpr DWORD DSBSTATUS_LOOPING = 0x04;

// Ranges.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
// Sizes a buffer may have, in bytes.
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

namespace drelk::platform {
struct SoundDeviceState;
struct SoundBufferState;
}  // namespace drelk::platform

// A static sound buffer.
class DRELK_API IDirectSoundBuffer {
 public:
  ULONG AddRef();
  // The last release stops the buffer; its samples are freed once the device
  // can no longer be reading them.
  ULONG Release();
  // offset < size; bytes <= size, or any with DSBLOCK_ENTIREBUFFER. A region
  // running past the end continues from the start as the second region.
  // One lock at a time.
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
               DWORD flags);
  // The written bytes are heard from the next mixed block on.
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2);
  // A byte offset; rounded down to a whole sample frame.
  HRESULT SetCurrentPosition(DWORD position);
  HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write);
  // Each needs its DSBCAPS_CTRL flag; a getter gives the last value set.
  HRESULT SetPan(LONG pan);
  HRESULT SetVolume(LONG volume);
  HRESULT GetPan(LONG* pan);
  HRESULT GetVolume(LONG* volume);
  // Samples per second; DSBFREQUENCY_ORIGINAL (0) restores the format's rate.
  HRESULT SetFrequency(DWORD frequency);
  HRESULT GetFrequency(LPDWORD frequency);
  // reserved1 and priority must be 0. Plays from the current position.
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags);
  // Leaves the position where it stopped.
  HRESULT Stop();
  HRESULT GetStatus(LPDWORD status);

  drelk::platform::SoundBufferState* state_ = nullptr;  // owned; layer-internal
};

class DRELK_API IDirectSound {
 public:
  ULONG AddRef();
  // The last release of the device and of every buffer made on it closes
  // the audio device.
  ULONG Release();
  HRESULT SetCooperativeLevel(HWND window, DWORD level);
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer, IUnknown* outer);

  drelk::platform::SoundDeviceState* state_ = nullptr;  // owned; layer-internal
};

using LPDIRECTSOUND = IDirectSound*;
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

// Opens the audio device (the default one: device must be null) and starts
// the mixer. Where the machine has no sound device, the silent driver takes
// its place, with one line on stderr saying so. One device at a time.
DRELK_API HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* object, IUnknown* outer);
