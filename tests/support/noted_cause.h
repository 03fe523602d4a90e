// What a loader noted for the fatal report when it refused a file: the
// report is made (so the services are released, as a real one would), its
// stderr line read back and cut to "file: cause".
//
// Layer: tests (support).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/fatal.h"
#include "app/winmain.h"

namespace drelk_test {

// "file: cause" as the next fatal report prints them; "" when no cause was
// noted (the report then names only its label).
inline std::string NotedCause() {
  ::testing::internal::CaptureStderr();
  ShowFatalError(MainWindow, "label");
  std::string line = ::testing::internal::GetCapturedStderr();
  const std::string prefix = "game: label: ";
  if (line.rfind(prefix, 0) != 0) return "";
  line.erase(0, prefix.size());
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace drelk_test
