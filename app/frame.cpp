// The demonstration frame and the text viewer; see frame.h.
//
// Layer: system (application shell). Needs the rectangles, the text, the
// frame rate, the named colours, the display, the joystick flag
// (app/winmain.h) and its reading (input/joystick.h), and the platform's
// files and key state.
//
// The keys are read after the frame is presented, as states: F2 held forgets
// the text every frame, F3 held reads the file again every frame, both held
// leave it shown.
#include "app/frame.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "app/fps.h"
#include "app/winmain.h"
#include "display/colors.h"
#include "display/display.h"
#include "display/text.h"
#include "draw/rect.h"
#include "input/joystick.h"
#include "platform/win32/win32.h"

char* TextBuffer = nullptr;

namespace {

// "F2 - Обнулить строку" (clear the line) and "F3 - Загрузка" (loading), in
// Windows-1251.
constexpr char kMenuForget[] = "F2 - \xCE\xE1\xED\xF3\xEB\xE8\xF2\xFC \xF1\xF2\xF0\xEE\xEA\xF3";
constexpr char kMenuLoad[] = "F3 - \xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0";
constexpr char kJoystickWord[] = " joystick";

constexpr COLORREF kStatusColour = 0x0028FFFF;  // red 255, green 255, blue 40: yellow
constexpr COLORREF kMenuColour = 0x00FFFFFF;    // white
constexpr COLORREF kTextColour = 0x0064A89C;    // red 156, green 168, blue 100: khaki

bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

void ForgetText() {
  delete[] TextBuffer;
  TextBuffer = nullptr;
}

}  // namespace

void RenderFrame() {
  FillBox(0, 0, ScreenWidth, ScreenHeight, ColorNearBlack);
  const std::int32_t fps = CountFps();

  // The longest line, five digits of depth, " Fps - ", eleven characters of
  // rate and the joystick word, is 33 bytes with its zero.
  char status[100];
  int length = wsprintfA(status, "%d Fps - %03d", static_cast<int>(ColorDepth), static_cast<int>(fps));
  if (JoystickPresent) {
    ReadJoystick();  // the joystick state is refreshed here, once per frame
    if (length < 0) length = 0;
    std::memcpy(status + length, kJoystickWord, sizeof kJoystickWord);
  }

  PrintText(30, 15, 12, kStatusColour, status);
  PrintText(30, 30, 12, kMenuColour, kMenuForget);
  PrintText(30, 45, 12, kMenuColour, kMenuLoad);
  if (TextBuffer) PrintText(30, 60, 20, kTextColour, TextBuffer);
  PresentCanvas();

  if (KeyDown(VK_F2)) ForgetText();
  if (KeyDown(VK_F3)) LoadText();
}

void LoadText() {
  HANDLE file = CreateFileA("text.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE || !file) return;
  DWORD sizeHigh = 0;
  const DWORD size = GetFileSize(file, &sizeHigh);

  // The previous text goes at once, whatever becomes of the new one. A size
  // whose byte count and zero do not fit in 32 bits (4 GiB - 1 and more,
  // which includes the failure value INVALID_FILE_SIZE) is not held.
  ForgetText();
  if (sizeHigh == 0 && size != INVALID_FILE_SIZE) {
    char* buffer = new (std::nothrow) char[static_cast<std::size_t>(size) + 1];
    if (buffer) {
      DWORD read = 0;
      ReadFile(file, buffer, size, &read, nullptr);
      // A short read leaves the rest zero, so the text ends where the read
      // did; the zero at `size` closes it in every case.
      if (read > size) read = size;
      std::memset(buffer + read, 0, static_cast<std::size_t>(size - read) + 1);
      TextBuffer = buffer;
    }
  }
  CloseHandle(file);
}
