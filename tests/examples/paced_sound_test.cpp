// Bounce's shipped session replayed on the headless backend with its sound
// paced by the replayed clock (the capture's pacing): the mixer's samples,
// pulled at each clock reading, have the checksum kept beside the session
// (session.sound.sum). The page's replay with ?sound=paced hands Web Audio
// its samples paced the same way and the page tests check them against the
// same file, so the page's sound is the desktop's for the same session.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/replay_run.h"
#include "examples/bounce/bounce.h"
#include "platform/replay/paced_sound.h"
#include "tests/examples/example_run.h"

namespace {

namespace dt = drelk::testing;
namespace dp = drelk::platform;

struct Heard {
  dp::SoundPacing pacing;
  int rate = 0;
  std::uint32_t checksum = dp::kSoundChecksumStart;
  std::int64_t loudFrames = 0;
  std::vector<std::int16_t> block;
};
Heard g_heard;

void OnReading(std::uint32_t reading) {
  Heard& h = g_heard;
  if (h.rate == 0) h.rate = dt::AudioDeviceOpen() ? dt::AudioDeviceRate() : dp::kPacedSoundDefaultRate;
  dp::PaceClock(h.pacing, reading);
  while (const int n = dp::NextPacedBlock(h.pacing, dp::PacedFramesDue(h.pacing, h.rate))) {
    h.block = dt::PullAudio(n);
    h.block.resize(2 * static_cast<std::size_t>(n), 0);  // silence while no device is open
    for (int i = 0; i < n; ++i)
      if (h.block[2 * static_cast<std::size_t>(i)] != 0 || h.block[2 * static_cast<std::size_t>(i) + 1] != 0) ++h.loudFrames;
    h.checksum = dp::SoundChecksum(h.checksum, h.block.data(), h.block.size());
  }
}

class PacedSoundTest : public example_test::ExampleRun {
 protected:
  void TearDown() override {
    bounce::Reset();
    ExampleRun::TearDown();
  }
};

TEST_F(PacedSoundTest, BouncesSessionPacedByItsClockGivesTheSoundSum) {
  const std::string folder = std::string(DRELK_SOURCE_DIR) + "/examples/bounce";
  std::ifstream sum(folder + "/session.sound.sum");
  std::string line;
  ASSERT_TRUE(std::getline(sum, line)) << folder << "/session.sound.sum";
  long long frames = 0;
  unsigned checksum = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "frames=%lld checksum=0x%x", &frames, &checksum), 2) << line;
  g_heard = Heard{};
  bounce::Reset();
  SetFrameRoutine(bounce::Frame);
  dt::SessionOptions options;
  options.keepFrameChecksums = false;
  options.eachClock = OnReading;
  const dt::SessionReport run = dt::ReplayFile(folder + "/session.drr", options);
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(g_heard.rate, 44100);
  EXPECT_GT(g_heard.loudFrames, 0) << "the session's sounds reach the mixer's samples";
  EXPECT_EQ(g_heard.pacing.framesPulled, frames);
  EXPECT_EQ(g_heard.checksum, checksum) << "frames=" << g_heard.pacing.framesPulled << " checksum=0x" << std::hex
                                        << g_heard.checksum;
}

}  // namespace
