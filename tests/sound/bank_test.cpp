// The sound bank on the headless audio device: the 400 slots and their
// numbers, loading a slot again, playing looped and once, restarting, empty
// and out-of-range slots, pan, volume and frequency reaching the buffer,
// every fatal label with its one box and everything released, and loads
// made while no device exists.
#include "sound/bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/support/bitmap_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_fixture.h"
#include "tests/support/wave_files.h"

// Tests make the next non-throwing allocations fail: the bank's reader is
// the first the loader makes.
std::atomic<int> g_failNothrowAllocations{0};

// Replaces the global nothrow form for the whole test program. While the counter is above zero, a
// call uses up one count and returns null, so storing 1 fails exactly the next such allocation and
// the one after it succeeds. Otherwise the request goes to the ordinary operator new, so the
// ordinary delete is the right match for the memory.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_failNothrowAllocations.load() > 0) {
    g_failNothrowAllocations.fetch_sub(1);
    return nullptr;
  }
  return ::operator new(size);
}

namespace {

namespace dt = drelk::testing;
using drelk_test::Pcm16;
using drelk_test::WaveBytes;
using drelk_test::WaveLayout;
using drelk_test::WriteBytes;

// "Программа прервана\nОшибка в " in Windows-1251.
const std::string kFatalPrefix =
    "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 \xEF\xF0\xE5\xF0\xE2\xE0\xED\xE0\n"
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2 ";

// Frame i holds i * 11 + 500, so a sample heard in the output tells which frame it came from: 500
// is frame 0, 511 frame 1, 4889 frame 399. Starting at 500 keeps the first frame distinct from
// silence. The values stay within 16 bits up to 2934 frames; the longest ramp here is 2026.
std::vector<std::int16_t> Ramp(int frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 11 + 500);
  return out;
}

// Gives each test a visible game window and three files in a scratch directory, but leaves
// InitDirectSound to the test, since some tests load before it or make it part of what they check.
class Bank : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Entered before the files are written: they are named by relative path here and in the tests.
    scratch_.Enter();
    MainWindow = drelk_test::MakeGameWindow();
    ASSERT_NE(MainWindow, nullptr);
    ShowWindow(MainWindow, SW_SHOW);
    WaveLayout mono22;
    // Half the 44100 Hz of the device, so at its own rate a file's frame lasts two output frames.
    // The tests that count output frames rely on this.
    mono22.rate = 22050;
    ASSERT_TRUE(WriteBytes("ramp.wav", WaveBytes(Pcm16(Ramp(1000)), mono22)));     // 1000 frames
    ASSERT_TRUE(WriteBytes("short.wav", WaveBytes(Pcm16(Ramp(100)), mono22)));     // 100 frames
    WaveLayout deep;
    deep.bits = 12;  // no mixer plays 12-bit samples
    ASSERT_TRUE(WriteBytes("deep.wav", WaveBytes(std::vector<std::uint8_t>(300, 1), deep)));
  }
  void TearDown() override {
    // A failure that a test armed but did not use up must not reach the next test's allocations.
    g_failNothrowAllocations.store(0);
    // The window may already be gone: a fatal load destroys it, as BankFatal expects.
    if (IsWindow(MainWindow)) DestroyWindow(MainWindow);
    ShellTest::TearDown();
    scratch_.Leave();
  }

  // The state expected after a release, whether asked for or caused by a fatal error. The ASSERT
  // in the loop returns from this helper only: the first slot still filled ends it before the
  // device check, and the calling test goes on.
  static void ExpectAllReleased() {
    EXPECT_EQ(DirectSound, nullptr);
    EXPECT_EQ(pWave, nullptr);
    for (int i = 0; i < kSoundSlots; ++i) ASSERT_EQ(SoundBuffer[i], nullptr) << "slot " << i;
    EXPECT_FALSE(dt::AudioDeviceOpen());
  }

  drelk_test::ScratchDir scratch_;
};

