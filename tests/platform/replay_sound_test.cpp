// A sound buffer's answers in a recording: its status and play position
// follow the mixer, which runs on the device's own thread, so a replay must
// give back the recorded answers, not what its own mixer reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_replay.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sound_fixture.h"

namespace {

namespace dt = drelk::testing;

class ReplaySoundTest : public drelk_test::SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    scratch_.Enter();
  }
  void TearDown() override {
    SoundDeviceTest::TearDown();
    scratch_.Leave();
  }
  drelk_test::ScratchDir scratch_;
};

struct Answer {
  DWORD status;
  DWORD play;
  bool operator==(const Answer&) const = default;
};

Answer Ask(LPDIRECTSOUNDBUFFER b) {
  Answer a{0xFFFF, 0xFFFF};
  EXPECT_EQ(b->GetStatus(&a.status), DS_OK);
  EXPECT_EQ(b->GetCurrentPosition(&a.play, nullptr), DS_OK);
  return a;
}

TEST_F(ReplaySoundTest, StatusAndPositionComeBackAsRecorded) {
  ASSERT_TRUE(StartDevice(44100));
  const WAVEFORMATEX format = drelk_test::PcmFormat(1, 16, 44100);
  LPDIRECTSOUNDBUFFER b = MakeBuffer(format, std::vector<std::uint8_t>(2000, 0x10));
  ASSERT_NE(b, nullptr);
  const std::string path = scratch_.path() + "/sound.drr";

  ASSERT_TRUE(dt::RecordNextRun(path));
  std::vector<Answer> recorded;
  recorded.push_back(Ask(b));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  for (int block = 0; block < 4; ++block) {
    dt::PullAudio(300);  // 1000 frames in all: the buffer plays through
    recorded.push_back(Ask(b));
  }
  ASSERT_TRUE(dt::FinishSession());
  ASSERT_EQ(recorded[1].status & DSBSTATUS_PLAYING, static_cast<DWORD>(DSBSTATUS_PLAYING));
  ASSERT_EQ(recorded.back().status, 0u);
  ASSERT_NE(recorded[1].play, recorded[2].play);

  // Replayed, the buffer never plays here, yet answers as it did.
  ASSERT_TRUE(b->SetCurrentPosition(0) == DS_OK);
  ASSERT_TRUE(dt::ReplayNextRun(path));
  std::vector<Answer> replayed;
  for (std::size_t i = 0; i < recorded.size(); ++i) replayed.push_back(Ask(b));
  std::string error;
  EXPECT_TRUE(dt::FinishSession(&error)) << error;
  EXPECT_TRUE(replayed == recorded);
}

}  // namespace
