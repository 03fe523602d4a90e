// The audio device contract: a driver table per device, as the video one.
//
// Layer: platform backend. The portable core (platform/dsound) mixes; a
// driver only moves finished sample blocks to a device. The device pulls:
// the driver calls the core's AudioPull for every block it needs, on the
// device's own thread (SDL2, silent) or on the test's thread (headless,
// through test_support.h). Drivers never mix, resample or convert.
//
// The list (backends.cpp) holds "sdl2", "silent" and "headless". The program
// runs on the first; where it opens no device (AudioOpen::NoDevice: no sound
// hardware or sound server), DirectSoundCreate takes "silent" in its place
// and says so in one line on stderr. Only AudioOpen::Failed is fatal. The
// SDL2 driver opens its device only after the first frame is shown, and
// itself follows a device that is missing then or goes away later: it pulls
// through the silent driver until a device comes, at the rate it opened
// with, so the core sees one unbroken device.
#pragma once

#include <cstdint>
#include <string>

namespace drelk::platform {

// The device's sample format: signed 16-bit stereo, interleaved, native byte
// order. Always stereo: the core mixes pan into two channels, and a driver
// whose device wants another layout converts it there (SDL does).
struct AudioFormat {
  int rate = 44100;       // frames per second
  int blockFrames = 512;  // frames per pull: about 12 ms at 44100 Hz
};

// The core's side. Fills exactly `frames` stereo frames (2 x frames samples)
// of the opened format into `out`. Runs on the device's thread: it must not
// block on the program's thread, allocate, or call back into the driver.
using AudioPull = void (*)(std::int16_t* out, int frames, void* context);

enum class AudioOpen {
  Opened,    // pulling has begun
  NoDevice,  // nothing to play on here; the silent driver serves instead
  Failed,    // a device exists but refused: the caller's failure
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Opens the device and starts pulling. `got` receives the format that the
  // device plays, which may differ from `wanted` in rate and block size.
  virtual AudioOpen Open(const AudioFormat& wanted, AudioPull pull, void* context, AudioFormat* got,
                         std::string* why) = 0;
  // Stops pulling and closes the device. When it returns, no pull is running
  // and none will start. Safe to call when nothing is open.
  virtual void Close() = 0;
};

struct AudioDriver {
  const char* name;
  const char* description;
  AudioBackend* (*create)();
};

// Every audio driver; the first is the default. Ends with null.
extern const AudioDriver* const kAudioDrivers[];

// The audio backend in use, created on first use from the selected driver.
AudioBackend& CurrentAudio();
// Select a driver by name for the next CurrentAudio(); destroys the current
// one (closing its device). False when no driver has that name.
bool SelectAudio(const char* name);
// The selected driver's name.
const char* SelectedAudioName();

}  // namespace drelk::platform
