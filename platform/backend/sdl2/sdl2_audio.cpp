// The SDL2 audio driver: SDL's audio device, whose callback pulls each block
// from the mixer.
//
// Layer: platform backend (SDL2). The device opens in our format (signed
// 16-bit stereo) at the rate the mixer was given; SDL converts for hardware
// that wants another, and may change only the block size.
//
// Open leaves SDL alone: SDL's audio start-up (driver probing, a sound
// server's connection) costs several milliseconds, which the first frame
// does not wait for. The device opens when the first frame has been shown
// (Sdl2AudioFrameShown, from the present), or when the window is minimised
// before any, or when a program without SDL's video takes the device
// events. Nothing is pulled before, so a sound started in the first frame
// loses nothing: it starts with the device, a few milliseconds later, as on
// a device of longer latency. Where SDL finds no device (no sound hardware
// or server), the silent driver pulls instead, said in one line: a game runs
// without sound rather than not at all.
//
// A device that goes away while it plays (SDL's device-removed event:
// unplugged, its server gone, its file refused) is closed and the silent
// driver pulls in its place, at the same rate, so what plays keeps playing;
// one line on stderr says so. When a device comes (SDL's device-added event)
// it is opened at that rate and pulls again. The events are taken on the
// program's thread, with the desktop's (sdl2_audio.h). The silent driver and
// the device never pull at the same time: SDL_CloseAudioDevice waits for a
// running callback, and the silent driver's Close joins its thread.
//
// ALSA's library prints its own account of a failed open to stderr (eight
// lines on a machine without a sound card) before SDL can tell us; our one
// line carries SDL's summary of it. So ALSA's error printer is quiet while
// the device opens: taken through dlsym from the libasound that SDL loads
// (the program neither links ALSA nor sees its headers), and given back its
// default when the open is over.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "platform/backend/audio.h"
#include "platform/backend/sdl2/sdl2_audio.h"
#include "platform/backend/sdl2/sdl2_subsystems.h"

