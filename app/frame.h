// The demonstration frame: the status line with the colour depth and the
// frame rate, two menu lines, and the text of "text.txt" once F3 has loaded
// it; F2 forgets the text.
//
// Layer: system (application shell). Needs the rectangles (draw/rect.h), the
// text (display/text.h), the frame rate (app/fps.h), the named colours
// (display/colors.h), the display (display/display.h) and the platform's
// files and key state (platform/win32/win32.h).
//
// Known limits: "text.txt" is shown as one line of raw Windows-1251 bytes,
// line breaks included; a file of 4 GiB - 1 bytes or more is not loaded.
#pragma once

#include "platform/export.h"

// The loaded text: the bytes of "text.txt" and one zero byte, or null when
// no text is to be shown. Owned here (new[]); RenderFrame frees it on F2 and
// LoadText frees the text it replaces.
extern DRELK_API char* TextBuffer;

// Draws and presents one frame, then acts on F2 and F3, whose effect shows
// from the next frame on. Called by the main loop while AppActive is 1.
DRELK_API void RenderFrame();

// Reads "text.txt" from the working directory into TextBuffer. A file that
// cannot be opened changes nothing; one that cannot be held (too large, or
// no memory) leaves TextBuffer null.
DRELK_API void LoadText();