// Fills the bank through LoadNextSound, whose result is the slot it used, 0 up to kSoundSlots - 1.
// A full bank is an ordinary refusal and not a fatal error: -1, no message box, and the earlier
// buffers stay loaded.
TEST_F(Bank, FourHundredSlotsInOrderThenMinusOne) {
  ASSERT_TRUE(InitDirectSound(MainWindow));
  for (int i = 0; i < kSoundSlots; ++i) ASSERT_EQ(LoadNextSound("short.wav"), i);
  // Asked twice, to show that a refusal does not move NextSoundSlot past the end and that the next
  // call is refused the same way.
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(LoadNextSound("short.wav"), -1);
    EXPECT_EQ(NextSoundSlot, kSoundSlots);
  }
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
  for (int i = 0; i < kSoundSlots; ++i) ASSERT_NE(SoundBuffer[i], nullptr) << i;
  ReleaseDirectSound();
  ExpectAllReleased();
  ReleaseDirectSound();  // again: nothing left to do
  ExpectAllReleased();
}

TEST_F(Bank, SlotNumbersOutOfRangeAreRefusedQuietly) {
  ASSERT_TRUE(InitDirectSound(MainWindow));
  // A good load first, so that pWave holds a reader and the refused loads below can be seen to
  // leave that same reader in place.
  std::int32_t first = 3;
  ASSERT_TRUE(LoadSound(first, "ramp.wav"));
  WaveFile* reader = pWave;
  // The two nearest numbers outside the range: one past the last slot and one below the first.
  for (std::int32_t n : {kSoundSlots, -1}) {
    std::int32_t slot = n;
    EXPECT_FALSE(LoadSound(slot, "short.wav"));
    EXPECT_EQ(slot, n);
    EXPECT_EQ(pWave, reader);
    EXPECT_EQ(pWave->GetDataSize(), 0u);  // closed once its load was done
  }
  // Slot 3 is the only one filled, so neither refused number was wrapped or clamped into some
  // other slot.
  for (int i = 0; i < kSoundSlots; ++i) ASSERT_EQ(SoundBuffer[i] != nullptr, i == 3) << i;
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
}

// The journal gives the order: the old buffer is released before the new one is created, so the
// slot does not hold two at once. The sizes tell them apart: 1000 frames of 2 bytes are 2000, 100
// frames are 200.
TEST_F(Bank, LoadingASlotAgainReleasesItsBufferFirst) {
  ASSERT_TRUE(InitDirectSound(MainWindow));
  dt::EnableJournal(true);
  std::int32_t slot = 5;
  ASSERT_TRUE(LoadSound(slot, "ramp.wav"));
  ASSERT_TRUE(LoadSound(slot, "short.wav"));
  EXPECT_EQ(shell_test::JournalLinesStartingWith({"CreateSoundBuffer", "Release sound buffer"}),
            (std::vector<std::string>{"CreateSoundBuffer 2000 bytes", "Release sound buffer 2000 bytes",
                                      "CreateSoundBuffer 200 bytes"}));
  ASSERT_NE(pWave, nullptr);
  // Nothing of the file stays once it is loaded: the reader is closed.
  EXPECT_EQ(pWave->GetDataSize(), 0u);
  std::uint8_t b = 0x5A;
  EXPECT_EQ(pWave->Read(&b, 1), 0u);
}

// ---- Files as today's tools write them -------------------------------------

// Stored samples of one format: each value of `values` (full scale 1.0) as
// the file stores it, and the 16-bit sample the buffer is to hold for it.
struct FormatCase {
  // Becomes the last part of the test's name through the lambda at the instantiation, so it must
  // be letters and digits.
  const char* name;
  WaveLayout layout;
};

