// Captures of the bounce example's shipped session, read back: the lossless
// .mkv frame for frame and sample for sample against a plain replay of the
// same session; .mp4 and .webm through ffprobe and by their first and last
// pictures; .gif and .apng through ImageMagick; options refused.
//
// What a capture should hold is worked out here from a plain replay: each
// presented frame's checksum and the session's time when it was presented
// (from the recording's clock readings and frame marks), and the mixer's samples
// pulled up to each clock reading before the game gets it. The video's frame
// k (at k / fps s) is then the last frame presented at a time not after k /
// fps, black before the first; the video ends at the last reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/replay_run.h"
#include "examples/bounce/bounce.h"
#include "platform/replay/replay.h"
#include "platform/replay/replay_format.h"
#include "tests/capture/decode.h"
#include "tests/examples/example_run.h"
#include "draw/rect.h"
#include "sound/bank.h"
#include "tests/support/system_globals.h"
#include "tests/support/wave_files.h"

namespace {

namespace dt = drelk::testing;
using capture_test::DecodedFrame;

std::string Session() { return std::string(DRELK_SOURCE_DIR) + "/examples/bounce/session.drr"; }

// A frame's checksum with the unused fourth byte of each x8r8g8b8 pixel
// cleared: a file keeps red, green and blue only.
std::uint32_t UnusedByteCleared(const std::uint8_t* pixels, int pitch, int width, int height) {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * 4 * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c)
        rows[(static_cast<std::size_t>(y) * width + x) * 4 + c] =
            c == 3 ? 0 : pixels[static_cast<std::size_t>(y) * pitch + 4 * x + c];
  return drelk::platform::FrameChecksum(rows.data(), width * 4, width, height, 32);
}

// What a plain replay of the session shows and sounds, on the session's time.
struct Expected {
  std::vector<std::uint32_t> checksums;  // each presented frame's
  std::vector<std::int64_t> times;       // ms from the first clock reading
  std::vector<std::vector<std::uint8_t>> firstAndLast;  // frames of interest
  std::int64_t end = 0;                  // the last reading's time
  std::vector<std::int16_t> sound;       // pulled up to each reading
};

// The presented frame the video shows at frame k: -1 for black.
int ShownAt(const Expected& e, std::int64_t k, int fps) {
  int shown = -1;
  for (std::size_t i = 0; i < e.times.size() && e.times[i] * fps <= k * 1000; ++i) shown = static_cast<int>(i);
  return shown;
}

std::int64_t FramesOf(const Expected& e, int fps) { return (e.end * fps + 999) / 1000; }

class CaptureTest : public example_test::ExampleRun {
 protected:
  void SetUp() override {
    ExampleRun::SetUp();
    bounce::Reset();
    SetFrameRoutine(bounce::Frame);
  }
  void TearDown() override {
    bounce::Reset();
    ExampleRun::TearDown();
  }
  void Fresh() {
    Restart();
    bounce::Reset();
    SetFrameRoutine(bounce::Frame);
  }

  // Replays the session; keeps the frames whose index is in `keep`, and
  // with `sums` the checksum of each frame a video at 60 frames a second
  // shows.
  Expected Replay(const std::vector<int>& keep = {}, bool sums = false) {
    Expected e = Timeline();
    std::vector<bool> shown(e.times.size(), false);
    if (sums)
      for (std::int64_t k = 0; k < FramesOf(e, 60); ++k)
        if (const int i = ShownAt(e, k, 60); i >= 0) shown[static_cast<std::size_t>(i)] = true;
    e.checksums.assign(e.times.size(), 0);
    bool haveBase = false;
    std::uint32_t last = 0;
    std::int64_t now = 0;
    dt::SessionOptions options;
    options.keepFrameChecksums = false;
    options.eachClock = [&](std::uint32_t reading) {
      if (haveBase) {
        const auto step = static_cast<std::int32_t>(reading - last);
        if (step > 0) now += step;
      }
      haveBase = true;
      last = reading;
      const std::int64_t due = now * 44100 / 1000 - static_cast<std::int64_t>(e.sound.size() / 2);
      if (due > 0) {
        std::vector<std::int16_t> block = dt::PullAudio(static_cast<int>(due));
        block.resize(static_cast<std::size_t>(2 * due), 0);  // silence while no device is open
        e.sound.insert(e.sound.end(), block.begin(), block.end());
      }
    };
    options.eachFrame = [&](int frame, const dt::FrameRecord& pixels) {
      const auto i = static_cast<std::size_t>(frame);
      if (i < shown.size() && shown[i])
        e.checksums[i] = UnusedByteCleared(pixels.pixels.data(), pixels.pitch, pixels.width, pixels.height);
      for (int k : keep)
        if (k == frame) e.firstAndLast.push_back(pixels.pixels);
    };
    const dt::SessionReport run = dt::ReplayFile(Session(), options);
    EXPECT_TRUE(run.ok) << run.error;
    EXPECT_EQ(static_cast<std::size_t>(run.frames), e.times.size());
    EXPECT_EQ(now, e.end) << "the replay's clock and the recording's disagree";
    return e;
  }

