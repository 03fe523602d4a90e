// Text on the canvas; see text.h.
//
// Layer: system (display). Needs the Canvas (display/display.h), AppActive
// (display/screen.h) and GDI on surfaces (platform/gdi/gdi.h).
#include "display/text.h"

#include <climits>
#include <cstring>

#include "display/display.h"
#include "display/screen.h"
#include "platform/gdi/gdi.h"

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
