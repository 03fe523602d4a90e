// A session of bounce recorded in its browser page (examples/bounce/
// page_session.drr, made with the page's ?record= and downloaded), replayed
// on the desktop's headless backend: it keeps in step to the recording's
// end and its last frame has the checksum that the page's own replay of it
// printed (page_session.sum). The page tests replay the same file in the
// page to the same sum, so a recording crosses from the page to the desktop
// as the desktop's sessions cross to the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/replay_run.h"
#include "examples/bounce/bounce.h"
#include "tests/examples/example_run.h"

namespace {

namespace dt = drelk::testing;

class PageSessionTest : public example_test::ExampleRun {
 protected:
  void TearDown() override {
    bounce::Reset();
    ExampleRun::TearDown();
  }
};

TEST_F(PageSessionTest, BounceRecordedInThePageReplaysOnTheDesktopToThePagesLastFrame) {
  const std::string folder = std::string(DRELK_SOURCE_DIR) + "/examples/bounce";
  std::ifstream sum(folder + "/page_session.sum");
  std::string line;
  ASSERT_TRUE(std::getline(sum, line)) << folder << "/page_session.sum";
  int frames = 0;
  unsigned checksum = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "frames=%d checksum=0x%x", &frames, &checksum), 2) << line;
  bounce::Reset();
  SetFrameRoutine(bounce::Frame);
  dt::SessionOptions options;
  options.keepFrameChecksums = false;
  const dt::SessionReport run = dt::ReplayFile(folder + "/page_session.drr", options);
  EXPECT_TRUE(run.replayed);
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.frames, run.recordedFrames);
  EXPECT_EQ(run.frames, frames);
  EXPECT_EQ(run.lastChecksum, checksum) << std::hex << run.lastChecksum;
}

}  // namespace
