// Readable names for parameterised tests: the test's name says which case
// failed and stays the same from build to build (gtest would otherwise give
// an index, and the test runner the parameter's raw bytes).
#pragma once

#include <string>

namespace drelk_test {

// A number as a name part: "5", "Minus5".
inline std::string SignedName(long long value) {
  if (value >= 0) return std::to_string(value);
  return "Minus" + std::to_string(-(value + 1) + 1ull);
}

// Any text as a name part: letters and digits kept, '%' spelled "Pct",
// everything else '_'.
inline std::string TextName(const char* text) {
  std::string name;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
    } else {
      name += c == '%' ? "Pct" : "_";
    }
  }
  return name;
}

}  // namespace drelk_test
