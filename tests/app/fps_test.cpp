// The frame rate counter against the headless clock, and the random source:
// its fixed sequence, the integer and real ranges, and ranges whose width
// does not fit in 32 bits.
#include "app/fps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/test_support.h"

namespace {

class FpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drelk::testing::UseHeadlessBackend();
    FpsFrameCount = 0;
    FpsPrevTime = 0;
    FpsCurTime = 0;
    FpsValue = 0;
    RandomState = 1;
  }
  void TearDown() override { SetUp(); }

  // Ten frames, the clock at `ms` on the tenth; the value after them.
  static std::int32_t TenFramesEndingAt(DWORD ms) {
    for (int i = 0; i < 9; ++i) CountFps();
    drelk::testing::SetClock(ms);
    return CountFps();
  }
};

TEST_F(FpsTest, TheFirstNineteenFrames) {
  // Started long ago: the first sample measures ten frames against the whole
  // clock, so the first nineteen frames show 0.
  drelk::testing::SetClock(123456);
  for (int call = 1; call <= 19; ++call) EXPECT_EQ(CountFps(), 0) << call;
  drelk::testing::SetClock(123456 + 250);
  for (int call = 20; call <= 29; ++call) EXPECT_EQ(CountFps(), 40) << call;  // holds between samples
  EXPECT_EQ(FpsFrameCount, 9);
}

TEST_F(FpsTest, AFirstSampleWithinTenSecondsOfStart) {
  drelk::testing::SetClock(2000);
  for (int call = 1; call <= 9; ++call) EXPECT_EQ(CountFps(), 0) << call;
  for (int call = 10; call <= 19; ++call) EXPECT_EQ(CountFps(), 5) << call;
}

TEST_F(FpsTest, SampleIntervals) {
  struct Interval {
    DWORD from, to;
    std::int32_t fps;
  };
  const Interval intervals[] = {
      {1000, 1500, 20},   {1000, 1125, 80},  {1000, 1016, 625}, {1000, 1007, 1428},
      {1000, 1003, 3333}, {1000, 1001, 10000}, {1000, 1000, 0},  {1000, 11001, 0},
      {4294967290u, 6, 833},  // the clock wraps: 12 ms
      {0, 4294967295u, 0},
  };
  for (const Interval& i : intervals) {
    TenFramesEndingAt(i.from);
    EXPECT_EQ(TenFramesEndingAt(i.to), i.fps) << i.from << " -> " << i.to;
    EXPECT_EQ(FpsPrevTime, i.from);
    EXPECT_EQ(FpsCurTime, i.to);
    EXPECT_EQ(FpsFrameCount, 0);
  }
}

TEST_F(FpsTest, TheRandomSequenceIsFixed) {
  EXPECT_EQ(Random(0, 32768), 41);
  EXPECT_EQ(Random(0, 32768), 18467);
  EXPECT_EQ(Random(0, 32768), 6334);
  // RandomF draws from the same source.
  EXPECT_DOUBLE_EQ(RandomF(0.0, 32767.0), 26500.0);
  RandomState = 1;
  EXPECT_EQ(Random(-10, 10), -10 + 41 % 20);
  EXPECT_EQ(Random(100, 107), 100 + 18467 % 7);
}

TEST_F(FpsTest, IntegerRanges) {
  int highest = 0;
  for (int i = 0; i < 100000; ++i) {
    ASSERT_EQ(Random(5, 6), 5);
    const int r = Random(0, 100000);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    highest = std::max(highest, r);
  }
  EXPECT_GT(highest, 32000);
}

TEST_F(FpsTest, RangesWiderThan32BitsAndEmptyOnes) {
  EXPECT_EQ(Random(INT_MIN, INT_MAX), INT_MIN + 41);
  EXPECT_EQ(Random(-2, INT_MAX), -2 + 18467);
  EXPECT_EQ(Random(INT_MAX - 1, INT_MAX), INT_MAX - 1);
  for (int i = 0; i < 1000; ++i) {
    const int r = Random(INT_MIN, INT_MIN + 3);
    ASSERT_GE(r, INT_MIN);
    ASSERT_LE(r, INT_MIN + 2);
  }
  // hi <= lo is no range: lo, and the sequence still moves on.
  RandomState = 1;
  EXPECT_EQ(Random(7, 7), 7);
  EXPECT_EQ(Random(INT_MAX, INT_MIN), INT_MAX);
  EXPECT_EQ(Random(0, 32768), 6334);
}

TEST_F(FpsTest, RealRanges) {
  EXPECT_DOUBLE_EQ(RandomF(0.0, 1.0), 41 / 32767.0);
  for (int i = 0; i < 100000; ++i) {
    ASSERT_EQ(RandomF(1.0, 1.0), 1.0);
    const double r = RandomF(2.0, 1.0);
    ASSERT_GE(r, 1.0);
    ASSERT_LE(r, 2.0);
  }
  RandomState = 1;
  EXPECT_DOUBLE_EQ(RandomF(2.0, 1.0), 2.0 - 41 / 32767.0);
}

}  // namespace
