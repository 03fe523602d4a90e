// Catch: the game docs/first-game.md builds up, one piece a section. The
// guide quotes this whole file, in its order, one part a block (the parts
// lie between "// [name]" and "// [/name]"); the tests build it and check
// that the guide quotes it as it is, all of it, in this order.
//
// It needs catch/basket.bmp (a picture with magenta, 255 0 255, where it is
// transparent) and catch/ping.wav in the folder it is run from: the guide
// gives ImageMagick and sox commands that make both. Its tests
// (docs/snippets/catch_test.cpp) take this file in whole, less its main.

// [start]
#include <drelk/drelk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

LPDIRECTDRAWSURFACE7 g_basket = nullptr;
std::int32_t g_ping = -1;
bool g_loaded = false;

// Each is defined further down, in its own part of the guide.
bool Load();
void Update();
void Draw();
void Ping(double x);

void CatchFrame() {
  if (!g_loaded) {
    if (!Load()) return;  // reported: the window is going
    g_loaded = true;
  }
  Update();
  Draw();
  PresentCanvas();  // the frame is on the screen once the canvas is copied there
}
// [/start]

// [clock]
double g_basketX = 350;          // the basket's left edge, in pixels
double g_starX = 400, g_starY = 0;
int g_caught = 0;
DWORD g_lastTime = 0;
bool g_started = false;
std::int32_t g_lastMouseX = -1;  // the mouse's last reading, -1 before the first

void Update() {
  // Everything moves by the clock, never by the frame: the frame rate is
  // whatever the machine gives. The unsigned difference holds across the
  // clock's wrap.
  const DWORD now = timeGetTime();
  if (!g_started) {
    g_lastTime = now;
    g_started = true;
  }
  const double seconds = static_cast<DWORD>(now - g_lastTime) / 1000.0;
  g_lastTime = now;
  g_starY += 200 * seconds;  // 200 pixels a second
  // [/clock]

  // [input]
  // Keys are states: down while held, on every frame.
  if (GetAsyncKeyState(VK_LEFT) & 0x8000) g_basketX -= 400 * seconds;
  if (GetAsyncKeyState(VK_RIGHT) & 0x8000) g_basketX += 400 * seconds;
  // The mouse: where it is, and clicks kept until a test of them answers true.
  // It reads 0 until it first moves: the basket follows moves only.
  if (MouseX != g_lastMouseX) {
    if (g_lastMouseX != -1) g_basketX = MouseX - 48;
    g_lastMouseX = MouseX;
  }
  if (WasLeftPressed(0, 0, ScreenWidth - 1, 40)) g_caught = 0;  // a click on the top strip
  // The joystick, when one was found at start.
  if (JoystickPresent) {
    ReadJoystick();
    if (JoyLeft) g_basketX -= 400 * seconds;
    if (JoyRight) g_basketX += 400 * seconds;
  }
  // Whatever moved it, the basket stays on the screen.
  g_basketX = std::clamp(g_basketX, 0.0, ScreenWidth - 96.0);
  // Typed characters, in Windows-1251; the game clears the flag.
  if (CharAvailable) {
    CharAvailable = 0;
    if (LastChar == 'r') g_caught = 0;
  }
  // [/input]

  // [catch]
  // A star that reaches the basket's row inside it is caught: a ping from
  // where it fell, and a new star at a random place on the top.
  if (g_starY > 560 && g_starX >= g_basketX && g_starX < g_basketX + 96) {
    ++g_caught;
    Ping(g_starX);
    g_starY = 0;
    g_starX = Random(20, ScreenWidth - 20);
  } else if (g_starY > ScreenHeight) {
    g_starY = 0;
    g_starX = RandomF(20, ScreenWidth - 20);
  }
}
// [/catch]

// [draw]
void Draw() {
  // Colours are pixel values in the display's own format: the named ones,
  // or any made by RgbToPixel once the display runs.
  FillBox(0, 0, ScreenWidth, ScreenHeight, ColorNearBlack);
  DrawBevel(10, 50, ScreenWidth - 20, ScreenHeight - 60, ColorSilver, ColorGray);
  DrawCircleFill(static_cast<int>(g_starX), static_cast<int>(g_starY), 6, RgbToPixel(255, 220, 60));
  // Keyed (magenta shows what is behind it) and clipped to the screen.
  DrawSprite(static_cast<int>(g_basketX), 560, 0, 0, 96, 32, g_basket);
  // The same picture at half size, as an icon: opaque, so its magenta shows.
  DrawSpriteStretched(ScreenWidth - 70, 12, 0, 0, 96, 32, 48, 16, g_basket);
  // Text takes a colour reference, 0x00BBGGRR, not a pixel value.
  char line[64];
  std::snprintf(line, sizeof line, "Caught %d   %d Fps", g_caught, CountFps());
  PrintText(20, 15, 14, 0x0028FFFF, line);
}
// [/draw]

// [sprites]
// A picture the game cannot do without ends the run with the fatal report,
// labelled with the file's name.
LPDIRECTDRAWSURFACE7 LoadPicture(const char* file) {
  LPDIRECTDRAWSURFACE7 surface = LoadBitmapSurface(file);
  if (!surface) {
    ShowFatalError(MainWindow, file);
    return nullptr;
  }
  // The display's sprite table releases what it holds when the display goes.
  if (SpriteCount < kSpriteSlots) SpriteSurfaces[SpriteCount++] = surface;
  return surface;
}
// [/sprites]

// [sounds]
bool Load() {
  g_basket = LoadPicture("catch/basket.bmp");
  if (!g_basket) return false;
  // A sound that cannot be loaded is the sound bank's own fatal report.
  g_ping = LoadNextSound("catch/ping.wav");
  return g_ping >= 0;
}

void Ping(double x) {
  // Pan from -10000 (left) to 10000 (right), volume in hundredths of a
  // decibel (0 is the file's own level), frequency in samples per second.
  const auto pan = static_cast<std::int32_t>((x - ScreenWidth / 2.0) * 20);
  SetSoundFrequency(g_ping, 22050 + static_cast<std::uint32_t>(Random(0, 4000)));
  PlaySoundOnce(pan, -300, g_ping);
}
// [/sounds]

// [main]
}  // namespace

// The game's tests take it in without its main (CATCH_WITHOUT_MAIN).
#ifndef CATCH_WITHOUT_MAIN
int main() {
  SetFrameRoutine(CatchFrame);
  const int result = WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  return RunFailed ? 1 : result;  // a fatal report makes the exit status 1
}
#endif
// [/main]