  // Each presented frame's time and the last reading's, from the recording's
  // records: a frame mark belongs to the last clock reading before it.
  static Expected Timeline() {
    Expected e;
    std::ifstream in(Session(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    drelk::platform::ReplayStream stream;
    std::string why;
    EXPECT_TRUE(drelk::platform::ParseReplayBytes(bytes, "session", &stream, &why)) << why;
    std::size_t pos = 0;
    std::uint32_t clock = 0;
    bool haveBase = false;
    std::int64_t now = 0;
    drelk::platform::ReplayRecord r;
    while (drelk::platform::DecodeRecord(stream.records.data(), stream.records.size(), &pos, stream.checksums, clock,
                                         &r) &&
           r.tag != drelk::platform::RecordTag::End) {
      if (r.tag == drelk::platform::RecordTag::Clock) {
        if (haveBase && static_cast<std::int32_t>(r.value - clock) > 0) now += static_cast<std::int32_t>(r.value - clock);
        haveBase = true;
        clock = r.value;
      } else if (r.tag == drelk::platform::RecordTag::Frame) {
        e.times.push_back(now);
      }
    }
    e.end = now;
    return e;
  }
};

std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

TEST_F(CaptureTest, LosslessCaptureHoldsEveryFrameAndSampleOfTheReplay) {
  const Expected e = Replay({}, true);
  ASSERT_FALSE(e.checksums.empty());
  ASSERT_EQ(e.times.size(), e.checksums.size());
  Fresh();
  const dt::CaptureReport capture = dt::CaptureFile(Session(), "session.mkv");
  ASSERT_TRUE(capture.ok) << capture.error;
  EXPECT_TRUE(capture.session.ok) << capture.session.error;
  EXPECT_EQ(capture.frames, FramesOf(e, 60));
  EXPECT_EQ(capture.width, 800);
  EXPECT_EQ(capture.height, 600);
  EXPECT_FALSE(std::filesystem::exists("session.mkv.part"));

  int wrong = 0, firstWrong = -1;
  const capture_test::Decoded d = capture_test::DecodeFile("session.mkv", [&](int k, const DecodedFrame& f) {
    const int shown = ShownAt(e, k, 60);
    std::uint32_t want = 0;
    if (shown >= 0) {
      want = e.checksums[static_cast<std::size_t>(shown)];
    } else {
      const std::vector<std::uint8_t> black(static_cast<std::size_t>(f.pitch) * f.height, 0);
      want = drelk::platform::FrameChecksum(black.data(), f.pitch, f.width, f.height, 32);
    }
    if (UnusedByteCleared(f.pixels, f.pitch, f.width, f.height) != want) {
      ++wrong;
      if (firstWrong < 0) firstWrong = k;
    }
  });
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.frames, FramesOf(e, 60));
  EXPECT_EQ(wrong, 0) << "first at video frame " << firstWrong;
  // The sound: the mixer's own samples, as long as the video.
  EXPECT_EQ(d.audioRate, 44100);
  const std::size_t samples = static_cast<std::size_t>(2 * (d.frames * 44100 / 60));
  ASSERT_EQ(d.audio.size(), samples);
  ASSERT_LE(e.sound.size(), samples);
  std::vector<std::int16_t> want = e.sound;
  // The replay ends at the last reading; the track runs on to the video's end,
  // with what the mixer makes after it.
  std::size_t differ = 0;
  for (std::size_t i = 0; i < want.size(); ++i) differ += d.audio[i] != want[i];
  EXPECT_EQ(differ, 0u);
  int loud = 0;
  for (std::int16_t s : d.audio) loud += s > 2000 || s < -2000;
  EXPECT_GT(loud, 1000) << "the session's sounds are not in the track";
}

// A session made here: the clock moves 10 ms a frame (the run reads it at 0
// before its first frame); at 300 ms (the 30th frame) the game starts a
// steady tone and turns the screen from black to white. At 100 frames a
// second, the first white video frame and the tone's first sample fall at the
// same time, 300 ms.
int g_toneFrame = 0;
std::int32_t g_toneSlot = -1;
void ToneFrame() {
  ++g_toneFrame;
  dt::AdvanceClock(10);
  const DWORD now = timeGetTime();
  if (g_toneFrame == 1) g_toneSlot = LoadNextSound("tone.wav");
  const bool lit = now >= 300;
  if (now == 300) PlaySoundOnce(0, 0, g_toneSlot);
  FillBox(0, 0, 800, 600, lit ? RgbToPixel(255, 255, 255) : RgbToPixel(0, 0, 0));
  PresentCanvas();
  if (g_toneFrame == 60) QuitRequested = 1;
}

TEST_F(CaptureTest, ASoundStartsInTheVideoFrameWhereItStartedInPlay) {
  const std::vector<std::uint8_t> level(2 * 44100, 0x40);  // 16-bit samples of 0x4040, one second
  ASSERT_TRUE(drelk_test::WriteBytes("tone.wav", drelk_test::WaveBytes(level)));
  g_toneFrame = 0;
  SetFrameRoutine(ToneFrame);
  const dt::SessionReport recorded = dt::RecordRun("tone.drr");
  ASSERT_TRUE(recorded.ok) << recorded.error;
  Restart();
  g_toneFrame = 0;
  g_toneSlot = -1;
  SetFrameRoutine(ToneFrame);
  dt::CaptureOptions options;
  options.fps = 100;
  const dt::CaptureReport capture = dt::CaptureFile("tone.drr", "tone.mkv", options);
  ASSERT_TRUE(capture.ok) << capture.error;
  int firstWhite = -1;
  const capture_test::Decoded d = capture_test::DecodeFile("tone.mkv", [&](int k, const DecodedFrame& f) {
    if (firstWhite < 0 && f.pixels[0] == 255) firstWhite = k;
  });
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.frames, 60);  // 0 to 600 ms
  EXPECT_EQ(firstWhite, 30);
  std::size_t firstSound = d.audio.size();
  for (std::size_t i = 0; i < d.audio.size(); ++i)
    if (d.audio[i] != 0) {
      firstSound = i / 2;
      break;
    }
  EXPECT_EQ(firstSound, 300u * 441 / 10) << "the tone's first sample";
  EXPECT_EQ(static_cast<int>(firstSound * 100 / 44100), firstWhite);
}

