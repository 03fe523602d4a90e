// The mixer's output, pulled from the headless device in exact blocks: known
// tones at set rates, frequencies, volumes and pans against their expected
// samples; a loop's wrap; a buffer played once to its last frame; voices
// summed and clipped once; and buffers released and reloaded while another
// thread pulls.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sound_fixture.h"
#include "tests/support/wave_files.h"

namespace {

namespace dt = drelk::testing;
using drelk_test::PcmFormat;
using drelk_test::SoundDeviceTest;

std::vector<std::uint8_t> Pcm8(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) out.push_back(static_cast<std::uint8_t>(std::lround(s / 256.0) + 128));
  return out;
}

// Interleaves a left and a right channel.
std::vector<std::int16_t> Interleave(const std::vector<std::int16_t>& l, const std::vector<std::int16_t>& r) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < l.size(); ++i) {
    out.push_back(l[i]);
    out.push_back(r[i]);
  }
  return out;
}

std::vector<std::int16_t> Constant(int frames, std::int16_t value) {
  return std::vector<std::int16_t>(static_cast<std::size_t>(frames), value);
}

std::vector<std::int16_t> Ramp(int frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 7 - 3000);
  return out;
}

struct ToneCase {
  const char* name;
  int channels;
  int bits;
  int sourceRate;
  DWORD frequency;  // set on the buffer; 0 leaves the source rate
  int deviceRate;
  LONG volume;
  LONG pan;
  double gainLeft;  // the documented meaning of the volume and pan
  double gainRight;
};

class MixerTones : public SoundDeviceTest, public ::testing::WithParamInterface<ToneCase> {};

