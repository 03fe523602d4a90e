// What the headless backends keep that tests look at and set: the owner's
// accessors, read and written only by platform/test_support.cpp.
//
// Layer: platform backend (headless). The video state lives in the headless
// video backend's object; HeadlessVideo() finds it when that backend is the
// one in use. The headless audio and joystick drivers add theirs here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/intake.h"
#include "platform/test_support.h"

namespace drelk::platform {

struct HeadlessVideoState {
  std::vector<int> depths{8, 16, 32};  // what SetDisplayMode accepts
  int depth = 0;                       // 0 while no mode is set
  int frames = 0;                      // frames presented
  bool capture = true;                 // keep the last frame (a copy a frame)
  testing::FrameRecord last;  // rows packed: pitch is width times bytes per pixel
  bool mapping = false;  // lend screen memory to the primary surface
  int maps = 0;
  int unmaps = 0;
  // Desktop events waiting for the next PumpEvents, in order.
  std::vector<PlatformEvent> pending;
  std::uint32_t clock = 0;  // what timeGetTime reads
};

// The state of the video backend in use when it is the headless one, else
// null. Like CurrentVideo(), makes the selected backend when none exists yet.
HeadlessVideoState* HeadlessVideo();

}  // namespace drelk::platform