// A lossy capture's first and last pictures against the replay's: 4:2:0
// chroma and the encoders' quantising cost some 35 to 45 dB on the game's
// sharp, saturated edges at the default quality, so 30 dB passes them; a
// frame from elsewhere in the session (the ball and bat moved, bricks gone)
// scores lower than the right one, and a black or shifted picture far
// lower.
struct LossyCase {
  const char* name;
  const char* extension;
  const char* videoCodec;
  const char* audioCodec;
  double soundSnr;  // dB the track keeps of the mixer's samples; 0: another rate, not compared
};

// Signal-to-noise ratio in dB of `got` against `want` over want's length.
double SoundSnr(const std::vector<std::int16_t>& want, const std::vector<std::int16_t>& got) {
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
    const double w = want[i];
    signal += w * w;
    noise += (w - got[i]) * (w - got[i]);
  }
  return noise > 0 ? 10 * std::log10(signal / noise) : 99;
}

class LossyCaptureTest : public CaptureTest, public ::testing::WithParamInterface<LossyCase> {};

TEST_P(LossyCaptureTest, StreamsLengthAndPicturesMatchTheReplay) {
  Expected probe = Replay();
  const std::int64_t frames = FramesOf(probe, 60);
  // The first video frame with a picture (before the first present, black).
  std::int64_t firstShown = 0;
  while (firstShown < frames && ShownAt(probe, firstShown, 60) < 0) ++firstShown;
  ASSERT_LT(firstShown, frames);
  const int first = ShownAt(probe, firstShown, 60);
  const int last = ShownAt(probe, frames - 1, 60);
  Fresh();
  const Expected e = Replay({first, last});
  ASSERT_EQ(e.firstAndLast.size(), 2u);
  Fresh();
  const std::string file = std::string("session") + GetParam().extension;
  const dt::CaptureReport capture = dt::CaptureFile(Session(), file);
  ASSERT_TRUE(capture.ok) << capture.error;

  const std::string streams =
      Shell("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " + file);
  EXPECT_NE(streams.find(std::string(GetParam().videoCodec) + ",800,600"), std::string::npos) << streams;
  EXPECT_NE(streams.find(GetParam().audioCodec), std::string::npos) << streams;
  const double length = std::atof(Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 " + file).c_str());
  EXPECT_NEAR(length, static_cast<double>(e.end) / 1000, 1.0 / 60 + 1e-3);

  const std::vector<std::uint8_t>* pictures[2] = {&e.firstAndLast[0], &e.firstAndLast[1]};
  std::vector<std::uint8_t> firstDecoded, lastDecoded;
  const capture_test::Decoded d = capture_test::DecodeFile(file, [&](int k, const DecodedFrame& f) {
    if (k == firstShown) firstDecoded.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.pitch) * f.height);
    if (k == frames - 1) lastDecoded.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.pitch) * f.height);
  });
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.frames, frames);
  ASSERT_FALSE(firstDecoded.empty());
  ASSERT_FALSE(lastDecoded.empty());
  const double psnrFirst = capture_test::Psnr(firstDecoded.data(), 3200, pictures[0]->data(), 3200, 800, 600);
  const double psnrLast = capture_test::Psnr(lastDecoded.data(), 3200, pictures[1]->data(), 3200, 800, 600);
  EXPECT_GT(psnrFirst, 30) << "first frame";
  EXPECT_GT(psnrLast, 30) << "last frame";
  // The wrong frame scores lower: the first picture against the last.
  EXPECT_LT(capture_test::Psnr(firstDecoded.data(), 3200, pictures[1]->data(), 3200, 800, 600), psnrFirst);
  // The sound, in step: the mixer's samples from the first (the encoder's
  // start-up delay is not in the track), to about 42 dB for AAC.
  if (GetParam().soundSnr > 0) {
    EXPECT_EQ(d.audioRate, 44100);
    ASSERT_GE(d.audio.size(), e.sound.size());
    EXPECT_GT(SoundSnr(e.sound, d.audio), GetParam().soundSnr);
    // Half a millisecond late scores far lower.
    const std::vector<std::int16_t> late(d.audio.begin() + 2 * 22, d.audio.end());
    EXPECT_LT(SoundSnr(e.sound, late), GetParam().soundSnr - 10);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, LossyCaptureTest,
                         ::testing::Values(LossyCase{"mp4", ".mp4", "h264", "aac", 35},
                                           LossyCase{"webm", ".webm", "vp9", "opus", 0}),
                         [](const ::testing::TestParamInfo<LossyCase>& p) { return std::string(p.param.name); });

