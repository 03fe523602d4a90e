// Bounce: a bat-and-ball game on Drelk (see bounce.h). Run it from the
// folder that holds bounce/ (the build's own folder: see the README).
#include "bounce.h"

int main() {
  SetGameName("bounce");
  SetFrameRoutine(bounce::Frame);
  const int result = WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  return RunFailed ? 1 : result;
}
