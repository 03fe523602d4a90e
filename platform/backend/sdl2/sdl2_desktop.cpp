// What the desktop does to the process, beyond events: the X server going
// away, and the terminal hanging up.
//
// Layer: platform backend (SDL2). Needs SDL2 video (its X11 driver loads
// libX11, whose I/O error hook is taken here through dlsym, so that the
// program neither links X11 nor sees its headers) and POSIX signals.
//
// The X server gone: Xlib's own handler prints a line and calls exit(),
// whose static destructors would tear the window down through the dead
// connection and wait on it for ever. Ours writes out a recording that is
// being made (as a cut-off one, in place at its path), writes one line and
// ends the process at once with status 1; nothing touches the connection
// again. The display mode needs no giving back: it went with the server.
//
// SIGHUP (the terminal closed): SDL turns SIGTERM and SIGINT into a quit
// event, the program's ordinary close path; SIGHUP's default would end the
// process without it. A hang-up is passed on as SIGTERM while SDL's handler
// is in place; a SIGHUP that someone set to be ignored (nohup) stays ignored.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/backend/sdl2/sdl2_video.h"
#include "platform/replay/replay.h"

namespace drelk::platform {

namespace {

// Xlib's hook, declared for what it is: it takes the display connection
// (opaque here) and does not return.
using XIOErrorHook = int (*)(void* display);
using XSetIOErrorHandlerCall = XIOErrorHook (*)(XIOErrorHook);

XSetIOErrorHandlerCall g_setHook = nullptr;
XIOErrorHook g_previousHook = nullptr;
bool g_hookSet = false;
char g_lostLine[160];

int Sdl2OnXConnectionLost(void*) {
  // Called on the game's thread from inside an Xlib call, never from inside
  // a session's hook: the recording is between records.
  CutOffRecording();
  const ssize_t ignored = write(STDERR_FILENO, g_lostLine, std::strlen(g_lostLine));
  (void)ignored;
  _exit(1);
}

void Sdl2OnHangUp(int) { raise(SIGTERM); }

bool Sdl2HangUpIsOurs() {
  struct sigaction current {};
  return sigaction(SIGHUP, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
         current.sa_handler == Sdl2OnHangUp;
}

}  // namespace

void Sdl2WatchDesktop() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!g_hookSet && driver && std::strcmp(driver, "x11") == 0) {
    // SDL has loaded libX11 by now; take the one it uses.
    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
      g_setHook = reinterpret_cast<XSetIOErrorHandlerCall>(dlsym(x11, "XSetIOErrorHandler"));
      dlclose(x11);  // SDL still holds it
    }
    if (g_setHook) {
      const char* display = SDL_getenv("DISPLAY");
      std::snprintf(g_lostLine, sizeof g_lostLine, "drelk: the X server of display %.80s went away; ending\n",
                    display ? display : "(unnamed)");
      g_previousHook = g_setHook(Sdl2OnXConnectionLost);
      g_hookSet = true;
    }
  }

  struct sigaction hangUp {};
  struct sigaction terminate {};
  if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && sigaction(SIGTERM, nullptr, &terminate) == 0 &&
      !(hangUp.sa_flags & SA_SIGINFO) && hangUp.sa_handler == SIG_DFL &&
      ((terminate.sa_flags & SA_SIGINFO) || (terminate.sa_handler != SIG_DFL && terminate.sa_handler != SIG_IGN))) {
    struct sigaction ours {};
    ours.sa_handler = Sdl2OnHangUp;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGHUP, &ours, nullptr);
  }
}

void Sdl2UnwatchDesktop() {
  if (Sdl2HangUpIsOurs()) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGHUP, &byDefault, nullptr);
  }
  // Before SDL lets libX11 go.
  if (g_hookSet) {
    g_setHook(g_previousHook);
    g_hookSet = false;
    g_setHook = nullptr;
    g_previousHook = nullptr;
  }
}

}  // namespace drelk::platform