// A scaled .mp4: each pixel of the game's becomes a 2 x 2 block, so every
// second pixel of the last decoded picture is the replay's last picture.
TEST_F(CaptureTest, ScaledMp4ShowsTheLastPictureInBlocksOfTheScale) {
  Expected probe = Replay();
  const std::int64_t frames = FramesOf(probe, 60);
  const int last = ShownAt(probe, frames - 1, 60);
  Fresh();
  const Expected e = Replay({last});
  ASSERT_EQ(e.firstAndLast.size(), 1u);
  Fresh();
  dt::CaptureOptions options;
  options.scale = 2;
  const dt::CaptureReport capture = dt::CaptureFile(Session(), "scaled.mp4", options);
  ASSERT_TRUE(capture.ok) << capture.error;
  std::vector<std::uint8_t> lastDecoded;
  const capture_test::Decoded d = capture_test::DecodeFile("scaled.mp4", [&](int k, const DecodedFrame& f) {
    if (k != frames - 1) return;
    lastDecoded.resize(800 * 600 * 4);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        std::copy_n(f.pixels + static_cast<std::size_t>(2 * y) * f.pitch + 8 * x, 4, &lastDecoded[(y * 800 + x) * 4]);
  });
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.width, 1600);
  EXPECT_EQ(d.height, 1200);
  ASSERT_FALSE(lastDecoded.empty());
  EXPECT_GT(capture_test::Psnr(lastDecoded.data(), 3200, e.firstAndLast[0].data(), 3200, 800, 600), 30);
}

