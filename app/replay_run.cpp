// Whole-run replays and recordings for tests; see replay_run.h.
//
// Layer: system (application shell), test support. Needs WinMain and the
// platform's session test API.
#include "app/replay_run.h"

#include "app/winmain.h"

namespace drelk::testing {

namespace {

SessionReport Run(bool started, const std::string& error) {
  if (!started) {
    SessionReport refused;
    refused.error = error;
    return refused;
  }
  WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  return LastSession();
}

}  // namespace

SessionReport ReplayFile(const std::string& path, const SessionOptions& options) {
  std::string error;
  const bool started = ReplayNextRun(path, options, &error);
  return Run(started, error);
}

SessionReport RecordRun(const std::string& path, const SessionOptions& options) {
  std::string error;
  const bool started = RecordNextRun(path, options, &error);
  return Run(started, error);
}

}  // namespace drelk::testing
