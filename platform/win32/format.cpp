// wsprintfA: the desktop's small formatter, for integers, characters and
// strings only (no floating point), into a buffer of at most 1024 bytes.
//
// Layer: platform, portable core. %ld and %lu take 32-bit values, as long is
// 32 bits where this interface comes from; %I64d is not supported.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/win32/win32.h"

namespace {

constexpr int kMaxOutput = 1024;

}  // namespace

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  if (!buffer || !format) return 0;
  va_list args;
  va_start(args, format);
  int used = 0;
  const auto put = [&](const char* text, int length) {
    const int room = kMaxOutput - 1 - used;
    const int n = length < room ? length : room;
    if (n > 0) {
      std::memcpy(buffer + used, text, static_cast<std::size_t>(n));
      used += n;
    }
  };
  for (const char* p = format; *p;) {
    if (*p != '%') {
      const char* start = p;
      while (*p && *p != '%') ++p;
      put(start, static_cast<int>(p - start));
      continue;
    }
    // %[flags][width][.precision][h|l]type, handed to snprintf one at a time.
    char conversion[32];
    int s = 0;
    conversion[s++] = '%';
    ++p;
    while (*p && std::strchr("-#0 +", *p) && s < 8) conversion[s++] = *p++;
    while (*p >= '0' && *p <= '9' && s < 16) conversion[s++] = *p++;
    if (*p == '.') {
      conversion[s++] = *p++;
      while (*p >= '0' && *p <= '9' && s < 24) conversion[s++] = *p++;
    }
    while (*p == 'h' || *p == 'l') ++p;  // every integer argument is 32 bits
    const char type = *p ? *p++ : '\0';
    char piece[kMaxOutput];
    int n = 0;
    switch (type) {
      case 'd':
      case 'i':
        conversion[s++] = 'd';
        conversion[s] = '\0';
        n = std::snprintf(piece, sizeof piece, conversion, va_arg(args, int));
        break;
      case 'u':
      case 'x':
      case 'X':
        conversion[s++] = type;
        conversion[s] = '\0';
        n = std::snprintf(piece, sizeof piece, conversion, va_arg(args, unsigned int));
        break;
      case 'c':
        conversion[s++] = 'c';
        conversion[s] = '\0';
        n = std::snprintf(piece, sizeof piece, conversion, va_arg(args, int));
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        conversion[s++] = 's';
        conversion[s] = '\0';
        n = std::snprintf(piece, sizeof piece, conversion, text ? text : "(null)");
        break;
      }
      case '%':
        piece[0] = '%';
        n = 1;
        break;
      case '\0':
        n = 0;
        break;
      default:  // an unknown type is copied as it stands
        piece[0] = type;
        n = 1;
        break;
    }
    if (n > static_cast<int>(sizeof piece) - 1) n = static_cast<int>(sizeof piece) - 1;
    if (n > 0) put(piece, n);
  }
  va_end(args);
  buffer[used] = '\0';
  return used;
}