namespace drelk::platform {

extern const AudioDriver kSilentAudioDriver;

namespace {

// SDL asks for a power of two: 512 frames is about 12 ms at 44100 Hz.
constexpr Uint16 kSdl2BlockFrames = 512;

// snd_lib_error_set_handler and its handler, declared for what they are; a
// null handler is ALSA's default printer.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void AlsaSaysNothing(const char*, int, const char*, int, const char*, ...) {}

class QuietAlsa {
 public:
  QuietAlsa() {
    library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (library_ == nullptr) return;
    set_ = reinterpret_cast<AlsaSetErrorHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (set_) set_(AlsaSaysNothing);
  }
  ~QuietAlsa() {
    if (set_) set_(nullptr);
    if (library_) dlclose(library_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  void* library_ = nullptr;
  AlsaSetErrorHandler set_ = nullptr;
};

class Sdl2Audio;
// The one device that is open (or stands in silence for one that went), for
// the device events; the program's thread only.
Sdl2Audio* g_open = nullptr;

class Sdl2Audio final : public AudioBackend {
 public:
  ~Sdl2Audio() override { Close(); }

  // The device itself opens later (OpenDeferred).
  AudioOpen Open(const AudioFormat& wanted, AudioPull pull, void* context, AudioFormat* got,
                 std::string*) override {
    Close();
    pull_ = pull;
    context_ = context;
    format_ = wanted;
    pending_ = true;
    g_open = this;
    if (got) *got = format_;
    return AudioOpen::Opened;
  }

  void Close() override {
    if (g_open == this) g_open = nullptr;
    pending_ = false;
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (stand_in_) stand_in_->Close();
    stand_in_.reset();
    if (started_) Sdl2StopSubsystem(SDL_INIT_AUDIO);
    started_ = false;
  }

  // SDL's audio and its default device. No device leaves the silent driver
  // pulling, said in one line; SDL's audio stays started to hear of one.
  void OpenDeferred() {
    if (!pending_) return;
    pending_ = false;
    std::string why;
    {
      const QuietAlsa quiet;
      if (Sdl2StartSubsystem(SDL_INIT_AUDIO, &why)) {
        started_ = true;
        if (OpenDevice(SDL_AUDIO_ALLOW_SAMPLES_CHANGE, &why)) return;
      }
    }
    std::fprintf(stderr, "drelk: no sound device (%s); playing on the silent driver\n", why.c_str());
    PlaySilently(nullptr);
  }

  // SDL's device-removed event for output device `which`.
  void DeviceRemoved(SDL_AudioDeviceID which) {
    if (device_ == 0 || which != device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    std::string why;
    if (PlaySilently(&why)) {
      std::fprintf(stderr, "drelk: the sound device went away; playing on the silent driver\n");
    } else {
      std::fprintf(stderr, "drelk: the sound device went away; nothing plays (%s)\n", why.c_str());
    }
  }

  // SDL's device-added event: a device to play on again, at the rate the
  // mixer already mixes for.
  void DeviceAdded() {
    if (device_ != 0 || pending_ || !started_) return;
    if (stand_in_) stand_in_->Close();
    std::string why;
    const QuietAlsa quiet;
    if (OpenDevice(SDL_AUDIO_ALLOW_SAMPLES_CHANGE, &why)) {
      std::fprintf(stderr, "drelk: a sound device came; playing on it\n");
      return;
    }
    PlaySilently(nullptr);
  }

 private:
  // The silent driver pulls in the device's place, at the same rate.
  bool PlaySilently(std::string* why) {
    if (!stand_in_) stand_in_.reset(kSilentAudioDriver.create());
    return stand_in_ && stand_in_->Open(format_, pull_, context_, nullptr, why) == AudioOpen::Opened;
  }

  // Opens SDL's default device in format_ and starts it; format_ then holds
  // what the device plays.
  bool OpenDevice(int allowedChanges, std::string* why) {
    SDL_AudioSpec want{};
    want.freq = format_.rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kSdl2BlockFrames;
    want.callback = Sdl2AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowedChanges);
    if (device_ == 0) {
      if (why) *why = std::string("SDL_OpenAudioDevice: ") + SDL_GetError();
      return false;
    }
    format_.rate = have.freq;
    format_.blockFrames = have.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  static void Sdl2AudioCallback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<Sdl2Audio*>(userdata);
    self->pull_(reinterpret_cast<std::int16_t*>(stream), length / static_cast<int>(2 * sizeof(std::int16_t)),
                self->context_);
  }

  bool started_ = false;  // the audio subsystem is ours to stop
  bool pending_ = false;  // the device is still to be opened
  SDL_AudioDeviceID device_ = 0;
  AudioFormat format_;
  AudioPull pull_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<AudioBackend> stand_in_;  // the silent driver, while no device plays
};

AudioBackend* CreateSdl2Audio() { return new (std::nothrow) Sdl2Audio; }

}  // namespace

void Sdl2AudioDeviceEvent(const SDL_AudioDeviceEvent& event) {
  if (event.iscapture || !g_open) return;
  if (event.type == SDL_AUDIODEVICEREMOVED) {
    g_open->DeviceRemoved(event.which);
  } else if (event.type == SDL_AUDIODEVICEADDED) {
    g_open->DeviceAdded();
  }
}

void Sdl2AudioFrameShown() {
  if (g_open) g_open->OpenDeferred();
}

void Sdl2AudioTakeEvents() {
  if (!g_open) return;
  g_open->OpenDeferred();
  SDL_Event events[8];
  int taken = 0;
  while ((taken = SDL_PeepEvents(events, 8, SDL_GETEVENT, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED)) > 0)
    for (int i = 0; i < taken; ++i) Sdl2AudioDeviceEvent(events[i].adevice);
}

extern const AudioDriver kSdl2AudioDriver = {"sdl2", "SDL2 audio device", CreateSdl2Audio};

}  // namespace drelk::platform
