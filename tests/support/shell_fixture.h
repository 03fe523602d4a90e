// Fixtures for tests of the application shell and the display on the
// headless backend.
//
// ShellTest puts the platform and every shell and display global back to its
// start value before and after each test, so a test that fails half-way
// leaves nothing behind for the next one. ShellDisplayTest adds the state
// the main loop runs in: the window "game" with WindowProc, shown (AppActive
// 1), and the display started at 800 x 600 at the depth the test asks for.
//
// The namespace is apart from the drawing tests' display fixture: both are
// linked into one test program, and two inline classes of one name would
// clash there.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/winmain.h"
#include "display/display.h"
#include "platform/test_support.h"
#include "tests/support/game_display.h"
#include "tests/support/system_globals.h"

namespace shell_test {

using drelk_test::ResetSystemGlobals;

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drelk::testing::UseHeadlessBackend();
    ResetSystemGlobals();
  }
  void TearDown() override {
    ReleaseDirectDraw();
    ResetSystemGlobals();
    drelk::testing::UseHeadlessBackend();
  }
};

class ShellDisplayTest : public ShellTest {
 protected:
  // Starts the window and the display (at 8 bits from a palette file of the
  // 3-3-2 levels written first, see StartGameDisplay); false (with a test failure) when any step
  // did not work.
  bool StartDisplay(int depth = 32) {
    if (!drelk_test::StartGameDisplay(depth)) {
      ADD_FAILURE() << "window or display start-up failed at depth " << depth;
      return false;
    }
    return true;
  }
};

// How much slower than a plain build this one runs the same code: the
// sanitizers' builds take several times as long (ThreadSanitizer 5 to 15,
// AddressSanitizer about 2 to 3), and DRELK_TEST_TIME_SCALE (a number, at
// least 1) asks for more, as under valgrind or on a loaded machine.
inline int TestTimeScale() {
  int scale = 1;
#if defined(__SANITIZE_THREAD__)
  scale = 6;
#elif defined(__SANITIZE_ADDRESS__)
  scale = 3;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  scale = 6;
#elif __has_feature(address_sanitizer)
  scale = 3;
#endif
#endif
  if (const char* asked = std::getenv("DRELK_TEST_TIME_SCALE")) {
    const int n = std::atoi(asked);
    if (n > scale) scale = n;
  }
  return scale;
}

// Ends the test program with a message when the scope it guards (a run of
// WinMain, a lock that must give up) has not finished in 20 s (times the
// build's TestTimeScale): a loop that never ends would otherwise hang the
// suite with no word of which test.
class Watchdog {
 public:
  explicit Watchdog(const char* what)
      : what_(what), seconds_(20 * TestTimeScale()), thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(seconds_), [this] { return finished_; })) {
            std::fprintf(stderr, "%s did not return within %d s\n", what_, seconds_);
            std::_Exit(1);
          }
        }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  const char* what_;
  const int seconds_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

// The journal lines that start with any of the prefixes, in their order.
inline std::vector<std::string> JournalLinesStartingWith(const std::vector<std::string>& prefixes) {
  std::vector<std::string> picked;
  for (const std::string& line : drelk::testing::Journal())
    for (const std::string& prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) {
        picked.push_back(line);
        break;
      }
  return picked;
}

}  // namespace shell_test
