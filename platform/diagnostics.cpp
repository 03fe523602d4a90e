// Faults made on purpose and the journal of platform calls; see diagnostics.h.
#include "platform/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <vector>

namespace drelk::platform {

bool g_journalOn = false;

namespace {
struct Fault {
  int skip = 0;   // calls that still succeed first
  int count = 0;  // calls that then fail
};
// Built on first use, so a caller that runs during static initialisation still finds a constructed
// map.
std::map<std::string, Fault>& Faults() {
  static std::map<std::string, Fault> faults;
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
  // SetFault("Acquire", 2, 1) lets one call through here, taking skip from 1 to 0; the next two
  // fail, and the second brings count to 0 and removes the entry.
  if (it->second.skip > 0) {
    --it->second.skip;
    return false;
  }
  if (--it->second.count <= 0) faults.erase(it);
  return true;
}

void Journalf(const char* format, ...) {
  if (!g_journalOn) return;
  // A longer line is cut to 511 characters and its zero.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Lines().emplace_back(buffer);
}

void SetFault(const char* callName, int count, int successesFirst) {
  // A second fault for the same name replaces the first, with whatever was left of its counts.
  if (count > 0) Faults()[callName] = {successesFirst > 0 ? successesFirst : 0, count};
}

const std::vector<std::string>& JournalLines() { return Lines(); }
void ClearJournalLines() { Lines().clear(); }

void ResetDiagnostics() {
  Faults().clear();
  Lines().clear();
  g_journalOn = false;
}

}  // namespace drelk::platform
