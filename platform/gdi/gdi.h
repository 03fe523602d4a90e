// GDI on DirectDraw surfaces: device contexts, fonts and text output.
//
// Layer: platform, portable core. A device context is obtained from a
// surface with IDirectDrawSurface7::GetDC and given back with ReleaseDC; while
// it is out the surface cannot be locked. Text is drawn by the font engine
// (FreeType faces found through fontconfig), bytes read as Windows-1251.
//
// A new context has an opaque background (white), black text and a default
// font whose cell covers (0, 0) when text is drawn there; the colour of a
// colour reference (0x00BBGGRR) is converted to the surface's format the same
// way for text and background (at 8 bits: the nearest palette entry).
#pragma once

#include "platform/win32/win32.h"

struct HFONT__;
using HFONT = HFONT__*;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD RUSSIAN_CHARSET = 204;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FIXED_PITCH = 1;
constexpr DWORD VARIABLE_PITCH = 2;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// height > 0: the character cell height (ascent plus descent) in pixels;
// height < 0: the em height; 0: a default size. Returns null only when no
// face at all can be found.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCSTR faceName);
// Returns the object it replaces (null for a font the context did not have).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
// Draws on one line, the top-left of the first cell at (x, y); control
// characters are glyphs like any other. Clipped to the surface.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
