// Bounce's frame: loading on the first frame, input, the clock-driven
// movement and its collisions, sounds, and the drawing. See bounce.h.
#include "bounce.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bounce {

Game State;

namespace {

// The sounds' own rate: frequencies are set relative to it.
constexpr std::uint32_t kSoundRate = 22050;
constexpr std::int32_t kHumVolume = -1800;  // hundredths of a decibel
constexpr double kMaxBounceAngle = 1.05;     // radians from straight up, at the bat's ends

// A key, mouse button or joystick button counts once per press.
bool Pressed(bool down, bool& wasDown) {
  const bool pressed = down && !wasDown;
  wasDown = down;
  return pressed;
}
bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// A picture the game cannot run without: a missing file is the framework's
// fatal report, labelled with the file's name. The surface goes into the
// display's sprite table, which releases it with the display.
bool LoadPicture(LPDIRECTDRAWSURFACE7& surface, const char* file) {
  surface = LoadBitmapSurface(file);
  if (!surface) {
    ShowFatalError(MainWindow, file);
    return false;
  }
  if (SpriteCount < kSpriteSlots) SpriteSurfaces[SpriteCount++] = surface;
  return true;
}

bool Load(Game& g) {
  if (!LoadPicture(g.ball, "bounce/ball.bmp") || !LoadPicture(g.bat, "bounce/bat.bmp") ||
      !LoadPicture(g.bricks, "bounce/bricks.bmp") || !LoadPicture(g.sky, "bounce/sky.bmp"))
    return false;
  // Each failed load has shown its report and ended the run; the sound bank
  // refuses the loads after it quietly.
  g.hitSound = LoadNextSound("bounce/hit.wav");
  g.brickSound = LoadNextSound("bounce/brick.wav");
  g.lostSound = LoadNextSound("bounce/lost.wav");
  g.humSound = LoadNextSound("bounce/hum.wav");
  if (g.hitSound < 0 || g.brickSound < 0 || g.lostSound < 0 || g.humSound < 0) return false;
  PlaySoundEx(DSBPAN_CENTER, kHumVolume, DSBPLAY_LOOPING, g.humSound);
  return true;
}

void NewWall(Game& g) {
  for (auto& row : g.wall)
    for (bool& brick : row) brick = true;
  g.bricksLeft = kRows * kColumns;
}

void NewGame(Game& g) {
  NewWall(g);
  g.score = 0;
  g.lives = kLives;
  g.level = 1;
  g.speed = kStartSpeed;
  g.serving = true;
  g.over = false;
}

// Left to right across the court, as a sound's pan.
std::int32_t PanAt(double x) {
  const double centre = kCourtX + kCourtW / 2.0;
  return static_cast<std::int32_t>(std::lround((x - centre) / (kCourtW / 2.0) * 6000.0));
}

void Serve(Game& g) {
  // A random direction within 50 degrees of straight up.
  const double angle = RandomF(-0.87, 0.87);
  g.speedX = g.speed * std::sin(angle);
  g.speedY = -g.speed * std::cos(angle);
  g.serving = false;
}

void LoseBall(Game& g) {
  PlaySoundOnce(PanAt(g.ballX), 0, g.lostSound);
  g.serving = true;
  if (--g.lives == 0) g.over = true;
}

// The bat sends the ball back at an angle that grows towards its ends, a
// little faster each time.
void HitBat(Game& g) {
  const double centre = g.ballX + kBallSize / 2.0;
  const double offset = std::clamp((centre - (g.batX + kBatW / 2.0)) / (kBatW / 2.0 + kBallSize / 2.0), -1.0, 1.0);
  g.speed = std::min(kTopSpeed, g.speed * 1.04);
  g.speedX = g.speed * std::sin(offset * kMaxBounceAngle);
  g.speedY = -g.speed * std::cos(offset * kMaxBounceAngle);
  g.ballY = kBatY - kBallSize;
  SetSoundFrequency(g.hitSound, static_cast<std::uint32_t>(kSoundRate * g.speed / kStartSpeed));
  PlaySoundOnce(PanAt(centre), 0, g.hitSound);
}

// The first brick the ball overlaps goes; the ball turns back along the
// axis it went in least.
void HitBricks(Game& g) {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      if (!g.wall[row][column]) continue;
      const double bx = kBricksX + column * (kBrickW + kBrickGap), by = kBricksY + row * (kBrickH + 6);
      const double overlapX = std::min(g.ballX + kBallSize, bx + kBrickW) - std::max(g.ballX, bx);
      const double overlapY = std::min(g.ballY + kBallSize, by + kBrickH) - std::max(g.ballY, by);
      if (overlapX <= 0 || overlapY <= 0) continue;
      g.wall[row][column] = false;
      --g.bricksLeft;
      g.score += 10 * (kRows - row);
      if (overlapX < overlapY)
        g.speedX = -g.speedX;
      else
        g.speedY = -g.speedY;
      // Higher rows ring higher.
      SetSoundFrequency(g.brickSound, kSoundRate + 2500u * static_cast<std::uint32_t>(kRows - 1 - row));
      PlaySoundOnce(PanAt(bx + kBrickW / 2.0), 0, g.brickSound);
      if (g.bricksLeft == 0) {
        ++g.level;
        g.speed = std::min(kTopSpeed, kStartSpeed * (1.0 + 0.1 * (g.level - 1)));
        g.serving = true;
        NewWall(g);
      }
      return;
    }
}

