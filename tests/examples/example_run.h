// Running an example game headless in a test: its assets written into a
// scratch folder, WinMain run with the game's frame routine, and steps of
// the test's own (post a click, advance the clock, look at the frame) taken
// after the game's frame of a given pass.
//
// Layer: tests (examples). Needs the headless backend, the shell fixtures
// of tests/support and the asset writers of tools/example_assets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "platform/test_support.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_fixture.h"
#include "tools/example_assets/assets.h"

namespace example_test {

namespace dt = drelk::testing;

// The fatal report's text for a label, in Windows-1251 as the box gets it.
inline std::string FatalText(const std::string& label) {
  return "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 \xEF\xF0\xE5\xF0\xE2\xE0\xED\xE0\n\xCE\xF8\xE8\xE1\xEA\xE0 \xE2 " + label;
}

// 0x00RRGGBB of the last frame at (x, y); the frame is 32 bits.
inline std::uint32_t PixelAt(const dt::FrameRecord& frame, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, frame.pixels.data() + static_cast<std::size_t>(y) * frame.pitch + 4u * x, 4);
  return pixel & 0x00FFFFFFu;
}

// Pixels of one colour in the rectangle [x0, x1) x [y0, y1) of the frame.
inline int CountColour(const dt::FrameRecord& frame, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += PixelAt(frame, x, y) == colour;
  return n;
}

class ExampleRun : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    scratch_.Enter();
    for (const char* game : {"bounce", "board", "catch"}) std::filesystem::create_directory(game);
    ASSERT_TRUE(example_assets::WriteBounceAssets("bounce"));
    ASSERT_TRUE(example_assets::WriteBoardAssets("board"));
    ASSERT_TRUE(example_assets::WriteCatchAssets("catch"));
    steps_.clear();
    pass_ = 0;
    lastPass_ = 0;
  }
  void TearDown() override {
    ShellTest::TearDown();
    scratch_.Leave();
  }

  // After the game's frame of pass `pass` (the first is 1), run `step`.
  void At(int pass, std::function<void()> step) {
    steps_.push_back({pass, std::move(step)});
    if (pass > lastPass_) lastPass_ = pass;
  }

  // Runs WinMain with the game's frame and the steps; the run ends on the
  // pass after the last step. Returns WinMain's result.
  int Run(void (*gameFrame)()) {
    current_ = this;
    game_ = gameFrame;
    SetFrameRoutine(ScriptedFrame);
    const shell_test::Watchdog watchdog("WinMain");
    return WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  }

  // A second run in the same test: the platform and the system's globals
  // back to their start, no steps; the scratch folder and its files stay.
  void Restart() {
    ShellTest::TearDown();
    ShellTest::SetUp();
    steps_.clear();
    pass_ = 0;
    lastPass_ = 0;
  }

  int pass() const { return pass_; }

 private:
  struct Step {
    int pass;
    std::function<void()> act;
  };
  static void ScriptedFrame() {
    ExampleRun& run = *current_;
    ++run.pass_;
    run.game_();
    for (const Step& step : run.steps_)
      if (step.pass == run.pass_) step.act();
    if (run.pass_ > run.lastPass_) QuitRequested = 1;
  }

  static inline ExampleRun* current_ = nullptr;
  void (*game_)() = nullptr;
  std::vector<Step> steps_;
  int pass_ = 0;
  int lastPass_ = 0;
  drelk_test::ScratchDir scratch_;
};

}  // namespace example_test
