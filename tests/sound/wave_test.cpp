// WaveFile: the canonical layout by its fixed offsets, reads with silence
// past the end, the files it refuses, the chunk walk for files common tools
// write, and a file truncated while it is mapped.
#include "sound/wave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/fatal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wave_files.h"

namespace {

using drelk_test::WaveBytes;
using drelk_test::WaveLayout;
using drelk_test::WriteBytes;

// Byte i holds i + 1, so a byte read back tells its place. The 100 bytes of the silence tests run
// from 1 to 100 and so cannot be mistaken for either padding value, 0x00 or 0x80.
std::vector<std::uint8_t> Counting(std::size_t n) {
  std::vector<std::uint8_t> data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  return data;
}

class Wave : public ::testing::Test {
 protected:
  void SetUp() override { scratch_.Enter(); }
  void TearDown() override { scratch_.Leave(); }
  drelk_test::ScratchDir scratch_;
};

// An open file without samples is a success, not a refusal. A read with nothing left returns 0 and
// leaves the caller's buffer alone, without padding; the 0x5A marks at both ends show it.
TEST_F(Wave, HeaderOnlyFileOpensEmptyAndReadsNothing) {
  ASSERT_TRUE(WriteBytes("empty.wav", WaveBytes({})));
  WaveFile w;
  ASSERT_EQ(w.Open("empty.wav"), 1);
  EXPECT_EQ(w.GetDataSize(), 0u);
  std::uint8_t buffer[8];
  std::memset(buffer, 0x5A, sizeof buffer);
  EXPECT_EQ(w.Read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(buffer[0], 0x5A);
  EXPECT_EQ(buffer[7], 0x5A);
}

struct SilenceCase {
  const char* name;
  int bits;
  // 8-bit samples are unsigned with their middle at 0x80; wider ones are signed, so their silence
  // is zero bytes.
  std::uint8_t silence;
};

class WaveSilence : public Wave, public ::testing::WithParamInterface<SilenceCase> {};

// Three reads of 60 from 100 bytes: 60; then 40, with the last 20 of the buffer filled with
// silence; then 0, with the buffer untouched. The result counts file bytes only, so a caller can
// tell samples from padding.
TEST_P(WaveSilence, ReadsInPiecesThenPadsWithTheSilenceOfItsDepth) {
  const SilenceCase& c = GetParam();
  WaveLayout layout;
  layout.bits = c.bits;
  const auto data = Counting(100);
  ASSERT_TRUE(WriteBytes("w.wav", WaveBytes(data, layout)));
  WaveFile w;
  ASSERT_EQ(w.Open("w.wav"), 1);
  EXPECT_EQ(w.GetDataSize(), 100u);
  ASSERT_NE(w.GetFormat(), nullptr);
  EXPECT_EQ(w.GetFormat()->wBitsPerSample, c.bits);

  std::vector<std::uint8_t> buffer(60, 0x5A);
  EXPECT_EQ(w.Read(buffer.data(), 60), 60u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin()));
  EXPECT_EQ(w.Read(buffer.data(), 60), 40u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 40, data.begin() + 60));
  for (int i = 40; i < 60; ++i) EXPECT_EQ(buffer[static_cast<std::size_t>(i)], c.silence) << "byte " << i;
  const auto before = buffer;
  EXPECT_EQ(w.Read(buffer.data(), 60), 0u);
  EXPECT_EQ(buffer, before);

  // Back to the first sample, even after the end was reached.
  w.Rewind();
  EXPECT_EQ(w.Read(buffer.data(), 60), 60u);
  EXPECT_EQ(buffer[0], data[0]);  // byte 44 of the file again
}

INSTANTIATE_TEST_SUITE_P(Depths, WaveSilence,
                         ::testing::Values(SilenceCase{"Bits8", 8, 0x80}, SilenceCase{"Bits16", 16, 0x00},
                                           SilenceCase{"Bits24", 24, 0x00}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Wave, RefusedFilesLeaveTheReaderClosed) {
  auto tooLong = WaveBytes(Counting(100));
  // Byte 40 is the low byte of the data size in the canonical header.
  tooLong[40] = 101;  // declares one byte more than follows
  // One byte short of the 44-byte header.
  ASSERT_TRUE(WriteBytes("short.wav", std::vector<std::uint8_t>(43, 0)));
  ASSERT_TRUE(WriteBytes("toolong.wav", tooLong));
  ASSERT_TRUE(WriteBytes("zero.wav", {}));
  ASSERT_TRUE(WriteBytes("good.wav", WaveBytes(Counting(10))));
  for (const char* name : {"short.wav", "toolong.wav", "zero.wav", "missing.wav"}) {
    SCOPED_TRACE(name);
    WaveFile w;
    // A good file is opened first, so the failed open has something to let go of: the reader must
    // end up closed, not still serving the old file.
    ASSERT_EQ(w.Open("good.wav"), 1);
    EXPECT_EQ(w.Open(name), 0);
    // The file it held went with the failed open.
    EXPECT_EQ(w.GetDataSize(), 0u);
    EXPECT_EQ(w.GetFormat(), nullptr);
    std::uint8_t b = 0x5A;
    EXPECT_EQ(w.Read(&b, 1), 0u);
    EXPECT_EQ(b, 0x5A);
  }
}

// The size is judged before the file is read: a sparse file longer than any
// sound buffer's 16-bit samples could come from is refused at once, by name
// (it once took its whole length in memory first).
TEST_F(Wave, AFileTooLongForAnyBufferIsRefusedUnread) {
  auto bytes = WaveBytes(Counting(100));
  ASSERT_TRUE(WriteBytes("huge.wav", bytes));
  // Lengthens the valid file to one byte over the limit. The added part is a hole, so the test
  // takes neither the disk space nor the time of a real file that size.
  ASSERT_EQ(::truncate("huge.wav", static_cast<off_t>(kMaxWaveFileBytes) + 1), 0);
  WaveFile w;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(w.Open("huge.wav"), 0);
  // Open only returns 0; the reason it noted comes out with the next fatal report, which names the
  // file.
  ShowFatalError(nullptr, "label");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("label: huge.wav: too large"), std::string::npos);
  EXPECT_EQ(w.GetDataSize(), 0u);
}