// Pictures without sound: ImageMagick counts their frames and sizes them.
struct PictureCase {
  const char* name;
  const char* extension;
  int fps;
  int scale;
};

class PictureCaptureTest : public CaptureTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureCaptureTest, OpensInImageMagickWithItsFramesAndSize) {
  const Expected e = Replay();
  Fresh();
  const std::string file = std::string("session") + GetParam().extension;
  dt::CaptureOptions options;
  options.fps = GetParam().fps;
  options.scale = GetParam().scale;
  const dt::CaptureReport capture = dt::CaptureFile(Session(), file, options);
  ASSERT_TRUE(capture.ok) << capture.error;
  // ImageMagick reads an APNG by its "apng:" coder only.
  const std::string name = std::string(GetParam().extension) == ".apng" ? "apng:" + file : file;
  const std::string frames = Shell("identify -format '%Wx%H\\n' " + name + " 2>&1");
  const std::string size = std::to_string(800 * GetParam().scale) + "x" + std::to_string(600 * GetParam().scale);
  std::size_t count = 0, sized = 0;
  for (std::size_t at = 0, next; at < frames.size(); at = next + 1) {
    next = frames.find('\n', at);
    if (next == std::string::npos) next = frames.size();
    ++count;
    sized += frames.compare(at, next - at, size) == 0;
  }
  EXPECT_EQ(static_cast<std::int64_t>(count), FramesOf(e, GetParam().fps)) << frames.substr(0, 300);
  EXPECT_EQ(sized, count) << frames.substr(0, 300);
  const std::string streams = Shell("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " + file);
  EXPECT_EQ(streams, "video\n") << "a picture file carries no sound";
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureCaptureTest,
                         ::testing::Values(PictureCase{"gif", ".gif", 25, 1}, PictureCase{"apng", ".apng", 10, 1},
                                           PictureCase{"gif_doubled", ".gif", 10, 2}),
                         [](const ::testing::TestParamInfo<PictureCase>& p) { return std::string(p.param.name); });

// Options a capture cannot keep, refused before anything runs or is written.
struct RefusedCase {
  const char* name;
  const char* file;
  int fps;
  int scale;
  int quality;
  const char* says;
};

class RefusedCaptureTest : public CaptureTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCaptureTest, IsRefusedWithTheReasonAndWritesNothing) {
  dt::CaptureOptions options;
  options.fps = GetParam().fps;
  options.scale = GetParam().scale;
  options.quality = GetParam().quality;
  const dt::CaptureReport capture = dt::CaptureFile(Session(), GetParam().file, options);
  EXPECT_FALSE(capture.ok);
  EXPECT_NE(capture.error.find(GetParam().says), std::string::npos) << capture.error;
  EXPECT_EQ(dt::FramesPresented(), 0) << "the game ran";
  EXPECT_FALSE(std::filesystem::exists(GetParam().file));
  EXPECT_FALSE(std::filesystem::exists(std::string(GetParam().file) + ".part"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedCaptureTest,
    ::testing::Values(RefusedCase{"unknown_extension", "out.avi", 0, 1, 0, "must end in .mp4, .webm, .mkv, .gif or .apng"},
                      RefusedCase{"no_extension", "mp4", 0, 1, 0, "must end in"},
                      RefusedCase{"rate_too_high", "out.mp4", 241, 1, 0, "give 1 to 240"},
                      RefusedCase{"gif_rate", "out.gif", 60, 1, 0, "hundredths of a second"},
                      RefusedCase{"scale_zero", "out.mkv", 0, 0, 0, "give 1 to 8"},
                      RefusedCase{"scale_too_high", "out.mkv", 0, 9, 0, "give 1 to 8"},
                      RefusedCase{"quality_too_high", "out.webm", 0, 1, 101, "give 1 to 100"},
                      RefusedCase{"quality_of_lossless", "out.mkv", 0, 1, 50, "no meaning for .mkv"},
                      RefusedCase{"folder_missing", "no/such/folder/out.mp4", 0, 1, 0, "cannot write"}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

}  // namespace
