// The SDL2 audio driver through SDL's own pipeline, on SDL's "disk" driver
// (which writes what a device would play to a file, and takes the device
// for gone when a write fails): a device that goes away while a sound loops
// is followed by the silent driver, at the real-time pace, from where the
// sound was; a device that comes takes over from it.
//
// A program of its own: SDL's audio state is the whole process's. The video
// is headless, so the test takes SDL's device events itself, as the SDL2
// video's pump does in the program.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/audio.h"
#include "platform/backend/sdl2/sdl2_audio.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sound_fixture.h"

namespace {

namespace dt = drelk::testing;
using drelk_test::PcmFormat;

class Sdl2SoundDevice : public drelk_test::SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    ASSERT_TRUE(drelk::platform::SelectAudio("sdl2"));
  }
  void TearDown() override {
    SoundDeviceTest::TearDown();  // the SDL2 driver goes, and SDL's audio with it
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }

  // Takes SDL's device events for `ms` milliseconds; what the driver said
  // on stderr meanwhile, its own lines only (SDL's disk driver says more).
  static std::string TakeEventsFor(int ms) {
    testing::internal::CaptureStderr();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      drelk::platform::Sdl2AudioTakeEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string all = testing::internal::GetCapturedStderr();
    std::string ours;
    for (std::size_t at = 0; at < all.size();) {
      std::size_t end_of_line = all.find('\n', at);
      if (end_of_line == std::string::npos) end_of_line = all.size() - 1;
      const std::string line = all.substr(at, end_of_line + 1 - at);
      if (line.rfind("drelk:", 0) == 0) ours += line;
      at = end_of_line + 1;
    }
    return ours;
  }

  // Bytes the play position moves in 200 ms (modulo the buffer's size).
  static DWORD Moved(LPDIRECTSOUNDBUFFER b, DWORD size) {
    DWORD before = 0;
    DWORD after = 0;
    EXPECT_EQ(b->GetCurrentPosition(&before, nullptr), DS_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(b->GetCurrentPosition(&after, nullptr), DS_OK);
    return (after + size - before) % size;
  }
};

TEST_F(Sdl2SoundDevice, ALostDeviceIsFollowedBySilenceAndAComingOneTakesOver) {
  drelk_test::ScratchDir dir;
  dir.Enter();
  // Writes to /dev/full fail as soon as the driver's file buffer is full.
  setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
  ASSERT_TRUE(StartDevice());
  ASSERT_STREQ(dt::SelectedAudioDriver(), "sdl2");
  // Two seconds of a rising ramp, looping at full volume.
  std::vector<std::uint8_t> samples(2 * 2 * 44100);
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    const auto v = static_cast<std::uint16_t>(1000 + (i / 2) % 20000);
    samples[i] = static_cast<std::uint8_t>(v & 0xFF);
    samples[i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  const auto size = static_cast<DWORD>(samples.size());
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 44100), samples);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  EXPECT_EQ(TakeEventsFor(1000), "drelk: the sound device went away; playing on the silent driver\n");
  // The sound plays on at the real-time pace: 200 ms are 17640 bytes.
  const DWORD silent = Moved(b, size);
  EXPECT_GT(silent, 17640u / 2) << "the position stands still after the device went";
  EXPECT_LT(silent, 17640u * 2);
  EXPECT_EQ(Status(b), static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));

  // A device comes: the disk driver now writes to a file that takes it.
  const std::string out = dir.path() + "/out.raw";
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  SDL_Event added{};
  added.type = SDL_AUDIODEVICEADDED;
  added.adevice.which = 0;
  added.adevice.iscapture = 0;
  ASSERT_EQ(SDL_PushEvent(&added), 1) << SDL_GetError();
  EXPECT_EQ(TakeEventsFor(300), "drelk: a sound device came; playing on it\n");
  EXPECT_GT(Moved(b, size), 17640u / 2);
  // What it played went to the device: the ramp's samples, not silence.
  struct stat written {};
  ASSERT_EQ(stat(out.c_str(), &written), 0) << "the new device was never opened";
  EXPECT_GT(written.st_size, 4 * 4410) << "less than 100 ms reached the new device";
  b->Stop();
}

}  // namespace