// Changes the tags at bytes 0 and 8, leaving sizes and chunks as they were. The file still opens
// and reads normally.
TEST_F(Wave, WrongTagsAreNotLookedAt) {
  auto bytes = WaveBytes(Counting(8));
  std::memcpy(bytes.data(), "RIFX", 4);
  std::memcpy(bytes.data() + 8, "WAVX", 4);
  ASSERT_TRUE(WriteBytes("tags.wav", bytes));
  WaveFile w;
  ASSERT_EQ(w.Open("tags.wav"), 1);
  EXPECT_EQ(w.GetDataSize(), 8u);
  std::uint8_t b[8];
  EXPECT_EQ(w.Read(b, 8), 8u);
  EXPECT_EQ(b[0], 1);
}

// Close, Rewind and Read are harmless on a closed reader, and closing does not use the object up.
TEST_F(Wave, CloseTwiceChangesNothing) {
  ASSERT_TRUE(WriteBytes("w.wav", WaveBytes(Counting(8))));
  WaveFile w;
  ASSERT_EQ(w.Open("w.wav"), 1);
  w.Close();
  w.Close();
  EXPECT_EQ(w.GetDataSize(), 0u);
  EXPECT_EQ(w.GetFormat(), nullptr);
  w.Rewind();
  std::uint8_t b = 0x5A;
  EXPECT_EQ(w.Read(&b, 1), 0u);
  EXPECT_EQ(b, 0x5A);
  ASSERT_EQ(w.Open("w.wav"), 1);  // and it opens again
}

struct LayoutCase {
  const char* name;
  WaveLayout layout;
};

class WaveChunks : public Wave, public ::testing::WithParamInterface<LayoutCase> {};

// Read by the fixed offsets, these files would give header bytes as samples
// (and a wrong data size); walking the chunks finds the real ones.
TEST_P(WaveChunks, FindsTheFormatAndDataChunksWhereverTheyLie) {
  // Checks the format field by field against the layout the file was written with, then the
  // samples themselves.
  const LayoutCase& c = GetParam();
  const auto data = Counting(64);
  ASSERT_TRUE(WriteBytes("w.wav", WaveBytes(data, c.layout)));
  WaveFile w;
  ASSERT_EQ(w.Open("w.wav"), 1);
  ASSERT_EQ(w.GetDataSize(), data.size());
  const WAVEFORMATEX* f = w.GetFormat();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f->nChannels, c.layout.channels);
  EXPECT_EQ(f->nSamplesPerSec, static_cast<DWORD>(c.layout.rate));
  EXPECT_EQ(f->wBitsPerSample, c.layout.bits);
  // Four bytes more than the data, so the read runs past its end: the count must stop at 64 and
  // not take in a chunk that follows.
  std::vector<std::uint8_t> got(data.size() + 4, 0x5A);
  EXPECT_EQ(w.Read(got.data(), static_cast<std::uint32_t>(got.size())), data.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
  // Rewind has to return to where the data chunk was found, which in these files need not be byte
  // 44.
  w.Rewind();
  EXPECT_EQ(w.Read(got.data(), 1), 1u);
  EXPECT_EQ(got[0], data[0]);
}

// The layout's fields in one call, so that the table below shows only what differs from case to
// case.
WaveLayout With(int formatBytes, bool list, int channels = 2, int rate = 22050, bool formatLast = false) {
  WaveLayout l;
  l.formatBytes = formatBytes;
  l.listChunk = list;
  l.formatLast = formatLast;
  l.channels = channels;
  l.rate = rate;
  return l;
}

// A LIST chunk or an 18-byte format chunk pushes the samples beyond byte 44; the 18-byte one alone
// moves them by 2, to byte 46. The last case puts the format after the samples, so the walk cannot
// stop at the data.
INSTANTIATE_TEST_SUITE_P(Layouts, WaveChunks,
                         ::testing::Values(LayoutCase{"ListBeforeData", With(16, true)},
                                           LayoutCase{"FormatOf18Bytes", With(18, false, 1, 11025)},
                                           LayoutCase{"Both", With(18, true)},
                                           LayoutCase{"FormatEndsTheFile", With(16, false, 1, 8000, true)}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Wave, FileTruncatedWhileMappedStillReadsWhatWasOpened) {
  const auto data = Counting(200);
  ASSERT_TRUE(WriteBytes("w.wav", WaveBytes(data)));
  WaveFile w;
  ASSERT_EQ(w.Open("w.wav"), 1);
  // Emptied after the open. Touching a mapped page beyond the file's new end would raise SIGBUS,
  // so the samples and the format must not depend on the file's length any more.
  ASSERT_EQ(truncate("w.wav", 0), 0);
  std::vector<std::uint8_t> got(200);
  EXPECT_EQ(w.Read(got.data(), 200), 200u);
  EXPECT_EQ(got, data);
  EXPECT_EQ(w.GetFormat()->nChannels, 1);
}

}  // namespace