// A looping cosine of 100 source samples a period (ten periods a buffer),
// left and, in stereo, a sine on the right. Every output sample is compared
// with the tone it should be: the played rate moves along the source by
// frequency / device rate a frame. The tolerance is the error that linear
// interpolation makes on such a tone, A (pi / 100)^2 / 2, plus the
// rounding of the source's depth and of the output.
TEST_P(MixerTones, OutputIsTheToneResampledAndAttenuated) {
  const ToneCase& c = GetParam();
  ASSERT_TRUE(StartDevice(c.deviceRate));
  const double amplitude = c.bits == 8 ? 25600.0 : 16000.0;
  const int frames = 1000;
  const double hz = c.sourceRate / 100.0;
  const auto left = drelk_test::Tone(hz, c.sourceRate, frames, amplitude);
  const auto right = drelk_test::Tone(hz, c.sourceRate, frames, amplitude, -M_PI / 2);
  const auto samples = c.channels == 2 ? Interleave(left, right) : left;
  const auto bytes = c.bits == 8 ? Pcm8(samples) : drelk_test::Pcm16(samples);
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(c.channels, c.bits, c.sourceRate), bytes);
  ASSERT_NE(b, nullptr);
  if (c.frequency) {
    ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
  }
  ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
  ASSERT_EQ(b->SetPan(c.pan), DS_OK);
  const double played = c.frequency ? c.frequency : c.sourceRate;
  const double step = played / c.deviceRate;
  const double interpolation = amplitude * (M_PI / 100) * (M_PI / 100) / 2;
  const double depth = c.bits == 8 ? 128.0 : 0.5;
  // The vector loops and the portable ones alike.
  for (bool vector : {true, false}) {
    SCOPED_TRACE(vector ? "vector loops" : "portable loops");
    dt::UseVectorMixing(vector);
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const int pulled = 4096;
    const auto out = dt::PullAudio(pulled);
    ASSERT_EQ(out.size(), 2u * pulled);
    for (int j = 0; j < pulled; ++j) {
      const double phase = 2 * M_PI * hz * (j * step) / c.sourceRate;
      const double want[2] = {amplitude * std::cos(phase) * c.gainLeft,
                              amplitude * (c.channels == 2 ? std::sin(phase) : std::cos(phase)) * c.gainRight};
      for (int ch = 0; ch < 2; ++ch) {
        const double gain = ch == 0 ? c.gainLeft : c.gainRight;
        const double tolerance = (interpolation + depth) * gain + 1.0;
        const double error = std::abs(out[2 * static_cast<std::size_t>(j) + ch] - want[ch]);
        if (error > tolerance) {
          ADD_FAILURE() << "frame " << j << " channel " << ch << ": " << out[2 * static_cast<std::size_t>(j) + ch]
                        << ", expected " << want[ch] << " within " << tolerance;
          return;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerTones,
    ::testing::Values(ToneCase{"Mono16AtItsRate", 1, 16, 44100, 0, 44100, 0, 0, 1.0, 1.0},
                      ToneCase{"Mono16HalfRateSource", 1, 16, 22050, 0, 44100, 0, 0, 1.0, 1.0},
                      ToneCase{"Mono16FrequencyRaised", 1, 16, 22050, 33075, 44100, 0, 0, 1.0, 1.0},
                      ToneCase{"Stereo16OnA48kDevice", 2, 16, 44100, 0, 48000, 0, 0, 1.0, 1.0},
                      // Steps between one and two frames, and beyond.
                      ToneCase{"Mono16StepOneAndAHalf", 1, 16, 44100, 66150, 44100, 0, 0, 1.0, 1.0},
                      ToneCase{"Stereo16StepOneAndAHalf", 2, 16, 44100, 66150, 44100, 0, 0, 1.0, 1.0},
                      ToneCase{"Mono16StepOverThree", 1, 16, 44100, 150000, 44100, 0, 0, 1.0, 1.0},
                      ToneCase{"Stereo8HighestFrequency", 2, 8, 22050, DSBFREQUENCY_MAX, 44100, 0, 0, 1.0, 1.0},
                      ToneCase{"Mono8Minus6dB", 1, 8, 11025, 0, 44100, -600, 0, 0.501187, 0.501187},
                      ToneCase{"PanRight20dB", 1, 16, 44100, 0, 44100, 0, 2000, 0.1, 1.0},
                      ToneCase{"Stereo8PanLeftQuieter", 2, 8, 22050, 20000, 44100, -1000, -3000, 0.316228, 0.01},
                      ToneCase{"PanFullLeft", 1, 16, 44100, 0, 44100, 0, DSBPAN_LEFT, 1.0, 0.00001},
                      ToneCase{"SilentVolume", 2, 16, 44100, 0, 44100, DSBVOLUME_MIN, 0, 0.00001, 0.00001}),
    [](const auto& p) { return std::string(p.param.name); });

using Mixer = SoundDeviceTest;

// A one-period loop played at a step that does not divide it, so the wrap
// falls between source frames: the jump from one output sample to the next
// stays within the tone's own slope there as anywhere (a wrap interpolating
// towards anything but the loop's first frame would jump by most of the
// amplitude: the cosine starts at its peak).
TEST_F(Mixer, LoopWrapsWithoutAClick) {
  ASSERT_TRUE(StartDevice());
  const int period = 50;
  const double amplitude = 20000;
  const auto tone = drelk_test::Tone(44100.0 / period, 44100, period, amplitude);
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 44100), drelk_test::Pcm16(tone));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->SetFrequency(30011), DS_OK);
  const double step = 30011.0 / 44100.0;
  const double slope = amplitude * 2 * M_PI / period * step;  // the largest jump of the tone itself
  for (bool vector : {true, false}) {
    SCOPED_TRACE(vector ? "vector loops" : "portable loops");
    dt::UseVectorMixing(vector);
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const auto out = dt::PullAudio(8000);  // about 109 wraps
    for (std::size_t j = 1; j < 8000; ++j) {
      const int jump = std::abs(out[2 * j] - out[2 * (j - 1)]);
      ASSERT_LE(jump, slope + 2) << "at output frame " << j;
    }
  }
}

TEST_F(Mixer, BufferPlayedOnceEndsOnItsLastFrameAndReportsStopped) {
  ASSERT_TRUE(StartDevice());
  const auto ramp = Ramp(1000);
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 44100), drelk_test::Pcm16(ramp));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  auto out = dt::PullAudio(999);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  const auto last = dt::PullAudio(1);
  out.insert(out.end(), last.begin(), last.end());
  EXPECT_EQ(Status(b), 0u);
  for (std::size_t j = 0; j < 1000; ++j) {
    ASSERT_EQ(out[2 * j], ramp[j]) << j;
    ASSERT_EQ(out[2 * j + 1], ramp[j]) << j;
  }
  for (std::int16_t s : dt::PullAudio(100)) ASSERT_EQ(s, 0);
  // It stands at its start again, and plays from there.
  DWORD at = 1;
  EXPECT_EQ(b->GetCurrentPosition(&at, nullptr), DS_OK);
  EXPECT_EQ(at, 0u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(dt::PullAudio(1)[0], ramp[0]);
}

