// wsprintfA formats integers, characters and strings as the system's status
// line and fatal message need them, and never writes past 1024 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/win32.h"
#include "tests/support/param_names.h"

namespace {

// Checks wsprintfA against a table of formats that each get one int, comparing both text and
// returned length, then with two arguments and a string, and last with output too long for its
// limit.
struct FormatCase {
  const char* format;
  int value;
  const char* expected;
};

class WsprintfIntegers : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WsprintfIntegers, FormatsLikeTheDesktop) {
  char out[1024];
  const FormatCase& c = GetParam();
  const int n = wsprintfA(out, c.format, c.value);
  EXPECT_STREQ(out, c.expected);
  // The returned count leaves out the terminator: "005" gives 3.
  EXPECT_EQ(n, static_cast<int>(std::string(c.expected).size()));
}

// A width is a minimum, so %03d pads 5 but leaves 1234 whole; %u reads -1 as 2^32 - 1; %% takes no
// argument, so that row's 0 goes unused.
INSTANTIATE_TEST_SUITE_P(Cases, WsprintfIntegers,
                         ::testing::Values(FormatCase{"%03d", 5, "005"}, FormatCase{"%03d", 1234, "1234"},
                                           FormatCase{"%d Fps", 32, "32 Fps"}, FormatCase{"%x", 255, "ff"},
                                           FormatCase{"%X", 0xF81F, "F81F"}, FormatCase{"%ld", -7, "-7"},
                                           FormatCase{"%u", -1, "4294967295"}, FormatCase{"%c", 'A', "A"},
                                           FormatCase{"100%%", 0, "100%"}),
                         [](const auto& p) {
                           // The value is part of the name because %03d appears twice and test
                           // names must be unique.
                           return drelk_test::TextName(p.param.format) + "_" + drelk_test::SignedName(p.param.value);
                         });

TEST(Wsprintf, StringsAndTwoArguments) {
  char out[1024];
  wsprintfA(out, "%d Fps - %03d", 16, 60);
  EXPECT_STREQ(out, "16 Fps - 060");
  wsprintfA(out, "Error in %s", "SetDisplayMode");
  EXPECT_STREQ(out, "Error in SetDisplayMode");
}

TEST(Wsprintf, StopsAt1024BytesWithTheTerminator) {
  std::string big(5000, 'x');
  // Larger than the limit, so a write past byte 1024 lands on a '#' inside the array, where it can
  // be seen.
  char out[1100];
  std::memset(out, '#', sizeof out);
  const int n = wsprintfA(out, "%s%s", big.c_str(), big.c_str());
  // 10000 characters are asked for; 1023 and the terminator fill the 1024 bytes.
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(out[1023], '\0');
  EXPECT_EQ(out[1024], '#');
}

}  // namespace