// One short step of free flight and what it runs into.
void Step(Game& g, double seconds) {
  g.ballX += g.speedX * seconds;
  g.ballY += g.speedY * seconds;
  if (g.ballX < kCourtX) {
    g.ballX = kCourtX;
    g.speedX = std::abs(g.speedX);
  } else if (g.ballX > kCourtX + kCourtW - kBallSize) {
    g.ballX = kCourtX + kCourtW - kBallSize;
    g.speedX = -std::abs(g.speedX);
  }
  if (g.ballY < kCourtY) {
    g.ballY = kCourtY;
    g.speedY = std::abs(g.speedY);
  }
  if (g.speedY > 0 && g.ballY + kBallSize >= kBatY && g.ballY < kBatY + kBatH && g.ballX + kBallSize > g.batX &&
      g.ballX < g.batX + kBatW) {
    HitBat(g);
  } else if (g.ballY > kCourtY + kCourtH) {
    LoseBall(g);
  } else {
    HitBricks(g);
  }
}

// The bat follows whichever moved: the arrow keys, the mouse, the joystick.
void MoveBat(Game& g, double seconds) {
  if (KeyDown(VK_LEFT)) g.batX -= kBatSpeed * seconds;
  if (KeyDown(VK_RIGHT)) g.batX += kBatSpeed * seconds;
  if (MouseX != g.lastMouseX) {
    if (g.lastMouseX != -1) g.batX = MouseX - kBatW / 2.0;
    g.lastMouseX = MouseX;
  }
  if (JoystickPresent) {
    ReadJoystick();
    if (JoystickX != g.lastJoystickX) {
      if (g.lastJoystickX != -1) g.batX = JoystickX - kBatW / 2.0;
      g.lastJoystickX = JoystickX;
    }
  }
  g.batX = std::clamp(g.batX, static_cast<double>(kCourtX), static_cast<double>(kCourtX + kCourtW - kBatW));
}

void TakeInput(Game& g) {
  const bool space = Pressed(KeyDown(VK_SPACE), g.spaceWasDown);
  const bool click = WasLeftPressed(kCourtX, kCourtY, kCourtW - 1, kCourtH - 1);
  const bool button = Pressed(JoystickPresent && JoyButton0, g.buttonWasDown);
  if (Pressed(KeyDown('P'), g.pauseWasDown) && !g.over) {
    g.paused = !g.paused;
    if (g.paused)
      StopSound(g.humSound);
    else
      PlaySoundEx(DSBPAN_CENTER, kHumVolume, DSBPLAY_LOOPING, g.humSound);
  }
  if (!(space || click || button) || g.paused) return;
  if (g.over)
    NewGame(g);
  else if (g.serving)
    Serve(g);
}

