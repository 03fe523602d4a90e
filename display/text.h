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

#include <cstddef>
#include <cstdint>

#include "platform/export.h"
#include "platform/win32/win32.h"

// Draws `text` (zero-terminated, Windows-1251) with the top-left of its first
// character cell at (x, y); `height` is the cell height in pixels and
// `colour` a colour reference 0x00BBGGRR (red in the low byte, not a pixel
// value). Only the glyphs' pixels change. Nothing happens while AppActive is
// clear or when the canvas refuses a device context.
DRELK_API void PrintText(std::int32_t x, std::int32_t y, std::int32_t height, COLORREF colour, const char* text);

// The UTF-8 form, for a game's own string literals (a Linux compiler keeps
// "Привет" as UTF-8, which PrintText would show as "РџСЂРёРІРµС‚"): the
// text is turned into Windows-1251 first and drawn as PrintText draws it.
// A character the code page has no byte for, and each byte of a malformed
// sequence, is drawn as '?'. Texts read from files made for the system
// (text.txt) are Windows-1251 and go to PrintText.
DRELK_API void PrintTextUtf8(std::int32_t x, std::int32_t y, std::int32_t height, COLORREF colour,
                             const char* text);

// Zero-terminated UTF-8 as zero-terminated Windows-1251 in `out` (room for
// `size` bytes, the zero included), each character without a byte in the
// code page, and each byte of a malformed sequence, as '?'. Returns how many
// characters came out as '?' that way, so a caller can tell a text that
// went across whole; a text longer than the room is cut after size - 1
// bytes (with size 0 nothing is written). A null text gives "".
DRELK_API std::size_t Utf8ToWindows1251(const char* text, char* out, std::size_t size);
