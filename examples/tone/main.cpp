// Tone: a small game on Drelk that plays sound. It loads "tone.wav" from the
// working folder into the first free slot and loops it at -6 dB in the
// centre; Left and Right move it across, Space plays it once more at full
// volume on top (a second slot loaded from the same file), Esc quits.
//
// It reuses the framework's start-up, window procedure, main loop and
// shutdown, and brings only its own frame routine. A missing or unreadable
// "tone.wav" ends it with the sound bank's fatal report.
#include <drelk/drelk.h>

#include <cstdio>

namespace {

constexpr std::int32_t kLoopVolume = -600;  // hundredths of a decibel
constexpr std::int32_t kPanStep = 1000;

std::int32_t g_loop = -1;
std::int32_t g_once = -1;
std::int32_t g_pan = 0;
bool g_spaceWasDown = false;
bool g_leftWasDown = false;
bool g_rightWasDown = false;

bool Pressed(int vk, bool& wasDown) {
  const bool down = (GetAsyncKeyState(vk) & 0x8000) != 0;
  const bool pressed = down && !wasDown;
  wasDown = down;
  return pressed;
}

void ToneFrame() {
  if (g_loop < 0) {
    g_loop = LoadNextSound("tone.wav");
    g_once = LoadNextSound("tone.wav");
    if (g_loop < 0 || g_once < 0) return;  // reported: the window is going
    PlaySoundEx(g_pan, kLoopVolume, DSBPLAY_LOOPING, g_loop);
  }
  if (Pressed(VK_LEFT, g_leftWasDown) && g_pan > DSBPAN_LEFT) g_pan -= kPanStep;
  if (Pressed(VK_RIGHT, g_rightWasDown) && g_pan < DSBPAN_RIGHT) g_pan += kPanStep;
  if (SoundBuffer[g_loop]) SoundBuffer[g_loop]->SetPan(g_pan);
  if (Pressed(VK_SPACE, g_spaceWasDown)) PlaySoundOnce(g_pan, 0, g_once);

  FillBox(0, 0, ScreenWidth, ScreenHeight, ColorNearBlack);
  char status[96];
  std::snprintf(status, sizeof status, "Tone - pan %d - %s - %d Fps", g_pan,
                IsSoundPlaying(g_once) ? "once more" : "looping", CountFps());
  PrintText(30, 15, 12, 0x0028FFFF, status);
  PrintText(30, 32, 12, 0x00FFFFFF, "Left, Right: pan   Space: once more   Esc: quit");
  PresentCanvas();
}

}  // namespace

int main() {
  SetGameName("tone");
  SetFrameRoutine(ToneFrame);
  const int result = WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  return RunFailed ? 1 : result;
}
