// The sound device a fuzz target plays on: the headless audio driver and a
// window to cooperate with, in the display targets' scratch folder (where
// drelk_fuzz::InputFile writes each input as a file for the wave reader).
//
// Layer: tools (fuzzing). Header only; each target includes it once.
#pragma once

#include <cstdlib>

#include "platform/dsound/dsound.h"
#include "platform/test_support.h"
#include "tools/fuzz/fuzz_display.h"

namespace drelk_fuzz {

// Once per process: the headless platform, a scratch working folder, and
// DirectSound ready for buffers.
inline LPDIRECTSOUND SoundDevice() {
  static LPDIRECTSOUND device = nullptr;
  if (device) return device;
  if (!EnterScratch()) std::abort();
  drelk::testing::UseHeadlessBackend();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "fuzz";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "fuzz", "fuzz", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
  if (!window || DirectSoundCreate(nullptr, &device, nullptr) != DS_OK ||
      device->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK)
    std::abort();
  return device;
}

}  // namespace drelk_fuzz
