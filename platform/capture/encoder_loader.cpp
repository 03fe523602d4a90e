// The capture's encoder as libdrelk sees it: a stand-in that opens the
// capture module (libdrelk-capture.so, which holds the FFmpeg encoder) on the
// first capture and forwards each call to it; see encoder_module.h. A game
// that never captures loads none of FFmpeg's libraries.
//
// Where the module is looked for:
//   - DRELK_CAPTURE_MODULE, when set: that file and no other;
//   - for a shared libdrelk, beside it (the build tree keeps them side by
//     side, and an install puts both in its library folder, so they find each
//     other wherever the prefix is moved);
//   - for a libdrelk linked into the program, the install's library folder
//     named when it was built, then the build tree's folder.
// With none found the capture is refused with one line of why.
//
// Layer: platform (capture). Built in place of encoder.cpp when FFmpeg's
// libraries were found, with DRELK_CAPTURE_MODULE_INSTALL_DIR and
// DRELK_CAPTURE_MODULE_BUILD_DIR defined.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/capture/encoder.h"
#include "platform/capture/encoder_module.h"

namespace drelk::platform {

namespace {

// The module, once opened; or the reason it could not be.
struct Loaded {
  const DrelkCaptureModule* module = nullptr;
  std::string failure;
};

// Any object of this library: dladdr names the file it was loaded from.
const char kAnchor = 0;

std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::vector<std::string> Candidates() {
  if (const char* named = std::getenv("DRELK_CAPTURE_MODULE"); named && *named) return {named};
  std::vector<std::string> files;
  Dl_info info{};
  if (dladdr(&kAnchor, &info) != 0 && info.dli_fname) {
    const std::string image = info.dli_fname;
    const std::size_t slash = image.rfind('/');
    const std::string base = slash == std::string::npos ? image : image.substr(slash + 1);
    if (base.rfind("libdrelk.so", 0) == 0) return {FolderOf(image) + "/" DRELK_CAPTURE_MODULE_FILE};
  }
  files.push_back(DRELK_CAPTURE_MODULE_INSTALL_DIR "/" DRELK_CAPTURE_MODULE_FILE);
  files.push_back(DRELK_CAPTURE_MODULE_BUILD_DIR "/" DRELK_CAPTURE_MODULE_FILE);
  return files;
}

Loaded Load() {
  Loaded loaded;
  std::string tried;
  for (const std::string& file : Candidates()) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* error = dlerror();
      if (!tried.empty()) tried += "; ";
      tried += error ? error : file;
      continue;
    }
    // Kept open for the rest of the run: the encoder's code stays in use.
    void* symbol = dlsym(handle, DRELK_CAPTURE_MODULE_ENTRY);
    DrelkCaptureModuleEntry entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    const DrelkCaptureModule* module = entry ? entry() : nullptr;
    if (!module || module->version != kDrelkCaptureModuleVersion) {
      loaded.failure = "capture: " + file + " is not a capture module of this Drelk";
      return loaded;
    }
    loaded.module = module;
    return loaded;
  }
  loaded.failure = "capture: the capture module " DRELK_CAPTURE_MODULE_FILE " was not found (" + tried + ")";
  return loaded;
}

const Loaded& Module() {
  static const Loaded loaded = Load();
  return loaded;
}

constexpr std::size_t kWhySize = 1024;

// Runs one call of the module with a buffer for its why.
template <typename Call>
bool Said(std::string* why, Call call) {
  char said[kWhySize] = {};
  const bool ok = call(said, sizeof said) != 0;
  if (said[0] != '\0' && why) *why = said;
  return ok;
}

}  // namespace

struct CaptureEncoder::Impl {
  const DrelkCaptureModule* module = nullptr;
  void* encoder = nullptr;
};

bool CaptureEncoderBuilt() { return true; }

bool CaptureEncoderLoad(std::string* why) {
  const Loaded& loaded = Module();
  if (loaded.module) return true;
  if (why) *why = loaded.failure;
  return false;
}

CaptureEncoder::CaptureEncoder() = default;

CaptureEncoder::~CaptureEncoder() {
  if (impl_ && impl_->encoder) impl_->module->destroy(impl_->encoder);
}

bool CaptureEncoder::Create(const std::string& path, CaptureKind kind, std::string* why) {
  if (!impl_) {
    if (!CaptureEncoderLoad(why)) return false;
    const DrelkCaptureModule* module = Module().module;
    void* encoder = module->make();
    if (!encoder) {
      if (why) *why = "capture: out of memory";
      return false;
    }
    impl_ = std::make_unique<Impl>();
    impl_->module = module;
    impl_->encoder = encoder;
  }
  Impl& e = *impl_;
  return Said(why, [&](char* said, std::size_t size) {
    return e.module->create(e.encoder, path.c_str(), static_cast<int>(kind), said, size);
  });
}

bool CaptureEncoder::Begin(const EncoderSettings& settings, std::string* why) {
  if (!impl_) return false;
  const DrelkCaptureSettings s = {static_cast<int>(settings.kind), settings.fps,    settings.scale,
                                  settings.quality,               settings.width,  settings.height,
                                  settings.bitsPerPixel,          settings.audioRate};
  Impl& e = *impl_;
  return Said(why, [&](char* said, std::size_t size) { return e.module->begin(e.encoder, &s, said, size); });
}

bool CaptureEncoder::PutVideo(const void* pixels, int pitch, bool same, std::string* why) {
  if (!impl_) return false;
  Impl& e = *impl_;
  return Said(why, [&](char* said, std::size_t size) {
    return e.module->putVideo(e.encoder, pixels, pitch, same ? 1 : 0, said, size);
  });
}

bool CaptureEncoder::PutAudio(const std::int16_t* samples, int frames, std::string* why) {
  if (!impl_) return false;
  Impl& e = *impl_;
  return Said(why, [&](char* said, std::size_t size) {
    return e.module->putAudio(e.encoder, samples, frames, said, size);
  });
}

bool CaptureEncoder::Finish(std::string* why) {
  if (!impl_) return false;
  Impl& e = *impl_;
  return Said(why, [&](char* said, std::size_t size) { return e.module->finish(e.encoder, said, size); });
}

void CaptureEncoder::Abandon() {
  if (impl_) impl_->module->abandon(impl_->encoder);
}

std::uint64_t CaptureEncoder::FileBytes() const { return impl_ ? impl_->module->fileBytes(impl_->encoder) : 0; }

}  // namespace drelk::platform
