// Board: a drawing board on Drelk (see board.h). Run it from the folder
// that holds board/ (the build's own folder: see the README).
#include "board.h"

int main() {
  SetGameName("board");
  SetFrameRoutine(board::Frame);
  const int result = WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  return RunFailed ? 1 : result;
}
