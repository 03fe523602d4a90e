// The demonstration program: the platform's entry calls WinMain.
//
// WinMain returns 0 in every case; after a fatal report or a failure that
// shows no box the process exits with status 1, so that scripts and
// launchers see the failure.
#include "app/winmain.h"

int main() {
  const int result = WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  return RunFailed ? 1 : result;
}
