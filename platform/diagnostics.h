// Faults made on purpose and the journal of platform calls.
//
// Layer: platform, portable core (internal). A test names a platform call to
// fail (test_support.h FailNextCall); the call asks ShouldFail at its start
// and fails with its SDK error. The journal is off unless a test turns it on,
// so the per-call cost in a frame is one predictable branch.
#pragma once

#include <string>
#include <vector>

namespace drelk::platform {

// True when the named call is to fail now; counts the fault down.
bool ShouldFail(const char* callName);
// The next `count` calls of the named operation fail (nothing for count < 1),
// after `successesFirst` calls of it have succeeded.
void SetFault(const char* callName, int count, int successesFirst = 0);

extern bool g_journalOn;
// printf-style convenience; formats only while the journal is on.
void Journalf(const char* format, ...) __attribute__((format(printf, 1, 2)));
const std::vector<std::string>& JournalLines();
void ClearJournalLines();

void ResetDiagnostics();

}  // namespace drelk::platform
