// The capture's encoder: frames and samples into a video file, through
// FFmpeg's libraries (libavformat, libavcodec, libswscale, libswresample).
// In libdrelk the class forwards to the capture module, opened on the first
// capture (encoder_loader.cpp, encoder_module.h); the module holds the
// FFmpeg encoder itself (encoder.cpp).
//
// Layer: platform (capture), internal. The one file that sees FFmpeg is
// encoder.cpp; a build without FFmpeg compiles encoder_off.cpp instead, whose
// Create refuses with the reason, so the rest of the capture and the library
// build and run the same either way.
//
// The file is written under a name of its own beside the one asked for
// (`<name>.part`) and renamed onto it only once it is whole (Finish): a
// failure, a full disk or a kill leaves the requested name as it was.
//
// Formats, by the name's extension: .mp4 H.264 (libx264) and AAC; .webm VP9
// (libvpx) and Opus (libopus, 48 kHz); .mkv FFV1 and FLAC, both lossless;
// .gif (a palette of at most 256 colours a frame, exact where the frame has
// no more) and .apng (24-bit), pictures only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace drelk::platform {

enum class CaptureKind : std::uint8_t { Mp4, Webm, Mkv, Gif, Apng };

// The kind a file name's extension asks for (case-insensitive); false when
// it names none.
bool CaptureKindOfPath(const std::string& path, CaptureKind* kind);
// ".mp4" and so on: the extension of a kind, for messages.
const char* CaptureKindName(CaptureKind kind);
// Whether the kind carries sound.
inline bool CaptureKindHasSound(CaptureKind kind) {
  return kind == CaptureKind::Mp4 || kind == CaptureKind::Webm || kind == CaptureKind::Mkv;
}
// Whether this build can encode at all (false without FFmpeg).
bool CaptureEncoderBuilt();
// Makes the encoder ready: with FFmpeg, opens the capture module (the first
// call; later ones give the same answer). False with one line of why when
// this build has no capture or the module is not found.
bool CaptureEncoderLoad(std::string* why);

struct EncoderSettings {
  CaptureKind kind = CaptureKind::Mkv;
  int fps = 60;
  int scale = 1;      // each source pixel becomes scale x scale pixels
  int quality = 75;   // 1 (smallest) .. 100 (best); .mp4 and .webm only
  int width = 0;      // the source frames
  int height = 0;
  int bitsPerPixel = 32;  // 32 (x8r8g8b8) or 16 (5:6:5)
  int audioRate = 0;      // the source samples' rate; 0: no sound track
};

class CaptureEncoder {
 public:
  CaptureEncoder();
  ~CaptureEncoder();  // abandons a file not finished
  CaptureEncoder(const CaptureEncoder&) = delete;
  CaptureEncoder& operator=(const CaptureEncoder&) = delete;

  // Opens the file under its working name. False with one line of why when
  // it cannot be written.
  bool Create(const std::string& path, CaptureKind kind, std::string* why);
  // Sets up the streams and writes the header, once the frames' size is known.
  bool Begin(const EncoderSettings& settings, std::string* why);
  // One video frame, in the source format given to Begin (rows `pitch` bytes
  // apart). `same` says it is the previous frame's picture again, which
  // spares converting it.
  bool PutVideo(const void* pixels, int pitch, bool same, std::string* why);
  // Stereo signed 16-bit frames at the source rate.
  bool PutAudio(const std::int16_t* samples, int frames, std::string* why);
  // Drains the encoders, writes the trailer, closes and renames the file
  // onto its name. False with why, and no file, when anything failed.
  bool Finish(std::string* why);
  // Closes and removes the working file.
  void Abandon();
  // Bytes in the finished file.
  std::uint64_t FileBytes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace drelk::platform
