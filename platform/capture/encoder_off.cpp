// The capture's encoder where this build has no FFmpeg: every capture is
// refused (CaptureEncoderBuilt), and nothing here is ever asked to encode.
//
// Layer: platform (capture). Built in place of encoder.cpp when FFmpeg's
// libraries were not found (the web build, a machine without them).
#include "platform/capture/encoder.h"

namespace drelk::platform {

struct CaptureEncoder::Impl {};

bool CaptureEncoderBuilt() { return false; }

bool CaptureEncoderLoad(std::string* why) {
  if (why) *why = "capture: this build of Drelk has no capture (FFmpeg's libraries were not found when it was built)";
  return false;
}

CaptureEncoder::CaptureEncoder() = default;
CaptureEncoder::~CaptureEncoder() = default;

bool CaptureEncoder::Create(const std::string&, CaptureKind, std::string* why) {
  if (why) *why = "capture: this build of Drelk has no capture (FFmpeg's libraries were not found when it was built)";
  return false;
}
bool CaptureEncoder::Begin(const EncoderSettings&, std::string*) { return false; }
bool CaptureEncoder::PutVideo(const void*, int, bool, std::string*) { return false; }
bool CaptureEncoder::PutAudio(const std::int16_t*, int, std::string*) { return false; }
bool CaptureEncoder::Finish(std::string*) { return false; }
void CaptureEncoder::Abandon() {}
std::uint64_t CaptureEncoder::FileBytes() const { return 0; }

}  // namespace drelk::platform