// Encodes the values as the layout stores them. A nonzero subFormat decides between float and
// integer in place of formatTag; 3 is IEEE float. Floats are copied bit for bit and not limited,
// which lets a test store 2.0 or NaN. Integers are scaled, rounded down and clamped: 0.5 at 24
// bits is 4194304, written as bytes 00 00 40.
std::vector<std::uint8_t> Stored(const WaveLayout& l, const std::vector<double>& values) {
  std::vector<std::uint8_t> out;
  const bool isFloat = (l.subFormat ? l.subFormat : l.formatTag) == 3;
  for (double v : values) {
    if (isFloat && l.bits == 32) {
      const float f = static_cast<float>(v);
      std::uint8_t b[4];
      std::memcpy(b, &f, 4);
      out.insert(out.end(), b, b + 4);
    } else if (isFloat) {
      std::uint8_t b[8];
      std::memcpy(b, &v, 8);
      out.insert(out.end(), b, b + 8);
    } else {
      // Full scale is 2 to the power bits - 1. The shift is done in 64 bits because at 32 bits the
      // result, 2147483648, does not fit an int.
      const double top = static_cast<double>(std::int64_t{1} << (l.bits - 1));
      // The positive side ends one step short of full scale: 1.0 at 24 bits would be 8388608 and
      // is held at 8388607, while -1.0 fits exactly as -8388608.
      const double scaled = std::max(-top, std::min(top - 1, std::floor(v * top)));
      // Through a signed 64-bit integer first, so that a negative value keeps its two's complement
      // bits: -0.5 at 32 bits becomes 0xC0000000.
      drelk_test::PutLe(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(scaled)), l.bits / 8);
    }
  }
  return out;
}

class ConvertedFormat : public Bank, public ::testing::WithParamInterface<FormatCase> {};

// Writes one set of values in the format under test, loads it, and reads the buffer's memory back.
// What is compared is thus the conversion done at load, with no mixing or resampling in between.
TEST_P(ConvertedFormat, LoadsAsSixteenBitSamplesOfTheSameSound) {
  const WaveLayout& l = GetParam().layout;
  // Stereo frames: silence, half, minus half, near full scale, the extremes.
  const std::vector<double> values = {0.0, 0.0, 0.5, -0.5, 0.999, -1.0, 0.25, -0.25};
  // Each value times 32768: 0.999 gives 32735.2, hence 32735, and -1.0 gives -32768.
  const std::vector<std::int16_t> expected = {0, 0, 16384, -16384, 32735, -32768, 8192, -8192};
  ASSERT_TRUE(WriteBytes("tool.wav", WaveBytes(Stored(l, values), l)));
  ASSERT_TRUE(InitDirectSound(MainWindow));
  std::int32_t slot = 7;
  ASSERT_TRUE(LoadSound(slot, "tool.wav"));
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
  LPVOID bytes = nullptr;
  DWORD size = 0;
  // With DSBLOCK_ENTIREBUFFER the offset and length arguments are ignored and size comes back as
  // the whole buffer.
  ASSERT_EQ(SoundBuffer[7]->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  // Eight samples of 2 bytes make 16. This must hold before the memcpy below, which copies size
  // bytes into a vector of just that length.
  ASSERT_EQ(size, expected.size() * 2);
  std::vector<std::int16_t> got(expected.size());
  std::memcpy(got.data(), bytes, size);
  SoundBuffer[7]->Unlock(bytes, 0, nullptr, 0);
  // 24-bit and wider integers keep their top 16 bits; floats are rounded.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1) << i;
  // Played at the file's rate: a frequency query gives it back.
  DWORD frequency = 0;
  ASSERT_EQ(SoundBuffer[7]->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 48000u);
}

// Stereo at 48000 Hz for the converted formats. The rate differs from the device's 44100, so a
// frequency query that answered with the device's rate would be noticed.
WaveLayout Layout(int bits, int tag, int subFormat = 0) {
  WaveLayout l;
  l.channels = 2;
  l.rate = 48000;
  l.bits = bits;
  l.formatTag = tag;
  l.subFormat = subFormat;
  return l;
}

// Tag 1 is integer PCM and 3 is float. The Extensible cases pass a third argument, the subFormat,
// which Stored then goes by.
INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertedFormat,
    ::testing::Values(FormatCase{"Int24", Layout(24, 1)}, FormatCase{"Int32", Layout(32, 1)},
                      FormatCase{"Float32", Layout(32, 3)}, FormatCase{"Float64", Layout(64, 3)},
                      FormatCase{"ExtensibleInt16", Layout(16, 1, 1)}, FormatCase{"ExtensibleInt24", Layout(24, 1, 1)},
                      FormatCase{"ExtensibleInt32", Layout(32, 1, 1)},
                      FormatCase{"ExtensibleFloat32", Layout(32, 3, 3)}),
    [](const auto& p) { return std::string(p.param.name); });

