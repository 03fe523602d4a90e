// Windows-1251 (Cyrillic) code page: bytes to Unicode and back.
//
// Layer: platform. Texts are Windows-1251 bytes inside the system; the layer
// converts at its edges (glyph lookup, message boxes, terminal output, typed
// characters). Needs nothing but the standard library.
//
// Limits: the one byte the code page leaves unassigned, 0x98, reads as
// U+FFFD (the replacement character), and U+FFFD maps back to no byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace drelk::platform {

// The code point of one byte; 0x98 gives U+FFFD.
char32_t Cp1251ToUnicode(std::uint8_t byte);

// UTF-8 for `length` bytes of Windows-1251 text (NUL bytes included as
// U+0000; the caller gives the length).
std::string Cp1251ToUtf8(const char* bytes, std::size_t length);

// The byte for a code point, or -1 when the code page has none.
int UnicodeToCp1251(char32_t codePoint);

// The next code point of zero-terminated UTF-8, moving *text past it; 0 at
// the end. A malformed sequence gives U+FFFD for its first byte.
char32_t NextUtf8CodePoint(const char** text);

// UTF-8 as Windows-1251; each character the code page lacks gives `missing`.
std::string Utf8ToCp1251(const char* text, char missing);

}  // namespace drelk::platform
