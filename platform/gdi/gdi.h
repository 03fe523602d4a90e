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

#include <cstddef>

#include "platform/export.h"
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
DRELK_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCSTR faceName);
// Returns the object it replaces (null for a font the context did not have).
DRELK_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
DRELK_API BOOL DeleteObject(HGDIOBJ object);
DRELK_API COLORREF SetBkColor(HDC dc, COLORREF color);
DRELK_API int SetBkMode(HDC dc, int mode);
DRELK_API COLORREF SetTextColor(HDC dc, COLORREF color);
// Device-independent bitmaps: the info header and colour table as a bitmap
// file holds them after its 14-byte file header. Packed: a file's bytes can
// be looked at through these records.
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: the rows are stored top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;

// Draws a device-independent bitmap at 1:1 into the context's surface,
// every pixel converted to the surface's format (8 bits: the nearest entry
// of the surface's palette; 16 bits: 5:6:5; 32 bits: x8r8g8b8), upright
// whichever way its rows are stored, clipped to the surface. Source and
// destination sizes must both be the bitmap's size, the source at (0, 0).
//
// It reads the 40-byte info header and the larger 52, 56, 108 (V4) and 124
// (V5) byte ones, and the OS/2 12-byte header; 1, 4, 8, 16, 24 and 32 bits a
// pixel; BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS (masks after a 40-byte
// header or inside the larger ones); colour tables of biClrUsed entries;
// top-down bitmaps. Pixels that a run-length bitmap skips are left as they
// were. The one addition to the desktop's call: info, its colour table and
// the bits lie in one buffer of bufferBytes bytes starting at info, and
// nothing outside it is read. Returns the number of rows drawn, 0 when the
// bitmap is refused (a field it cannot read, a table or pixels reaching past
// the buffer), nothing is drawn then.
DRELK_API int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSource, int ySource,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop, std::size_t bufferBytes);

// Draws on one line, the top-left of the first cell at (x, y); control
// characters are glyphs like any other. Clipped to the surface.
DRELK_API BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
