// Bounce: a bat-and-ball game on Drelk. A wall of bricks, a bat moved by
// the keyboard, the mouse or a joystick, a ball that speeds up as it is
// returned, three lives and a score.
//
// Layer: example game. Needs <drelk/drelk.h> only. The pictures and sounds
// are files read from the working folder: bounce/ball.bmp, bat.bmp,
// bricks.bmp, sky.bmp, hit.wav, brick.wav, lost.wav, hum.wav (written by
// tools/example_assets; the build puts them beside the binary). A missing
// picture ends the game with the framework's fatal report naming the file; a
// missing sound with the sound bank's own report.
//
// Everything moves by the clock (timeGetTime): the ball covers the same
// ground in a second at 30 frames a second or at 3000. A frame that comes
// more than 100 ms after the one before moves as if 100 ms had passed, so a
// stalled machine does not throw the ball through the bat.
#pragma once

#include <drelk/drelk.h>

namespace bounce {

constexpr int kCourtX = 20, kCourtY = 50, kCourtW = 760, kCourtH = 540;
constexpr int kRows = 5, kColumns = 13;
constexpr int kBrickW = 48, kBrickH = 20, kBrickGap = 8;
constexpr int kBricksX = kCourtX + (kCourtW - (kColumns * (kBrickW + kBrickGap) - kBrickGap)) / 2;
constexpr int kBricksY = 80;
constexpr int kBatW = 96, kBatH = 16, kBatY = 560;
constexpr int kBallSize = 16;
constexpr double kStartSpeed = 380;  // pixels per second
constexpr double kTopSpeed = 720;
constexpr double kBatSpeed = 640;  // pixels per second, with the arrow keys
constexpr int kLives = 3;
constexpr DWORD kLongestStep = 100;  // ms; see the header comment

struct Game {
  bool loaded = false;
  LPDIRECTDRAWSURFACE7 ball = nullptr, bat = nullptr, bricks = nullptr, sky = nullptr;
  std::int32_t hitSound = -1, brickSound = -1, lostSound = -1, humSound = -1;

  double batX = 0;           // left edge
  double ballX = 0, ballY = 0;  // top-left corner
  double speedX = 0, speedY = 0;  // pixels per second
  double speed = kStartSpeed;
  bool serving = true;  // the ball rides on the bat until it is served
  bool paused = false;
  bool over = false;
  bool wall[kRows][kColumns] = {};
  int bricksLeft = 0;
  int score = 0;
  int lives = kLives;
  int level = 1;

  DWORD lastTime = 0;
  std::int32_t lastMouseX = -1;
  std::int32_t lastJoystickX = -1;
  bool spaceWasDown = false, pauseWasDown = false, buttonWasDown = false;
};

extern Game State;

// The frame routine: set it with SetFrameRoutine before WinMain.
void Frame();
// Back to the start, before a run: nothing loaded, a new game.
void Reset();

}  // namespace bounce
