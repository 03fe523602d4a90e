// The list of backends, and the one in use.
//
// Layer: platform. This is the only file that names every backend. The
// program runs on the first; tests select headless through test_support.h.
#include <cstring>
#include <memory>

#include "platform/backend/backend.h"

namespace drelk::platform {

extern const BackendDriver kSdl2Driver;
extern const BackendDriver kHeadlessDriver;

const BackendDriver* const kBackendDrivers[] = {&kSdl2Driver, &kHeadlessDriver, nullptr};

namespace {
const BackendDriver* g_selected = nullptr;
std::unique_ptr<Backend> g_backend;
}  // namespace

Backend& CurrentBackend() {
  if (!g_backend) {
    if (!g_selected) g_selected = kBackendDrivers[0];
    g_backend.reset(g_selected->create());
  }
  return *g_backend;
}

bool SelectBackend(const char* name) {
  for (const BackendDriver* const* d = kBackendDrivers; *d; ++d) {
    if (std::strcmp((*d)->name, name) == 0) {
      g_backend.reset();
      g_selected = *d;
      return true;
    }
  }
  return false;
}

}  // namespace drelk::platform