// Files as sox writes them unless told -b 16 (WAVE_FORMAT_EXTENSIBLE,
// 24 or 32 bits): each 16-bit sample is the top of the stored one.
TEST_F(Bank, FilesSoxWritesLoadWithTheirTopSixteenBits) {
  ASSERT_TRUE(InitDirectSound(MainWindow));
  // Each file goes with the bytes one stored sample takes. Both load into slot 1, so the second
  // file replaces the first.
  for (const auto& [name, stored] : {std::pair{"int24.wav", 3}, std::pair{"int32.wav", 4}}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(DRELK_TEST_DATA) + "/wave/" + name;
    const std::vector<std::uint8_t> file = drelk_test::ReadWholeFile(path);
    ASSERT_GT(file.size(), 100u);
    // The format tag sits at byte 20, after the 12-byte RIFF header and the 8-byte chunk header,
    // low byte first.
    ASSERT_EQ(file[20] | file[21] << 8, 0xFFFE);  // extensible, as sox writes it
    const std::string text(file.begin(), file.end());
    // The chunk is searched for, as an extensible header is longer than the canonical one and the
    // samples do not start at byte 44.
    const std::size_t data = text.find("data");
    ASSERT_NE(data, std::string::npos);
    // The low three bytes of the chunk's size, enough for data under 16 MiB.
    const std::uint32_t bytes = file[data + 4] | file[data + 5] << 8 | file[data + 6] << 16;
    std::int32_t slot = 1;
    ASSERT_TRUE(LoadSound(slot, path.c_str()));
    LPVOID p = nullptr;
    DWORD size = 0;
    ASSERT_EQ(SoundBuffer[1]->Lock(0, 0, &p, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    // Every stored sample becomes 2 bytes: 300 bytes of 24-bit data would be 100 samples, so 200
    // bytes in the buffer.
    ASSERT_EQ(size, bytes / static_cast<std::uint32_t>(stored) * 2);
    const auto* got = static_cast<const std::uint8_t*>(p);
    int wrong = 0;
    for (std::uint32_t i = 0; i < size / 2; ++i) {
      // The samples start 8 bytes after the chunk's name, and sample i ends at (i + 1) * stored.
      // Stepping back 2 from there lands on its two highest bytes: bytes 1 and 2 of a 3-byte
      // sample, 2 and 3 of a 4-byte one.
      const std::uint8_t* top = file.data() + data + 8 + (i + 1) * static_cast<std::uint32_t>(stored) - 2;
      // Mismatches are counted and judged after the Unlock, so a bad conversion gives one failure
      // and not one for each sample.
      wrong += got[2 * i] != top[0] || got[2 * i + 1] != top[1];
    }
    SoundBuffer[1]->Unlock(p, 0, nullptr, 0);
    EXPECT_EQ(wrong, 0);
  }
}

// Stored writes floats unclamped, so these values reach the loader as they are. 2.0 would scale to
// 65536 and 1.0 to 32768, both above the 16-bit maximum, so both must come out as 32767 and not
// wrap to a negative sample.
TEST_F(Bank, FloatSamplesBeyondFullScaleAreClampedAndNanIsSilence) {
  const WaveLayout l = Layout(32, 3);
  ASSERT_TRUE(WriteBytes("loud.wav", WaveBytes(Stored(l, {2.0, -3.0, std::nan(""), 1.0}), l)));
  ASSERT_TRUE(InitDirectSound(MainWindow));
  std::int32_t slot = 0;
  ASSERT_TRUE(LoadSound(slot, "loud.wav"));
  LPVOID bytes = nullptr;
  DWORD size = 0;
  ASSERT_EQ(SoundBuffer[0]->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::int16_t got[4] = {};
  ASSERT_EQ(size, sizeof got);
  std::memcpy(got, bytes, size);
  SoundBuffer[0]->Unlock(bytes, 0, nullptr, 0);
  EXPECT_EQ(got[0], 32767);
  EXPECT_EQ(got[1], -32768);
  EXPECT_EQ(got[2], 0);
  EXPECT_EQ(got[3], 32767);
}

// What still cannot be played says why, on the fatal report's stderr line.
struct CauseCase {
  const char* name;
  std::vector<std::uint8_t> file;  // empty: no file
  // The step that failed. It stands in the message box after the prefix, and begins the stderr
  // line.
  const char* label;
  // Why it failed. It is looked for on stderr only; the box is expected to hold just the prefix
  // and the label.
  const char* cause;
};

class UnplayableFile : public Bank, public ::testing::WithParamInterface<CauseCase> {};

// Captures stderr around the one load and expects a line such as "pWave-Open sounds: odd.wav:
// truncated". The box's text is compared whole, so a cause that slipped into it would fail the
// test.
TEST_P(UnplayableFile, TheFatalReportNamesTheFileAndWhy) {
  const CauseCase& c = GetParam();
  if (!c.file.empty()) {
    ASSERT_TRUE(WriteBytes("odd.wav", c.file));
  }
  ASSERT_TRUE(InitDirectSound(MainWindow));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoadNextSound("odd.wav"), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const auto boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kFatalPrefix + c.label);
  EXPECT_NE(err.find(std::string(c.label) + ": odd.wav: " + c.cause + "\n"), std::string::npos) << err;
}

// A file of four silent frames in a format that is to be refused. The product is taken before the
// division by 8 so that 12-bit samples come out right: 2 * 12 / 8 * 4 is 12 bytes, while 12 / 8
// alone would drop to 1.
std::vector<std::uint8_t> Odd(int bits, int tag, int channels = 2, int subFormat = 0, bool badGuid = false) {
  WaveLayout l = Layout(bits, tag, subFormat);
  l.channels = channels;
  l.badGuid = badGuid;
  return WaveBytes(std::vector<std::uint8_t>(static_cast<std::size_t>(channels * bits / 8 * 4), 0), l);
}

// The first two fail while the file is opened: one does not exist, the other is 43 bytes, one
// short of the 44-byte header. The rest are well enough formed to open, and fail only when a
// buffer is made for their format.
INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableFile,
    ::testing::Values(CauseCase{"Missing", {}, "pWave-Open sounds", "no such file"},
                      CauseCase{"Cut", std::vector<std::uint8_t>(43, 0), "pWave-Open sounds", "truncated"},
                      CauseCase{"TwelveBits", Odd(12, 1), "CreateSoundBuffer", "12-bit samples"},
                      CauseCase{"SixteenBitFloat", Odd(16, 3), "CreateSoundBuffer", "16-bit float samples"},
                      CauseCase{"Adpcm", Odd(16, 2), "CreateSoundBuffer", "compressed (format 2)"},
                      CauseCase{"SixChannels", Odd(24, 1, 6), "CreateSoundBuffer", "6 channels"},
                      CauseCase{"UnknownSubFormat", Odd(24, 1, 2, 1, true), "CreateSoundBuffer",
                                "unknown extensible format"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Bank, LoopingUntilStoppedOnceUntilItEnds) {
  ASSERT_TRUE(InitDirectSound(MainWindow));
  std::int32_t slot = 5;
  ASSERT_TRUE(LoadSound(slot, "short.wav"));  // 100 frames at 22050: 200 at 44100
  PlaySoundEx(0, 0, DSBPLAY_LOOPING, 5);
  EXPECT_TRUE(IsSoundPlaying(5));
  // 2000 output frames are ten passes over the 200-frame sound, so only looping can keep it
  // playing.
  dt::PullAudio(2000);
  EXPECT_TRUE(IsSoundPlaying(5));
  StopSound(5);
  EXPECT_FALSE(IsSoundPlaying(5));

  PlaySoundOnce(0, 0, 5);
  EXPECT_TRUE(IsSoundPlaying(5));
  // One frame short of the end it still plays, and the single frame pulled next finishes it. This
  // pins the length to exactly 200 output frames.
  dt::PullAudio(199);
  EXPECT_TRUE(IsSoundPlaying(5));
  dt::PullAudio(1);
  EXPECT_FALSE(IsSoundPlaying(5));
}

TEST_F(Bank, PlayingAgainRestartsFromTheBeginning) {
  ASSERT_TRUE(InitDirectSound(MainWindow));
  std::int32_t slot = 0;
  ASSERT_TRUE(LoadSound(slot, "ramp.wav"));
  SetSoundFrequency(0, 44100);  // one source frame an output frame
  const auto ramp = Ramp(1000);
  PlaySoundOnce(0, 0, 0);
  // The output is interleaved stereo, so index 2 * 399 is the left sample of frame 399. The sound
  // is then 400 frames into its 1000 and still playing when it is played again.
  EXPECT_EQ(dt::PullAudio(400)[2 * 399], ramp[399]);
  PlaySoundOnce(0, 0, 0);
  const auto out = dt::PullAudio(2);
  EXPECT_EQ(out[0], ramp[0]);
  EXPECT_EQ(out[2], ramp[1]);
  // The frequency stays with the buffer across plays: still one a frame.
  PlaySoundEx(0, 0, DSBPLAY_LOOPING, 0);
  // Index 4 is the left sample of output frame 2. Had the play put back the file's 22050 Hz, that
  // frame would be ramp[1].
  EXPECT_EQ(dt::PullAudio(3)[4], ramp[2]);
}

TEST_F(Bank, PanVolumeAndFrequencyReachTheBuffer) {
  ASSERT_TRUE(InitDirectSound(MainWindow));
  std::int32_t slot = 9;
  ASSERT_TRUE(LoadSound(slot, "ramp.wav"));
  const auto ramp = Ramp(1000);
  SetSoundFrequency(9, 88200);  // twice the device's rate: every other frame
  // Volume is in hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, so the first sample,
  // 500, is heard as about 50. The arguments are pan, volume, flags and slot.
  PlaySoundEx(DSBPAN_LEFT, -2000, 0, 9);  // left at -20 dB, right silent
  const auto out = dt::PullAudio(100);
  for (std::size_t j = 0; j < 100; ++j) {
    ASSERT_NEAR(out[2 * j], ramp[2 * j] * 0.1, 1.0) << j;
    ASSERT_EQ(out[2 * j + 1], 0) << j;
  }
  // The file's own rate back.
  SetSoundFrequency(9, 0);
  // Pan and volume come with each play, so the zeros here undo the hard left and the -20 dB of the
  // play before.
  PlaySoundOnce(0, 0, 9);
  const auto native = dt::PullAudio(3);  // 22050 on 44100: half a frame a frame
  // Output frame 1 falls halfway between source frames 0 and 1: (500 + 511) / 2 is 505.5, and the
  // tolerance accepts 505 or 506.
  EXPECT_NEAR(native[2], (ramp[0] + ramp[1]) / 2.0, 0.5);
  EXPECT_EQ(native[4], ramp[1]);
}

// The format chunk last, ending the file on a page boundary: its record's
// cbSize would lie past the file, and nothing may read it.
TEST_F(Bank, FileWhoseFormatChunkEndsItLoadsAndPlays) {
  WaveLayout last;
  last.formatLast = true;
  // The device's own rate, so output frames equal source frames and can be compared exactly.
  last.rate = 44100;
  const auto ramp = Ramp(2026);  // 44 + 4052 bytes: 4096
  const auto bytes = WaveBytes(Pcm16(ramp), last);
  // The size is the point of the test: with the file filling 4096 bytes exactly, a read past its
  // end would leave the page. A change to the ramp's length or the header must keep this sum.
  ASSERT_EQ(bytes.size(), 4096u);
  ASSERT_TRUE(WriteBytes("last.wav", bytes));
  ASSERT_TRUE(InitDirectSound(MainWindow));
  std::int32_t slot = 4;
  ASSERT_TRUE(LoadSound(slot, "last.wav"));
  PlaySoundOnce(0, 0, 4);
  const auto out = dt::PullAudio(3);
  EXPECT_EQ(out[0], ramp[0]);
  EXPECT_EQ(out[4], ramp[2]);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
}

TEST_F(Bank, EmptyAndOutOfRangeSlotsDoNothing) {
  ASSERT_TRUE(InitDirectSound(MainWindow));
  // One loaded sound in the bank, so that a call that strayed into another slot would be heard
  // below or show as playing.
  std::int32_t slot = 1;
  ASSERT_TRUE(LoadSound(slot, "ramp.wav"));
  // An empty slot within the range, then the numbers just past either end.
  for (std::int32_t n : {7, kSoundSlots, -1}) {
    SCOPED_TRACE(n);
    PlaySoundEx(0, 0, DSBPLAY_LOOPING, n);
    PlaySoundOnce(0, 0, n);
    SetSoundFrequency(n, 8000);
    StopSound(n);
    EXPECT_FALSE(IsSoundPlaying(n));
  }
  for (std::int16_t s : dt::PullAudio(256)) ASSERT_EQ(s, 0);
  EXPECT_FALSE(IsSoundPlaying(1));
}

// Tries both sides of the device's life. Unlike a fatal load, these refusals show no box, leave
// the window standing and do not advance NextSoundSlot.
TEST_F(Bank, LoadsWithoutADeviceAreRefusedQuietly) {
  std::int32_t slot = 2;
  EXPECT_FALSE(LoadSound(slot, "ramp.wav"));  // before InitDirectSound
  EXPECT_EQ(LoadNextSound("ramp.wav"), -1);
  ASSERT_TRUE(InitDirectSound(MainWindow));
  ReleaseDirectSound();
  EXPECT_FALSE(LoadSound(slot, "ramp.wav"));  // after the release
  EXPECT_EQ(NextSoundSlot, 0);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
  EXPECT_TRUE(IsWindow(MainWindow));
  ExpectAllReleased();
}

struct FatalCase {
  const char* name;
  const char* file;
  // Run just before the failing load to set up its failure; null where the file itself is enough.
  // It is a plain function pointer, so the lambdas in the table cannot capture.
  void (*arrange)();
  const char* label;
};

class BankFatal : public Bank, public ::testing::WithParamInterface<FatalCase> {};

// Two good loads come first, so the release has buffers to free and the armed failure meets the
// third load. That load takes no slot: NextSoundSlot stays at 2 even though the buffers are gone.
TEST_P(BankFatal, ReportsItsStepInOneBoxAndReleasesEverything) {
  const FatalCase& c = GetParam();
  ASSERT_TRUE(InitDirectSound(MainWindow));
  ASSERT_EQ(LoadNextSound("short.wav"), 0);
  ASSERT_EQ(LoadNextSound("short.wav"), 1);
  if (c.arrange) c.arrange();
  EXPECT_EQ(LoadNextSound(c.file), -1);
  EXPECT_EQ(NextSoundSlot, 2);
  const auto boxes = dt::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kFatalPrefix + c.label);
  EXPECT_EQ(boxes[0].caption, "Drelk");
  EXPECT_TRUE(FatalErrorShown);
  EXPECT_FALSE(IsWindow(MainWindow));
  ExpectAllReleased();
  // The next load of the batch finds no device: refused, with no second box.
  EXPECT_EQ(LoadNextSound("short.wav"), -1);
  EXPECT_EQ(dt::MessageBoxesShown().size(), 1u);
  ExpectAllReleased();
}

// One case for each step of a load, in order: making the reader, opening the file, creating the
// buffer, locking it to copy the samples in.
INSTANTIATE_TEST_SUITE_P(
    Labels, BankFatal,
    ::testing::Values(FatalCase{"NoMemoryForTheReader", "short.wav", [] { g_failNothrowAllocations.store(1); },
                                "pWave"},
                      FatalCase{"MissingFile", "missing.wav", nullptr, "pWave-Open sounds"},
                      FatalCase{"FormatTheDeviceRefuses", "deep.wav", nullptr, "CreateSoundBuffer"},
                      FatalCase{"LockRefused", "short.wav", [] { dt::FailNextCall("Lock(DirectSoundBuffer)"); },
                                "SoundBuffer[n]->Lock"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
