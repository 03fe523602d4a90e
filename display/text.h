// Text on the canvas: one line in the bold "Arial Cyr" face, a colour given
// per call and a transparent background.
//
// Layer: system (display). Needs the Canvas (display/display.h), AppActive
// (display/screen.h) and GDI on surfaces (platform/gdi/gdi.h).
//
// Known limits: the font is created and deleted on every call (the platform's
// font engine keeps the faces and glyphs, so this costs little). Line breaks
// and other control bytes do not start new lines. Texts longer than INT_MAX
// bytes are cut there; no screen shows that much.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/win32/win32.h"

// Draws `text` (zero-terminated, Windows-1251) with the top-left of its first
// character cell at (x, y); `height` is the cell height in pixels and
// `colour` a colour reference 0x00BBGGRR (red in the low byte, not a pixel
// value). Only the glyphs' pixels change. Nothing happens while AppActive is
// clear or when the canvas refuses a device context.
DRELK_API void PrintText(std::int32_t x, std::int32_t y, std::int32_t height, COLORREF colour, const char* text);
