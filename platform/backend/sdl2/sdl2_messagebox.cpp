// SDL2 message box: a modal error box over the desktop.
//
// Layer: platform backend (SDL2). Needs SDL2's message box, which opens its
// own connection to the display and so works before or after the video is
// started. With no display it fails at once and the core writes the text to
// stderr instead. Known limits: a full-screen window, when one is up, may
// cover the box; the core gives the display back before a fatal box.
//
// SDL shows the box from a process of its own, forked from the game's
// thread, and waits for it; its signal handlers only post a quit event that
// nobody reads while the box shows. So while the box shows:
// - SIGTERM, SIGINT and SIGHUP end the game at once with status 1 (a
//   recording being made is written out first, as a cut-off one);
// - the box's process is made to die with the game's thread
//   (PR_SET_PDEATHSIG), so the box goes with the game however the game ends,
//   kill -9 included. It is told apart from other forks by a thread-local
//   flag, which the child copies from the thread that forked it.
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>

#include "platform/backend/sdl2/sdl2_video.h"
#include "platform/replay/replay.h"

namespace drelk::platform {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
thread_local bool t_showingBox = false;
pid_t g_gamePid = 0;

void Sdl2BoxProcessStarts() {
  if (!t_showingBox) return;
  t_showingBox = false;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_gamePid) _exit(1);  // the game ended before that took hold
  // The game's handlers are not the box's: a signal to the whole group
  // (Ctrl-C) ends the box as it ends the game.
  for (int number : kEndingSignals) ::signal(number, SIG_DFL);
}

void Sdl2EndWhileBoxShows(int number) {
  CutOffRecording();
  const char* line = number == SIGTERM  ? "drelk: SIGTERM while the error box showed; ending\n"
                     : number == SIGINT ? "drelk: SIGINT while the error box showed; ending\n"
                                        : "drelk: SIGHUP while the error box showed; ending\n";
  const ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
  (void)ignored;
  _exit(1);  // the box's process follows
}

}  // namespace

bool Sdl2ShowMessageBox(Sdl2State& state, const char* text, const char* caption) {
  static const bool forkWatched = pthread_atfork(nullptr, nullptr, Sdl2BoxProcessStarts) == 0;
  (void)forkWatched;
  g_gamePid = getpid();

  // A signal someone set to be ignored (nohup) stays ignored.
  struct sigaction before[3] {};
  bool taken[3] = {};
  struct sigaction ending {};
  ending.sa_handler = Sdl2EndWhileBoxShows;
  sigemptyset(&ending.sa_mask);
  for (int i = 0; i < 3; ++i)
    taken[i] = sigaction(kEndingSignals[i], nullptr, &before[i]) == 0 &&
               ((before[i].sa_flags & SA_SIGINFO) || before[i].sa_handler != SIG_IGN) &&
               sigaction(kEndingSignals[i], &ending, nullptr) == 0;

  SDL_Window* parent = state.window;
  t_showingBox = true;
  const bool shown =
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "", parent) == 0;
  t_showingBox = false;

  for (int i = 0; i < 3; ++i)
    if (taken[i]) sigaction(kEndingSignals[i], &before[i], nullptr);
  return shown;
}

}  // namespace drelk::platform
