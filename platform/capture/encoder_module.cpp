// The capture module's entry (see encoder_module.h): the table over the
// FFmpeg encoder of encoder.cpp. Built into libdrelk-capture.so only; every
// name here but the entry stays inside the module.
//
// Layer: platform (capture).
#include "platform/capture/encoder_module.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/capture/encoder.h"

namespace {

using drelk::platform::CaptureEncoder;
using drelk::platform::CaptureKind;
using drelk::platform::EncoderSettings;

// Adapts the C++ encoder to a table of C functions: each one casts the opaque pointer back to the
// encoder and calls the matching method. Calls that can fail go through Tell, which turns the
// method's bool and string into an int and text in the caller's buffer. An encoder lives from Make
// to Destroy, and Create and Begin come before its frames.
CaptureEncoder* Of(void* encoder) { return static_cast<CaptureEncoder*>(encoder); }

// Runs one call with a string for its why, and copies what it said out.
template <typename Call>
int Tell(char* why, std::size_t whySize, Call call) {
  // The string is created and freed on this side, so the caller only sees plain characters.
  std::string said;
  const bool ok = call(&said);
  if (!said.empty() && why && whySize > 0) {
    // One byte is kept for the NUL: 1500 characters into a buffer of 1024 become 1023 and the NUL.
    // The whySize test above keeps the subtraction from wrapping at 0.
    const std::size_t n = std::min(said.size(), whySize - 1);
    std::memcpy(why, said.data(), n);
    why[n] = '\0';
  }
  return ok ? 1 : 0;
}

void* Make() { return new (std::nothrow) CaptureEncoder(); }
void Destroy(void* encoder) { delete Of(encoder); }

int Create(void* encoder, const char* path, int kind, char* why, std::size_t whySize) {
  return Tell(why, whySize, [&](std::string* said) {
    return Of(encoder)->Create(path, static_cast<CaptureKind>(kind), said);
  });
}

int Begin(void* encoder, const DrelkCaptureSettings* s, char* why, std::size_t whySize) {
  // Copied by name, since the layouts differ: kind is one byte here and an int in the C struct.
  EncoderSettings settings;
  settings.kind = static_cast<CaptureKind>(s->kind);
  settings.fps = s->fps;
  settings.scale = s->scale;
  settings.quality = s->quality;
  settings.width = s->width;
  settings.height = s->height;
  settings.bitsPerPixel = s->bitsPerPixel;
  settings.audioRate = s->audioRate;
  return Tell(why, whySize, [&](std::string* said) { return Of(encoder)->Begin(settings, said); });
}

int PutVideo(void* encoder, const void* pixels, int pitch, int same, char* why, std::size_t whySize) {
  return Tell(why, whySize, [&](std::string* said) { return Of(encoder)->PutVideo(pixels, pitch, same != 0, said); });
}

int PutAudio(void* encoder, const std::int16_t* samples, int frames, char* why, std::size_t whySize) {
  return Tell(why, whySize, [&](std::string* said) { return Of(encoder)->PutAudio(samples, frames, said); });
}

int Finish(void* encoder, char* why, std::size_t whySize) {
  return Tell(why, whySize, [&](std::string* said) { return Of(encoder)->Finish(said); });
}

void Abandon(void* encoder) { Of(encoder)->Abandon(); }
std::uint64_t FileBytes(const void* encoder) { return static_cast<const CaptureEncoder*>(encoder)->FileBytes(); }

// Filled by position, so the order must follow DrelkCaptureModule's fields.
constexpr DrelkCaptureModule kModule = {
    kDrelkCaptureModuleVersion, Make, Destroy, Create, Begin, PutVideo, PutAudio, Finish, Abandon, FileBytes,
};

}  // namespace

// C linkage keeps the name unmangled, so that dlsym finds it by DRELK_CAPTURE_MODULE_ENTRY; the
// two must match.
extern "C" __attribute__((visibility("default"))) const DrelkCaptureModule* drelk_capture_module() {
  return &kModule;
}
