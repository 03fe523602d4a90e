// Web keys: the VK_ code of a physical key, named by the browser's
// KeyboardEvent.code.
//
// Layer: platform backend (web). Plain table, no browser calls.
// Keys go by position, as on the desktop: the codes name the key on a US
// layout whatever layout types on it, and Windows keeps VK_A..VK_Z and the
// digits on the same physical keys under a Cyrillic layout. Known limits:
// keys with no VK_ code in win32.h (media keys, the international extras)
// give 0.
#include <cstring>

#include "platform/backend/web/web_mapping.h"
#include "platform/win32/win32.h"

namespace drelk::platform {

namespace {

struct NamedKey {
  const char* code;
  int vk;
};

constexpr NamedKey kNamedKeys[] = {
    {"Escape", VK_ESCAPE},      {"Enter", VK_RETURN},           {"NumpadEnter", VK_RETURN},
    {"Space", VK_SPACE},        {"Tab", VK_TAB},                {"Backspace", VK_BACK},
    {"CapsLock", VK_CAPITAL},   {"NumLock", VK_NUMLOCK},        {"ScrollLock", VK_SCROLL},
    {"Pause", VK_PAUSE},        {"PrintScreen", VK_SNAPSHOT},   {"ArrowLeft", VK_LEFT},
    {"ArrowRight", VK_RIGHT},   {"ArrowUp", VK_UP},             {"ArrowDown", VK_DOWN},
    {"Insert", VK_INSERT},      {"Delete", VK_DELETE},          {"Home", VK_HOME},
    {"End", VK_END},            {"PageUp", VK_PRIOR},           {"PageDown", VK_NEXT},
    {"ShiftLeft", VK_LSHIFT},   {"ShiftRight", VK_RSHIFT},      {"ControlLeft", VK_LCONTROL},
    {"ControlRight", VK_RCONTROL}, {"AltLeft", VK_LMENU},       {"AltRight", VK_RMENU},
    {"MetaLeft", VK_LWIN},      {"MetaRight", VK_RWIN},         {"ContextMenu", VK_APPS},
    {"NumpadDecimal", VK_DECIMAL}, {"NumpadDivide", VK_DIVIDE}, {"NumpadMultiply", VK_MULTIPLY},
    {"NumpadSubtract", VK_SUBTRACT}, {"NumpadAdd", VK_ADD},     {"Semicolon", VK_OEM_1},
    {"Equal", VK_OEM_PLUS},     {"Comma", VK_OEM_COMMA},        {"Minus", VK_OEM_MINUS},
    {"Period", VK_OEM_PERIOD},  {"Slash", VK_OEM_2},            {"Backquote", VK_OEM_3},
    {"BracketLeft", VK_OEM_4},  {"Backslash", VK_OEM_5},        {"BracketRight", VK_OEM_6},
    {"Quote", VK_OEM_7},        {"IntlBackslash", VK_OEM_5},
};

bool StartsWith(const char* text, const char* prefix, const char** rest) {
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(text, prefix, n) != 0) return false;
  *rest = text + n;
  return true;
}

}  // namespace

int WebVirtualKey(const char* code) {
  if (!code) return 0;
  const char* rest = nullptr;
  // "KeyA".."KeyZ", "Digit0".."Digit9", "Numpad0".."Numpad9", "F1".."F12".
  if (StartsWith(code, "Key", &rest) && rest[0] >= 'A' && rest[0] <= 'Z' && rest[1] == 0) return rest[0];
  if (StartsWith(code, "Digit", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == 0) return rest[0];
  if (StartsWith(code, "Numpad", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == 0)
    return VK_NUMPAD0 + (rest[0] - '0');
  if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    const int n = code[2] == 0 ? code[1] - '0' : (code[2] >= '0' && code[2] <= '9' && code[3] == 0)
                                                      ? (code[1] - '0') * 10 + (code[2] - '0')
                                                      : 0;
    if (n >= 1 && n <= 12) return VK_F1 + n - 1;
  }
  for (const NamedKey& k : kNamedKeys)
    if (std::strcmp(k.code, code) == 0) return k.vk;
  return 0;
}

}  // namespace drelk::platform