void Move(Game& g, DWORD elapsed) {
  const double seconds = std::min(elapsed, kLongestStep) / 1000.0;
  MoveBat(g, seconds);
  if (g.serving) {
    g.ballX = g.batX + (kBatW - kBallSize) / 2.0;
    g.ballY = kBatY - kBallSize;
    return;
  }
  // Steps of at most 4 ms: the ball moves under 3 pixels in each, too little
  // to pass through a brick or the bat.
  const int steps = static_cast<int>(std::ceil(seconds / 0.004));
  for (int i = 0; i < steps && !g.serving; ++i) Step(g, seconds / steps);
  // The hum rises with the ball's speed.
  SetSoundFrequency(g.humSound, static_cast<std::uint32_t>(kSoundRate * g.speed / kStartSpeed));
}

void Draw(const Game& g) {
  FillBox(0, 0, ScreenWidth, ScreenHeight, ColorNearBlack);
  DrawSpriteStretched(kCourtX, kCourtY, 0, 0, 200, 132, kCourtW, kCourtH, g.sky);
  DrawBevel(kCourtX - 2, kCourtY - 2, kCourtW + 4, kCourtH + 4, ColorSilver, ColorGray);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      if (g.wall[row][column])
        DrawSprite(kBricksX + column * (kBrickW + kBrickGap), kBricksY + row * (kBrickH + 6), 0, (row % 4) * kBrickH,
                   kBrickW, kBrickH, g.bricks);
  DrawSpriteOpaque(static_cast<int>(std::lround(g.batX)), kBatY, 0, 0, kBatW, kBatH, g.bat);
  if (!g.over)
    DrawSprite(static_cast<int>(std::lround(g.ballX)), static_cast<int>(std::lround(g.ballY)), 0, 0, kBallSize,
               kBallSize, g.ball);
  // The lives left, as small bats in the top right corner: the bat shrunk
  // to a quarter (a scaled copy is opaque, so a keyed ball would show its key).
  for (int i = 0; i < g.lives; ++i)
    DrawSpriteStretched(752 - 30 * i, 16, 0, 0, kBatW, kBatH, kBatW / 4, kBatH / 4, g.bat);

  char status[96];
  std::snprintf(status, sizeof status, "Bounce   score %d   level %d   %d Fps", g.score, g.level, CountFps());
  PrintText(20, 8, 14, 0x0028FFFF, status);
  PrintText(20, 28, 12, 0x00C0C0C0,
            "Left, Right, mouse or joystick: bat   Space, click or button 1: serve   P: pause   F12: screenshot   Esc: quit");
  const char* message = g.over ? "Game over - Space plays again" : g.paused ? "Paused - P goes on"
                        : g.serving                                     ? "Space serves"
                                                                        : nullptr;
  if (message) PrintText(300, 400, 20, 0x00FFFFFF, message);
  PresentCanvas();
}

}  // namespace

void Reset() { State = Game{}; }

void Frame() {
  Game& g = State;
  if (!g.loaded) {
    g = Game{};
    NewGame(g);
    g.batX = kCourtX + (kCourtW - kBatW) / 2.0;
    if (!Load(g)) return;  // reported: the window is going
    g.loaded = true;
    g.lastTime = timeGetTime();
  }
  // The unsigned difference holds across the clock's wrap.
  const DWORD now = timeGetTime();
  const DWORD elapsed = g.paused ? 0 : now - g.lastTime;
  g.lastTime = now;
  TakeInput(g);
  Move(g, elapsed);
  Draw(g);
}

}  // namespace bounce
