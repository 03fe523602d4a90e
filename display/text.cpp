// Text on the canvas; see text.h.
//
// Layer: system (display). Needs the Canvas (display/display.h), AppActive
// (display/screen.h) and GDI on surfaces (platform/gdi/gdi.h).
#include "display/text.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "display/display.h"
#include "display/screen.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/cp1251.h"

void PrintText(std::int32_t x, std::int32_t y, std::int32_t height, COLORREF colour, const char* text) {
  if (!AppActive || !Canvas) return;
  HDC dc = nullptr;
  if (Canvas->GetDC(&dc) != DD_OK) return;
  // Not looked at: without a font the text comes out in the context's own.
  HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "Arial Cyr");
  SelectObject(dc, font);  // the context's own font is not kept
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  const std::size_t length = text ? std::strlen(text) : 0;
  TextOutA(dc, x, y, text, length > INT_MAX ? INT_MAX : static_cast<int>(length));
  Canvas->ReleaseDC(dc);
  DeleteObject(font);
}

std::size_t Utf8ToWindows1251(const char* text, char* out, std::size_t size) {
  std::size_t missing = 0;
  std::size_t length = 0;
  if (text) {
    for (char32_t c = drelk::platform::NextUtf8CodePoint(&text); c != 0;
         c = drelk::platform::NextUtf8CodePoint(&text)) {
      const int byte = drelk::platform::UnicodeToCp1251(c);
      if (byte < 0) ++missing;
      if (length + 1 < size) out[length++] = byte >= 0 ? static_cast<char>(byte) : '?';
    }
  }
  if (size > 0) out[length] = 0;
  return missing;
}

void PrintTextUtf8(std::int32_t x, std::int32_t y, std::int32_t height, COLORREF colour, const char* text) {
  if (!AppActive || !Canvas) return;
  // A line of a screen fits the stack buffer; each character takes one byte
  // or more in UTF-8 and exactly one in the code page, so the text's own
  // length bounds the room a longer one needs.
  char line[512];
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length < sizeof line) {
    Utf8ToWindows1251(text, line, sizeof line);
    PrintText(x, y, height, colour, line);
    return;
  }
  std::unique_ptr<char[]> longer(new (std::nothrow) char[length + 1]);
  if (!longer) return;
  Utf8ToWindows1251(text, longer.get(), length + 1);
  PrintText(x, y, height, colour, longer.get());
}
