// The sessions the example games ship (examples/<game>/session.drr, played
// in a real window with DRELK_RECORD), replayed headless: the replay keeps in
// step with the recording to its end, presents as many frames, and its last
// frame has the checksum that session.sum beside it gives (printed by a
// replay of the session in the window). The files the games read are the
// ones the asset tool writes, as in the recording.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "app/replay_run.h"
#include "examples/board/board.h"
#include "examples/bounce/bounce.h"
#include "tests/examples/example_run.h"

namespace {

namespace dt = drelk::testing;

struct Session {
  const char* game;
  void (*reset)();
  void (*frame)();
};
void PrintTo(const Session& session, std::ostream* out) { *out << session.game; }

struct Expected {
  bool read = false;
  int frames = 0;
  unsigned checksum = 0;
};

// "frames=N checksum=0xHHHHHHHH".
Expected ReadSum(const std::string& path) {
  Expected e;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return e;
  e.read = std::sscanf(line.c_str(), "frames=%d checksum=0x%x", &e.frames, &e.checksum) == 2;
  return e;
}

class SessionTest : public example_test::ExampleRun, public ::testing::WithParamInterface<Session> {
 protected:
  void TearDown() override {
    GetParam().reset();
    ExampleRun::TearDown();
  }
};

TEST_P(SessionTest, ReplaysToTheRecordingsEndAndItsLastFrame) {
  const std::string folder = std::string(DRELK_SOURCE_DIR) + "/examples/" + GetParam().game;
  const Expected expected = ReadSum(folder + "/session.sum");
  ASSERT_TRUE(expected.read) << folder << "/session.sum";
  GetParam().reset();
  SetFrameRoutine(GetParam().frame);
  dt::SessionReport run;
  {
    const shell_test::Watchdog watchdog("the replay");
    dt::SessionOptions options;
    options.keepFrameChecksums = false;  // the last one is all this test needs
    run = dt::ReplayFile(folder + "/session.drr", options);
  }
  EXPECT_TRUE(run.replayed);
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.frames, run.recordedFrames);
  EXPECT_EQ(run.frames, expected.frames);
  EXPECT_EQ(run.lastChecksum, expected.checksum) << std::hex << run.lastChecksum;
  EXPECT_EQ(dt::FrameChecksum(run.lastFrame), run.lastChecksum);
  EXPECT_FALSE(RunFailed);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
}

// Replayed from another folder, where the game's files are not: the game
// stops on its fatal report, and the replay says which file it could not
// open, not that the window was closed.
TEST_P(SessionTest, ReplayInAnotherFolderNamesTheFileTheGameCouldNotOpen) {
  const std::string folder = std::string(DRELK_SOURCE_DIR) + "/examples/" + GetParam().game;
  std::filesystem::remove_all(GetParam().game);
  GetParam().reset();
  SetFrameRoutine(GetParam().frame);
  dt::SessionReport run;
  {
    const shell_test::Watchdog watchdog("the replay");
    run = dt::ReplayFile(folder + "/session.drr");
  }
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.error.find("out of step at frame 0"), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("the game could not open " + std::string(GetParam().game) + "/"), std::string::npos)
      << run.error;
  EXPECT_NE(run.error.find("No such file or directory"), std::string::npos) << run.error;
  EXPECT_EQ(run.error.find("closed from the desktop"), std::string::npos) << run.error;
}

INSTANTIATE_TEST_SUITE_P(Games, SessionTest,
                         ::testing::Values(Session{"bounce", bounce::Reset, bounce::Frame},
                                           Session{"board", board::Reset, board::Frame}),
                         [](const ::testing::TestParamInfo<Session>& param) { return std::string(param.param.game); });

}  // namespace
