// Scan codes and key data; see key_data.h.
//
// Layer: platform, portable core. One table from virtual keys to PC set 1
// scan codes; letters and digits are worked out from their rows.
#include "platform/win32/key_data.h"

namespace drelk::platform {

namespace {

// One row of the fixed table that ScanCodeOf searches for keys its arithmetic doesn't cover. The
// scan code alone doesn't identify a key: 0x53 is both VK_DECIMAL and VK_DELETE, and only the
// extended flag separates them.
struct KeyScan {
  int vk;
  int scan;
  bool extended;
};

constexpr KeyScan kScans[] = {
    {VK_ESCAPE, 0x01, false},    {VK_OEM_MINUS, 0x0C, false}, {VK_OEM_PLUS, 0x0D, false},
    {VK_BACK, 0x0E, false},      {VK_TAB, 0x0F, false},       {VK_OEM_4, 0x1A, false},
    {VK_OEM_6, 0x1B, false},     {VK_RETURN, 0x1C, false},    {VK_CONTROL, 0x1D, false},
    {VK_LCONTROL, 0x1D, false},  {VK_RCONTROL, 0x1D, true},   {VK_OEM_1, 0x27, false},
    {VK_OEM_7, 0x28, false},     {VK_OEM_3, 0x29, false},     {VK_SHIFT, 0x2A, false},
    {VK_LSHIFT, 0x2A, false},    {VK_OEM_5, 0x2B, false},     {VK_OEM_COMMA, 0x33, false},
    {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false},    {VK_RSHIFT, 0x36, false},
    {VK_MULTIPLY, 0x37, false},  {VK_MENU, 0x38, false},      {VK_LMENU, 0x38, false},
    {VK_RMENU, 0x38, true},      {VK_SPACE, 0x39, false},     {VK_CAPITAL, 0x3A, false},
    {VK_NUMLOCK, 0x45, true},    {VK_SCROLL, 0x46, false},    {VK_SUBTRACT, 0x4A, false},
    {VK_ADD, 0x4E, false},       {VK_DECIMAL, 0x53, false},   {VK_F11, 0x57, false},
    {VK_F12, 0x58, false},       {VK_DIVIDE, 0x35, true},     {VK_HOME, 0x47, true},
    {VK_UP, 0x48, true},         {VK_PRIOR, 0x49, true},      {VK_LEFT, 0x4B, true},
    {VK_RIGHT, 0x4D, true},      {VK_END, 0x4F, true},        {VK_DOWN, 0x50, true},
    {VK_NEXT, 0x51, true},       {VK_INSERT, 0x52, true},     {VK_DELETE, 0x53, true},
    {VK_LWIN, 0x5B, true},       {VK_RWIN, 0x5C, true},       {VK_APPS, 0x5D, true},
    {VK_PAUSE, 0x45, false},     {VK_SNAPSHOT, 0x37, true},
};

// The letters by keyboard row, each row's first scan code.
constexpr struct {
  const char* keys;
  int first;
} kLetterRows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};

// The keypad's digits 0-9.
constexpr int kNumpad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

}  // namespace

// Letters must come as capitals, since virtual keys use those values; a lowercase 'a' (0x61) has
// the value of VK_NUMPAD1. The extended pointer is written unconditionally, so it must not be
// null.
int ScanCodeOf(int virtualKey, bool* extended) {
  *extended = false;
  if (virtualKey >= '1' && virtualKey <= '9') return 0x02 + (virtualKey - '1');
  // Zero sits after 9 on the keyboard, so its code follows 9's 0x0A instead of preceding 1's 0x02.
  if (virtualKey == '0') return 0x0B;
  // The position in the row is added to the row's first code: 'E' is at index 2 of the top row,
  // giving 0x10 + 2 = 0x12.
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    for (const auto& row : kLetterRows)
      for (int i = 0; row.keys[i]; ++i)
        if (row.keys[i] == virtualKey) return row.first + i;
  // The run ends with F10 at 0x44; F11 and F12 jump to 0x57 and 0x58, so they are in the table.
  if (virtualKey >= VK_F1 && virtualKey <= VK_F10) return 0x3B + (virtualKey - VK_F1);
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9) return kNumpad[virtualKey - VK_NUMPAD0];
  for (const KeyScan& k : kScans)
    if (k.vk == virtualKey) {
      *extended = k.extended;
      return k.scan;
    }
  return 0;
}

LPARAM KeyMessageParam(int virtualKey, bool down, bool wasDown) {
  bool extended = false;
  const DWORD scan = static_cast<DWORD>(ScanCodeOf(virtualKey, &extended));
  DWORD data = 1 | (scan << 16) | (extended ? 1u << 24 : 0u);
  // A release sets bit 30 even when wasDown is false. Releasing VK_UP thus gives 0xC1480001: count
  // 1, scan 0x48, and bits 24, 30 and 31.
  if (wasDown || !down) data |= 1u << 30;
  if (!down) data |= 1u << 31;
  return static_cast<LPARAM>(data);
}

}  // namespace drelk::platform
