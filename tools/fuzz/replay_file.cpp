// Fuzz target: the recording reader on any bytes, and for each file it
// takes, a replay through every hook (the pump, the clock, the joystick
// driver's answers, the sound answers, the frame mark, a key-state read). An input whose first
// byte is odd is a record stream: the rest goes into a file with a right
// header (version 2 when bit 2 of that byte is set, else 1; bit 1 the
// checksum flag) and CRC, so the records themselves are fuzzed and not only
// the framing. The files the game opens are asked for too. The sanitizers stop on any read outside the bytes.
//
// Seeds: tests/data/replay
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/joystick.h"
#include "platform/replay/replay.h"
#include "platform/test_replay.h"
#include "platform/test_support.h"

namespace {

namespace dp = drelk::platform;

std::vector<std::uint8_t> AsFile(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || !(data[0] & 1)) return std::vector<std::uint8_t>(data, data + size);
  std::vector<std::uint8_t> file(dp::kReplayMagic, dp::kReplayMagic + 8);
  const std::uint8_t rest[] = {static_cast<std::uint8_t>(data[0] & 4 ? 2 : 1), 0,
                               static_cast<std::uint8_t>(data[0] & 2 ? 1 : 0), 0};
  file.insert(file.end(), rest, rest + 4);
  const std::size_t n = size - 1;
  if (n == 0) return file;
  const std::uint32_t crc = dp::Crc32(data + 1, n);
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  file.insert(file.end(), data + 1, data + size);
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/drelk-fuzz-replay-" + std::to_string(getpid()) + ".drr";
  const std::vector<std::uint8_t> file = AsFile(data, size);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  drelk::testing::UseHeadlessBackend();
  if (!drelk::testing::ReplayNextRun(path)) return 0;
  std::uint32_t pixels[4] = {};
  dp::FrameView view;
  view.pixels = pixels;
  view.pitch = 8;
  view.width = 2;
  view.height = 2;
  std::string why;
  for (int round = 0; round < 64 && dp::g_replayMode == dp::ReplayMode::Replaying; ++round) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    timeGetTime();
    GetAsyncKeyState(VK_SPACE);
    dp::JoystickBackend& pads = dp::CurrentJoystick();
    pads.Start(&why);
    for (const dp::JoystickInfo& pad : pads.Devices())
      if (pad.axes > dp::kJoystickMaxAxes || pad.buttons > dp::kJoystickMaxButtons) std::abort();
    pads.Open(1);
    dp::JoystickReading reading;
    pads.Read(1, &reading);
    std::uint32_t answer[2] = {};
    dp::ReplayDeviceReading(dp::DeviceReading::SoundStatus, answer, 4);
    dp::ReplayDeviceReading(dp::DeviceReading::SoundPosition, answer, 8);
    dp::ReplayFileOpened("text.txt", round % 2 == 0, 2, 14);
    dp::ReplayFramePresented(view);
  }
  drelk::testing::FinishSession(&why);
  drelk::testing::UseHeadlessBackend();
  return 0;
}
