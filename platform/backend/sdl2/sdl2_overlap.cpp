// SDL2 presentation on X11 without waiting for the server's copy.
//
// Layer: platform backend (SDL2), X11 video driver only. SDL's window-surface
// update ends with XSync: the program waits while the X server copies the
// frame out of shared memory. Here the window gets two shared-memory images
// of our own on a connection of our own: a frame is copied into the image not
// in use, put with a completion event, and flushed; the server's copy of
// frame N then runs beside the program's frame N + 1. Before an image is
// written again its completion is waited for, so at most one frame is in
// flight and no image is written while the server reads it.
// Only the unscaled case (the window surface has the frame's size and
// format) comes here; anything else, and any failure setting it up (no
// MIT-SHM, a remote display, an X error on attach), keeps SDL's path.
// The images go before the window does (Sdl2OverlapStop).
#include <cstring>

#include "platform/backend/sdl2/sdl2_video.h"

// Last: X11's headers define short macro names (None, Status, Bool).
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace drelk::platform {

struct Sdl2Overlap {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int completionEvent = 0;
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;
  struct Image {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool attached = false;
    bool inFlight = false;
  } images[2];
  int next = 0;
};

namespace {

bool attachFailed = false;

int Sdl2OverlapAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

void FreeImages(Sdl2Overlap& o) {
  for (auto& i : o.images) {
    if (i.attached) XShmDetach(o.display, &i.shm);
    if (i.image) {
      i.image->data = nullptr;
      XDestroyImage(i.image);
    }
    if (i.shm.shmaddr && i.shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(i.shm.shmaddr);
    i = Sdl2Overlap::Image{};
  }
}

void Close(Sdl2Overlap* o) {
  if (!o) return;
  if (o->display) {
    // Whatever is in flight finishes before the images and the connection go.
    XSync(o->display, False);
    FreeImages(*o);
    if (o->gc) XFreeGC(o->display, o->gc);
    XCloseDisplay(o->display);
  }
  delete o;
}

bool MakeImage(Sdl2Overlap& o, Sdl2Overlap::Image& i, Visual* visual, int depth) {
  i.image = XShmCreateImage(o.display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &i.shm,
                            static_cast<unsigned>(o.width), static_cast<unsigned>(o.height));
  if (!i.image || i.image->bits_per_pixel != o.bytesPerPixel * 8) return false;
  const std::size_t bytes = static_cast<std::size_t>(i.image->bytes_per_line) * static_cast<std::size_t>(o.height);
  i.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (i.shm.shmid < 0) return false;
  i.shm.shmaddr = static_cast<char*>(shmat(i.shm.shmid, nullptr, 0));
  // Marked for removal at once: the segment goes when both sides detach,
  // even if the program dies.
  shmctl(i.shm.shmid, IPC_RMID, nullptr);
  if (i.shm.shmaddr == reinterpret_cast<char*>(-1)) {
    i.shm.shmaddr = nullptr;
    return false;
  }
  i.image->data = i.shm.shmaddr;
  i.shm.readOnly = False;
  attachFailed = false;
  XErrorHandler old = XSetErrorHandler(Sdl2OverlapAttachError);
  const Status ok = XShmAttach(o.display, &i.shm);
  XSync(o.display, False);
  XSetErrorHandler(old);
  if (!ok || attachFailed) return false;
  i.attached = true;
  return true;
}

Sdl2Overlap* Open(SDL_Window* sdlWindow, int width, int height, int bytesPerPixel) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto* o = new Sdl2Overlap;
  o->window = info.info.x11.window;
  o->width = width;
  o->height = height;
  o->bytesPerPixel = bytesPerPixel;
  // A connection of our own: its completion events never meet SDL's event
  // loop, and its errors are its own.
  o->display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!o->display || !XShmQueryExtension(o->display)) {
    Close(o);
    return nullptr;
  }
  o->completionEvent = XShmGetEventBase(o->display) + ShmCompletion;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(o->display, o->window, &attributes)) {
    Close(o);
    return nullptr;
  }
  o->gc = XCreateGC(o->display, o->window, 0, nullptr);
  for (auto& i : o->images) {
    if (!MakeImage(*o, i, attributes.visual, attributes.depth)) {
      Close(o);
      return nullptr;
    }
  }
  return o;
}

// Waits for the server to be done with image i. A put the server refused
// sends no completion: once a round trip has brought in every event our
// requests made and none is left, nothing is in flight any more.
void WaitFor(Sdl2Overlap& o, Sdl2Overlap::Image& i) {
  while (i.inFlight) {
    if (XPending(o.display) == 0) {
      XSync(o.display, False);
      if (XPending(o.display) == 0) {
        for (auto& each : o.images) each.inFlight = false;
        return;
      }
    }
    XEvent event;
    XNextEvent(o.display, &event);
    if (event.type != o.completionEvent) continue;
    const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
    for (auto& each : o.images) {
      if (each.shm.shmseg == done.shmseg) each.inFlight = false;
    }
  }
}

}  // namespace

bool Sdl2OverlapReady(Sdl2State& state, int width, int height, int bitsPerPixel) {
  if (state.overlapRefused || !state.window) return false;
  const int bytes = bitsPerPixel / 8;
  Sdl2Overlap* o = state.overlap;
  if (o && o->width == width && o->height == height && o->bytesPerPixel == bytes) return true;
  Sdl2OverlapStop(state);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) state.overlap = Open(state.window, width, height, bytes);
  // One failure is enough: SDL's path stays for this window.
  if (!state.overlap) state.overlapRefused = true;
  return state.overlap != nullptr;
}

bool Sdl2OverlapPresent(Sdl2State& state, const FrameView& frame) {
  if (!Sdl2OverlapReady(state, frame.width, frame.height, frame.bitsPerPixel)) return false;
  Sdl2Overlap* o = state.overlap;
  auto& image = o->images[o->next];
  WaitFor(*o, image);
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(o->bytesPerPixel);
  auto* to = reinterpret_cast<std::uint8_t*>(image.image->data);
  const auto* from = static_cast<const std::uint8_t*>(frame.pixels);
  const auto toPitch = static_cast<std::size_t>(image.image->bytes_per_line);
  if (toPitch == rowBytes && static_cast<std::size_t>(frame.pitch) == rowBytes) {
    std::memcpy(to, from, rowBytes * static_cast<std::size_t>(frame.height));
  } else {
    for (int y = 0; y < frame.height; ++y) {
      std::memcpy(to + static_cast<std::size_t>(y) * toPitch,
                  from + static_cast<std::ptrdiff_t>(y) * frame.pitch, rowBytes);
    }
  }
  XShmPutImage(o->display, o->window, o->gc, image.image, 0, 0, 0, 0, static_cast<unsigned>(frame.width),
               static_cast<unsigned>(frame.height), True);
  image.inFlight = true;
  XFlush(o->display);
  o->next ^= 1;
  return true;
}

void Sdl2OverlapStop(Sdl2State& state) {
  Close(state.overlap);
  state.overlap = nullptr;
}

void Sdl2OverlapSettle(Sdl2State& state) {
  if (!state.overlap) return;
  for (auto& i : state.overlap->images) WaitFor(*state.overlap, i);
}

}  // namespace drelk::platform
