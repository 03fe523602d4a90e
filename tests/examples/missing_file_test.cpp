// Each example game without one of its files: the run ends before its first
// frame with the one fatal report, naming the picture, or the sound bank's
// step for a sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "examples/board/board.h"
#include "examples/bounce/bounce.h"
#include "tests/examples/example_run.h"
#include "tests/support/param_names.h"

namespace {

namespace dt = drelk::testing;

// Each row drives one run: the fixture writes the assets of all the games, the test deletes
// `path`, runs `frame` under WinMain and compares the single box with `label`. `reset` is called
// on both sides of the run.
struct MissingFile {
  const char* path;
  const char* label;
  void (*reset)();
  void (*frame)();
};
// Found by GoogleTest through argument-dependent lookup, so a failure prints the path, not the
// struct's raw bytes.
void PrintTo(const MissingFile& file, std::ostream* out) { *out << file.path; }

class MissingFileTest : public example_test::ExampleRun, public ::testing::WithParamInterface<MissingFile> {
 protected:
  void TearDown() override {
    GetParam().reset();
    ExampleRun::TearDown();
  }
};

TEST_P(MissingFileTest, EndsTheRunWithTheFatalReportNamingIt) {
  GetParam().reset();
  // The path is relative to the scratch folder entered in SetUp. A mistyped one stops the test
  // here.
  ASSERT_EQ(std::remove(GetParam().path), 0);
  // With no steps queued, a game that did start would quit after pass 1 (1 > 0).
  EXPECT_EQ(Run(GetParam().frame), 0);
  const std::vector<dt::MessageBoxRecord> boxes = dt::MessageBoxesShown();
  // Fatal, since boxes[0] is read next.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, example_test::FatalText(GetParam().label));
  EXPECT_EQ(boxes[0].caption, "Drelk");
  EXPECT_TRUE(FatalErrorShown);
  EXPECT_TRUE(RunFailed);
  EXPECT_EQ(dt::FramesPresented(), 0);
}

// Test names come from the path because they must be unique, and the sound rows share one label.
INSTANTIATE_TEST_SUITE_P(
    Files, MissingFileTest,
    ::testing::Values(MissingFile{"bounce/ball.bmp", "bounce/ball.bmp", bounce::Reset, bounce::Frame},
                      MissingFile{"bounce/sky.bmp", "bounce/sky.bmp", bounce::Reset, bounce::Frame},
                      MissingFile{"bounce/hit.wav", "pWave-Open sounds", bounce::Reset, bounce::Frame},
                      MissingFile{"bounce/hum.wav", "pWave-Open sounds", bounce::Reset, bounce::Frame},
                      MissingFile{"board/tools.bmp", "board/tools.bmp", board::Reset, board::Frame},
                      MissingFile{"board/done.wav", "pWave-Open sounds", board::Reset, board::Frame}),
    [](const ::testing::TestParamInfo<MissingFile>& param) { return drelk_test::TextName(param.param.path); });

}  // namespace
