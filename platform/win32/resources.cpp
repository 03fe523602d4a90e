// Built-in resources and small desktop services: icon 101, the arrow cursor,
// stock objects, the cursor's show count and the message box.
//
// Layer: platform, portable core.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/resources.h"

#include "platform/backend/video.h"
#include "platform/diagnostics.h"
#include "platform/gdi/font_engine.h"
#include "platform/win32/cp1251.h"
#include "platform/win32/queue.h"

struct HICON__ {
  int size;
  const char* const* rows;  // one hex digit per pixel: an index of the 16 colours
};
struct HCURSOR__ {
  int id;
};
struct HBRUSH__ {
  int stock;
};

namespace drelk::platform {

namespace {

// Icon 101: a white "D" with a red spark on dark blue, framed in yellow.
// 32 x 32 pixels in the 16 colours of the classic desktop palette.
const char* const kIcon101Rows[32] = {
    "00000000000000000000000000000000",
    "0EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE0",
    "0E1111111111111111111111111111E0",
    "0E1111111111111111111111111111E0",
    "0E1111111111111111111111111111E0",
    "0E11111111111111111111111C1111E0",
    "0E111111FFFFFFFF11111111CCC111E0",
    "0E111111FFFFFFFFFF11111CCCCC11E0",
    "0E111111FFFFFFFFFFF11111CCC111E0",
    "0E111111FFFFFFFFFFFF11111C1111E0",
    "0E111111FFFF1111FFFFF111111111E0",
    "0E111111FFFF11111FFFFF11111111E0",
    "0E111111FFFF111111FFFF11111111E0",
    "0E111111FFFF111111FFFF11111111E0",
    "0E111111FFFF1111111FFFF1111111E0",
    "0E111111FFFF1111111FFFF1111111E0",
    "0E111111FFFF1111111FFFF1111111E0",
    "0E111111FFFF1111111FFFF1111111E0",
    "0E111111FFFF111111FFFF11111111E0",
    "0E111111FFFF111111FFFF11111111E0",
    "0E111111FFFF11111FFFFF11111111E0",
    "0E111111FFFF1111FFFFF111111111E0",
    "0E111111FFFFFFFFFFFF1111111111E0",
    "0E111111FFFFFFFFFFF11111111111E0",
    "0E111111FFFFFFFFFF111111111111E0",
    "0E111111FFFFFFFF11111111111111E0",
    "0E1111111111111111111111111111E0",
    "0E1111111111111111111111111111E0",
    "0E1111111111111111111111111111E0",
    "0E1111111111111111111111111111E0",
    "0EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE0",
    "00000000000000000000000000000000",
};

const std::uint32_t kSixteenColours[16] = {
    0xFF000000, 0xFF000080, 0xFF008000, 0xFF008080, 0xFF800000, 0xFF800080, 0xFF808000, 0xFFC0C0C0,
    0xFF808080, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF,
};

HICON__ g_icon101{32, kIcon101Rows};
HCURSOR__ g_arrow{32512};
HBRUSH__ g_stockBrushes[6] = {{0}, {1}, {2}, {3}, {4}, {5}};

struct Resources {
  int cursorCount = 0;
  std::vector<ShownMessageBox> boxes;
};

Resources& Res() {
  static Resources resources;
  return resources;
}

int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

}  // namespace

const std::uint32_t* IconPixels(HICON icon, int* size) {
  static std::uint32_t argb[32 * 32];
  *size = 0;
  if (icon != &g_icon101) return nullptr;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) argb[y * 32 + x] = kSixteenColours[HexDigit(kIcon101Rows[y][x]) & 15];
  *size = 32;
  return argb;
}

const std::vector<ShownMessageBox>& MessageBoxesRecorded() { return Res().boxes; }
int CursorCount() { return Res().cursorCount; }
void ResetResources() { Res() = Resources{}; }

}  // namespace drelk::platform

using namespace drelk::platform;

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  return reinterpret_cast<std::uintptr_t>(name) == 101 ? &g_icon101 : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance || reinterpret_cast<std::uintptr_t>(name) != IDC_ARROW_ID) return nullptr;
  return &g_arrow;
}

HGDIOBJ GetStockObject(int object) {
  if (object < 0 || object > 5) return nullptr;
  return &g_stockBrushes[object];
}

int ShowCursor(BOOL show) {
  int& count = Res().cursorCount;
  count += show ? 1 : -1;
  CurrentVideo().ShowCursor(count >= 0);
  return count;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
  // With a quit message waiting, the program is on its way out: a box would
  // only flash up over the one the user is meant to see.
  if (QuitPending()) return 0;
  const std::string bodyText = text ? text : "";
  const std::string captionText = caption ? caption : "";
  Journalf("MessageBoxA");
  Res().boxes.push_back(ShownMessageBox{bodyText, captionText});
  const std::string body = Cp1251ToUtf8(bodyText.data(), bodyText.size());
  const std::string title = Cp1251ToUtf8(captionText.data(), captionText.size());
  // A box may be shown from a process forked for it (SDL's is): no thread of
  // ours may be in the middle of the fonts' load ahead then, whose locks the
  // child would inherit held and could wait on for ever.
  FinishFontsAhead();
  if (!CurrentVideo().ShowMessageBox(body.c_str(), title.c_str()))
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
  return IDOK;
}
