// The lists of drivers, one per device, and the one in use of each.
//
// Layer: platform. This is the only file that names every backend. The
// program runs on the first of each list; tests select headless through
// test_support.h. Video, audio and joystick are chosen independently.
#include <cstring>
#include <memory>

#include "platform/backend/audio.h"
#include "platform/backend/joystick.h"
#include "platform/backend/video.h"
#include "platform/replay/replay.h"

namespace drelk::platform {

extern const VideoDriver kHeadlessVideoDriver;
extern const AudioDriver kHeadlessAudioDriver;
extern const JoystickDriver kHeadlessJoystickDriver;

#if defined(__EMSCRIPTEN__)
// In the browser the page is the desktop: no SDL, and no threads for the
// silent driver (the web audio driver is silent itself until it may sound).
extern const VideoDriver kWebVideoDriver;
extern const AudioDriver kWebAudioDriver;
extern const JoystickDriver kWebJoystickDriver;

const VideoDriver* const kVideoDrivers[] = {&kWebVideoDriver, &kHeadlessVideoDriver, nullptr};
const AudioDriver* const kAudioDrivers[] = {&kWebAudioDriver, &kHeadlessAudioDriver, nullptr};
const JoystickDriver* const kJoystickDrivers[] = {&kWebJoystickDriver, &kHeadlessJoystickDriver, nullptr};
#else
extern const VideoDriver kSdl2VideoDriver;
extern const AudioDriver kSdl2AudioDriver;
extern const AudioDriver kSilentAudioDriver;
extern const JoystickDriver kSdl2JoystickDriver;

const VideoDriver* const kVideoDrivers[] = {&kSdl2VideoDriver, &kHeadlessVideoDriver, nullptr};
const AudioDriver* const kAudioDrivers[] = {&kSdl2AudioDriver, &kSilentAudioDriver, &kHeadlessAudioDriver, nullptr};
const JoystickDriver* const kJoystickDrivers[] = {&kSdl2JoystickDriver, &kHeadlessJoystickDriver, nullptr};
#endif

namespace {

// One device's list, its selected driver and the object made from it.
template <class Driver, class Object>
class Selection {
 public:
  explicit Selection(const Driver* const* list) : list_(list) {}

  Object& Current() {
    if (!object_) {
      if (!selected_) selected_ = list_[0];
      object_.reset(selected_->create());
    }
    return *object_;
  }

  bool Select(const char* name) {
    for (const Driver* const* d = list_; *d; ++d) {
      if (std::strcmp((*d)->name, name) == 0) {
        object_.reset();
        selected_ = *d;
        return true;
      }
    }
    return false;
  }

  const char* SelectedName() const { return selected_ ? selected_->name : list_[0] ? list_[0]->name : ""; }

 private:
  const Driver* const* list_;
  const Driver* selected_ = nullptr;
  std::unique_ptr<Object> object_;
};

Selection<VideoDriver, VideoBackend> g_video(kVideoDrivers);
Selection<AudioDriver, AudioBackend> g_audio(kAudioDrivers);
Selection<JoystickDriver, JoystickBackend> g_joystick(kJoystickDrivers);

}  // namespace

VideoBackend& CurrentVideo() { return g_video.Current(); }
bool SelectVideo(const char* name) { return g_video.Select(name); }

AudioBackend& CurrentAudio() { return g_audio.Current(); }
bool SelectAudio(const char* name) { return g_audio.Select(name); }
const char* SelectedAudioName() { return g_audio.SelectedName(); }

JoystickBackend& CurrentJoystick() { return ReplayJoystick(g_joystick.Current()); }
JoystickBackend& JoystickDriverInUse() { return g_joystick.Current(); }
bool SelectJoystick(const char* name) { return g_joystick.Select(name); }

}  // namespace drelk::platform
