// The capture module's entry: the one C routine libdrelk looks up in
// libdrelk-capture.so, which returns a table of plain C functions over an
// opaque encoder. Nothing of C++ crosses between the two files, so the module
// and the library it serves need only agree on this table (and its version).
//
// Layer: platform (capture), internal. The module (encoder.cpp,
// encoder_module.cpp, quantise.cpp) is the only code that sees FFmpeg;
// libdrelk opens it on the first capture (encoder_loader.cpp), so a run that
// captures nothing loads none of FFmpeg's libraries.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Raised whenever the table or a function's meaning changes.
inline constexpr int kDrelkCaptureModuleVersion = 1;

// EncoderSettings, field for field; kind is a CaptureKind.
struct DrelkCaptureSettings {
  int kind;
  int fps;
  int scale;
  int quality;
  int width;
  int height;
  int bitsPerPixel;
  int audioRate;
};

// Each call that can fail returns 1 on success and 0 on failure, with one
// line of why (NUL-terminated, cut to fit) in why[0..whySize) when it says
// one; why is left as it was otherwise.
struct DrelkCaptureModule {
  int version;  // kDrelkCaptureModuleVersion
  void* (*make)();  // a new encoder; null when out of memory
  void (*destroy)(void* encoder);  // abandons a file not finished
  int (*create)(void* encoder, const char* path, int kind, char* why, std::size_t whySize);
  int (*begin)(void* encoder, const DrelkCaptureSettings* settings, char* why, std::size_t whySize);
  int (*putVideo)(void* encoder, const void* pixels, int pitch, int same, char* why, std::size_t whySize);
  int (*putAudio)(void* encoder, const std::int16_t* samples, int frames, char* why, std::size_t whySize);
  int (*finish)(void* encoder, char* why, std::size_t whySize);
  void (*abandon)(void* encoder);
  std::uint64_t (*fileBytes)(const void* encoder);
};

using DrelkCaptureModuleEntry = const DrelkCaptureModule* (*)();

}  // extern "C"

// The entry's name in the module, and the module's file name.
#define DRELK_CAPTURE_MODULE_ENTRY "drelk_capture_module"
#define DRELK_CAPTURE_MODULE_FILE "libdrelk-capture.so"
