// Faults made on purpose and the journal of platform calls; see diagnostics.h.
#include "platform/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/test_support.h"

namespace drelk::platform {

bool g_journalOn = false;

namespace {
std::map<std::string, int>& Faults() {
  static std::map<std::string, int> faults;
  return faults;
}
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

bool ShouldFail(const char* callName) {
  auto& faults = Faults();
  if (faults.empty()) return false;
  auto it = faults.find(callName);
  if (it == faults.end()) return false;
  if (--it->second <= 0) faults.erase(it);
  return true;
}

void Journalf(const char* format, ...) {
  if (!g_journalOn) return;
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Lines().emplace_back(buffer);
}

void ResetDiagnostics() {
  Faults().clear();
  Lines().clear();
  g_journalOn = false;
}

}  // namespace drelk::platform

namespace drelk::testing {

void FailNextCall(const char* name, int count) {
  if (count > 0) platform::Faults()[name] = count;
}
void EnableJournal(bool on) { platform::g_journalOn = on; }
std::vector<std::string> Journal() { return platform::Lines(); }
void ClearJournal() { platform::Lines().clear(); }

}  // namespace drelk::testing
