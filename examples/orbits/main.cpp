// Orbits: a small game on Drelk. Planets circle a sun inside a framed
// viewport; Space adds a planet, Backspace removes one, Esc quits.
//
// It reuses the framework's start-up, window procedure, main loop and
// shutdown, and brings only its own frame routine. The planets move by the
// clock (timeGetTime), so they keep their speed whatever the frame rate.
#include <drelk/drelk.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kMaxPlanets = 12;
constexpr double kTurn = 6.283185307179586;

struct Planet {
  double radius;  // orbit, pixels
  double angle;   // radians
  double speed;   // radians per second
  int size;
  std::uint32_t colour;
};

Planet g_planets[kMaxPlanets];
int g_planetCount = 0;
bool g_spaceWasDown = false;
bool g_backWasDown = false;
DWORD g_lastTime = 0;

void AddPlanet() {
  if (g_planetCount == kMaxPlanets) return;
  const std::uint32_t palette[] = {ColorBlue, ColorRed, ColorGreen, ColorOrange, ColorPurple, ColorSilver};
  Planet& p = g_planets[g_planetCount++];
  p.radius = 40.0 + 18.0 * g_planetCount;
  p.angle = RandomF(0.0, kTurn);
  p.speed = RandomF(0.25, 1.2);
  p.size = Random(3, 9);
  p.colour = palette[Random(0, 6)];
}

// A key counts once per press, not once per frame it is held.
bool Pressed(int vk, bool& wasDown) {
  const bool down = (GetAsyncKeyState(vk) & 0x8000) != 0;
  const bool pressed = down && !wasDown;
  wasDown = down;
  return pressed;
}

void OrbitsFrame() {
  // The named colours exist once the display runs: make the first planets here.
  static bool started = false;
  if (!started) {
    for (int i = 0; i < 4; ++i) AddPlanet();
    g_lastTime = timeGetTime();
    started = true;
  }
  // Milliseconds since the last frame; the unsigned difference holds across
  // the clock's wrap.
  const DWORD now = timeGetTime();
  const double seconds = static_cast<DWORD>(now - g_lastTime) / 1000.0;
  g_lastTime = now;
  FillBox(0, 0, ScreenWidth, ScreenHeight, ColorNearBlack);
  const int cx = ScreenWidth / 2;
  const int cy = ScreenHeight / 2 + 20;
  DrawBevel(20, 60, ScreenWidth - 40, ScreenHeight - 80, ColorSilver, ColorGray);
  for (int i = 0; i < g_planetCount; ++i) {
    Planet& p = g_planets[i];
    p.angle = std::fmod(p.angle + p.speed * seconds, kTurn);
    const int x = cx + static_cast<int>(std::lround(std::cos(p.angle) * p.radius));
    const int y = cy + static_cast<int>(std::lround(std::sin(p.angle) * p.radius * 0.6));
    DrawEllipseFill(cx, cy, static_cast<int>(p.radius * 2), static_cast<int>(p.radius * 1.2), ColorSlate);
    // The planets may swing past the frame: clip them to its inside.
    FillBoxClipped(x - p.size, y - p.size, 2 * p.size + 1, 2 * p.size + 1, 21, 61, ScreenWidth - 42,
                   ScreenHeight - 82, p.colour);
  }
  DrawCircleFill(cx, cy, 14, ColorYellow);
  DrawCircleFill(cx, cy, 10, ColorOrange);
  char status[64];
  std::snprintf(status, sizeof status, "Orbits - %d planets - %d Fps", g_planetCount, CountFps());
  PrintText(30, 15, 12, 0x0028FFFF, status);
  PrintText(30, 32, 12, 0x00FFFFFF, "Space: add a planet   Backspace: remove one   Esc: quit");
  PresentCanvas();
  if (Pressed(VK_SPACE, g_spaceWasDown)) AddPlanet();
  if (Pressed(VK_BACK, g_backWasDown) && g_planetCount > 0) --g_planetCount;
}

}  // namespace

int main() {
  SetGameName("orbits");
  SetFrameRoutine(OrbitsFrame);
  const int result = WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  return RunFailed ? 1 : result;
}
