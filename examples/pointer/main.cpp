// Pointer: a small game on Drelk about the mouse, typed text and the
// joystick. Three buttons light up under the mouse and switch on and off
// when clicked (a right click marks one blue); a red marker follows the
// mouse; typed text shows on a line (Backspace removes a letter, Enter
// clears the line); a controller moves a yellow cross and lights its
// directions and buttons. Esc quits.
//
// It reuses the framework's start-up, window procedure and main loop, and
// brings its own frame routine. What it receives also goes to the terminal,
// one line each: "left press X Y", "right press X Y", "double click",
// "char 0xCC 0xKKKKKKKK" (code and key data).
#include <drelk/drelk.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr int kButtons = 3;
constexpr std::int32_t kButtonY = 100, kButtonW = 150, kButtonH = 80;
constexpr std::int32_t kButtonX[kButtons] = {100, 325, 550};

bool g_on[kButtons] = {};
bool g_marked[kButtons] = {};
char g_typed[64] = {};
int g_typedLength = 0;

void TakeTypedCharacter() {
  if (!CharAvailable) return;
  CharAvailable = 0;  // the system never clears it: the game does
  std::printf("char 0x%02X 0x%08X\n", static_cast<unsigned>(LastChar) & 0xFF,
              static_cast<unsigned>(LastCharKeyData));
  if (LastChar == 8) {
    if (g_typedLength > 0) g_typed[--g_typedLength] = '\0';
  } else if (LastChar == 13) {
    g_typedLength = 0;
    g_typed[0] = '\0';
  } else if (LastChar >= 32 && g_typedLength + 1 < static_cast<int>(sizeof g_typed)) {
    g_typed[g_typedLength++] = static_cast<char>(LastChar);
    g_typed[g_typedLength] = '\0';
  }
}

void TakeClicks() {
  if (LeftPressX != -1) std::printf("left press %d %d\n", LeftPressX, LeftPressY);
  if (RightPressX != -1) std::printf("right press %d %d\n", RightPressX, RightPressY);
  if (LeftDoubleClick) {
    std::printf("double click\n");
    LeftDoubleClick = 0;
  }
  for (int i = 0; i < kButtons; ++i) {
    if (WasLeftPressed(kButtonX[i], kButtonY, kButtonW - 1, kButtonH - 1)) g_on[i] = !g_on[i];
    if (WasRightPressed(kButtonX[i], kButtonY, kButtonW - 1, kButtonH - 1)) g_marked[i] = !g_marked[i];
  }
  // A click on none of them is let go, so the next one is seen afresh.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min() / 2;
  constexpr std::int32_t kAll = std::numeric_limits<std::int32_t>::max();
  WasLeftPressed(kMin, kMin, kAll, kAll);
  WasRightPressed(kMin, kMin, kAll, kAll);
  std::fflush(stdout);
}

void DrawButtons() {
  for (int i = 0; i < kButtons; ++i) {
    std::uint32_t colour = ColorGray;
    if (IsMouseOver(kButtonX[i], kButtonY, kButtonW - 1, kButtonH - 1)) colour = ColorOrange;
    if (g_on[i]) colour = ColorGreen;
    if (g_marked[i]) colour = ColorBlue;
    FillBox(kButtonX[i], kButtonY, kButtonW, kButtonH, colour);
    DrawFrame(kButtonX[i], kButtonY, kButtonW, kButtonH, ColorWhite);
  }
}

void DrawJoystick() {
  if (!JoystickPresent) {
    PrintText(30, 470, 12, 0x00C0C0C0, "No joystick");
    return;
  }
  ReadJoystick();
  FillBox(JoystickX - 8, JoystickY - 1, 17, 3, ColorYellow);
  FillBox(JoystickX - 1, JoystickY - 8, 3, 17, ColorYellow);
  const std::uint8_t directions[4] = {JoyLeft, JoyRight, JoyUp, JoyDown};
  for (int i = 0; i < 4; ++i) FillBox(30 + 20 * i, 470, 14, 14, directions[i] ? ColorGreen : ColorSlate);
  const std::uint8_t buttons[11] = {JoyButton0, JoyButton1, JoyButton2, JoyButton3, JoyButton4, JoyButton5,
                                    JoyButton6, JoyButton7, JoyButton8, JoyButton9, JoyButton10};
  for (int i = 0; i < 11; ++i) FillBox(130 + 20 * i, 470, 14, 14, buttons[i] ? ColorGreen : ColorSlate);
}

void PointerFrame() {
  TakeTypedCharacter();
  TakeClicks();
  FillBox(0, 0, ScreenWidth, ScreenHeight, ColorNearBlack);
  PrintText(30, 15, 12, 0x0028FFFF, "Pointer - click the buttons, type, move a joystick; Esc quits");
  DrawButtons();
  PrintText(30, 300, 20, 0x00FFFFFF, "Typed:");
  PrintText(110, 300, 20, 0x0064A89C, g_typed);
  DrawJoystick();
  FillBox(MouseX - 3, MouseY - 3, 7, 7, ColorRed);
  PresentCanvas();
}

}  // namespace

int main() {
  SetGameName("pointer");
  SetFrameRoutine(PointerFrame);
  const int result = WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
  return RunFailed ? 1 : result;
}