TEST_F(Mixer, StopKeepsThePositionAndARewoundPlayStartsOver) {
  ASSERT_TRUE(StartDevice());
  const auto ramp = Ramp(1000);
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 44100), drelk_test::Pcm16(ramp));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  dt::PullAudio(300);
  ASSERT_EQ(b->Stop(), DS_OK);
  for (std::int16_t s : dt::PullAudio(50)) ASSERT_EQ(s, 0);
  DWORD at = 0;
  EXPECT_EQ(b->GetCurrentPosition(&at, nullptr), DS_OK);
  EXPECT_EQ(at, 600u);  // 300 frames of 2 bytes
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(dt::PullAudio(1)[0], ramp[300]);
  // While it plays: back to the start, heard from the next frame on.
  ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const auto out = dt::PullAudio(2);
  EXPECT_EQ(out[0], ramp[0]);
  EXPECT_EQ(out[2], ramp[1]);
}

TEST_F(Mixer, UnlockedBytesAreHeardFromTheNextPull) {
  ASSERT_TRUE(StartDevice());
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 44100), drelk_test::Pcm16(Constant(100, 1000)));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(dt::PullAudio(10)[0], 1000);
  Fill(b, drelk_test::Pcm16(Constant(100, -2000)));
  EXPECT_EQ(dt::PullAudio(10)[0], -2000);
}

struct SumCase {
  const char* name;
  std::vector<std::int16_t> voices;  // each a constant level
  std::int16_t expected;
};

class MixerSums : public SoundDeviceTest, public ::testing::WithParamInterface<SumCase> {};

TEST_P(MixerSums, VoicesAreSummedThenClippedOnce) {
  const SumCase& c = GetParam();
  ASSERT_TRUE(StartDevice());
  for (std::int16_t level : c.voices) {
    LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 22050), drelk_test::Pcm16(Constant(64, level)));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  }
  for (std::int16_t s : dt::PullAudio(1000)) ASSERT_EQ(s, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerSums,
    ::testing::Values(SumCase{"FourHundredLoudVoicesClipHigh", std::vector<std::int16_t>(400, 16000), 32767},
                      SumCase{"FourHundredLoudVoicesClipLow", std::vector<std::int16_t>(400, -16000), -32768},
                      // Clipping after each voice would give 32767 - 30000.
                      SumCase{"ClippedOnlyAfterTheSum", {30000, 30000, -30000}, 30000},
                      SumCase{"SmallSum", {100, -30, 7}, 77}),
    [](const auto& p) { return std::string(p.param.name); });

// The device pulls on its own thread while the program's thread makes,
// plays, refills and releases buffers as fast as it can. Under the address
// sanitizer a buffer freed while the mixer still read it would be reported.
TEST_F(Mixer, BuffersReleasedAndReloadedWhileAnotherThreadPulls) {
  ASSERT_TRUE(StartDevice());
  std::atomic<bool> stop{false};
  std::atomic<int> pulls{0};
  std::thread device([&] {
    while (!stop.load()) {
      dt::PullAudio(64);
      pulls.fetch_add(1);
    }
  });
  const auto loud = drelk_test::Pcm16(Constant(300, 12000));
  const auto quiet = drelk_test::Pcm16(Constant(300, 100));
  std::vector<LPDIRECTSOUNDBUFFER> live;
  for (int round = 0; round < 3000; ++round) {
    LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 44100), round % 2 ? loud : quiet);
    ASSERT_NE(b, nullptr);
    b->SetVolume(-(round % 1000));
    b->SetFrequency(20000 + round);
    b->Play(0, 0, round % 3 ? DSBPLAY_LOOPING : 0);
    live.push_back(b);
    if (round % 5 == 0) Fill(live[live.size() / 2], quiet);  // reload one that plays
    if (live.size() > 20) {
      Drop(live.front());
      live.erase(live.begin());
    }
  }
  const int before = pulls.load();
  while (pulls.load() < before + 3) std::this_thread::yield();  // the device goes on after all of that
  stop.store(true);
  device.join();
  EXPECT_GT(pulls.load(), before);
}

}  // namespace
