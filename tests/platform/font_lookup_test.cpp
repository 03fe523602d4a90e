// Which face "Arial Cyr" is drawn in, on this machine and on machines with
// fewer fonts, and the one line on stderr that says so when it is not
// Liberation Sans Bold.
//
// The smaller machines are fontconfig configurations of the test's own
// (FONTCONFIG_FILE): a folder holding links to chosen files of
// fonts-dejavu-core, and where asked a rule that makes fontconfig see only
// the Latin letters in some of them.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "tests/support/scratch_dir.h"

namespace drelk::platform {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// A fontconfig configuration with only `files` (names in kDejaVu); the
// files named in `latinOnly` are seen without their Cyrillic letters.
class FontMachine {
 public:
  FontMachine(const std::vector<std::string>& files, const std::vector<std::string>& latinOnly) {
    dir_.Enter();
    const std::string fonts = dir_.path() + "/fonts";
    mkdir(fonts.c_str(), 0755);
    for (const std::string& file : files) {
      const std::string from = kDejaVu + file;
      EXPECT_EQ(access(from.c_str(), R_OK), 0) << from << " is missing: install fonts-dejavu-core";
      EXPECT_EQ(symlink(from.c_str(), (fonts + "/" + file).c_str()), 0);
    }
    config_ = dir_.path() + "/fonts.conf";
    std::ofstream conf(config_);
    conf << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << fonts << "</dir>\n<cachedir>" << dir_.path()
         << "/cache</cachedir>\n";
    for (const std::string& file : latinOnly)
      conf << "<match target=\"scan\"><test name=\"file\"><string>" << fonts << "/" << file
           << "</string></test><edit name=\"charset\" mode=\"assign\"><charset><range><int>32</int><int>126</int>"
              "</range></charset></edit></match>\n";
    conf << "</fontconfig>\n";
    conf.close();
    setenv("FONTCONFIG_FILE", config_.c_str(), 1);
    ResetFontEngine();
  }
  ~FontMachine() {
    unsetenv("FONTCONFIG_FILE");
    ResetFontEngine();
  }
  FontMachine(const FontMachine&) = delete;
  FontMachine& operator=(const FontMachine&) = delete;

 private:
  drelk_test::ScratchDir dir_;
  std::string config_;
};

TEST(FontLookup, ArialCyrIsLiberationSansBoldAndNothingIsSaid) {
  ResetFontEngine();
  ::testing::internal::CaptureStderr();
  const SizedFont* font = FindFont(12, 700, false, "Arial Cyr");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(FaceName(font), "Liberation Sans Bold") << "install fonts-liberation2";
  EXPECT_FALSE(IsBuiltInFace(font));
  ResetFontEngine();
}

// The configuration loaded ahead (as a new window starts it) is the one the
// lookups use: made under a machine with DejaVu only, it finds DejaVu even
// though the environment names the full machine again by the first lookup;
// and a load never used goes with the reset.
TEST(FontLookup, TheConfigurationLoadedAheadIsTheOneUsed) {
  {
    const FontMachine machine({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, {});
    LoadFontsAhead();
    LoadFontsAhead();  // already loading: nothing more
    FinishFontsAhead();
  }
  // The machine's reset dropped that load; this one is made under it too.
  const FontMachine machine({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, {});
  LoadFontsAhead();
  FinishFontsAhead();
  unsetenv("FONTCONFIG_FILE");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FaceName(FindFont(12, 700, false, "Arial Cyr")), "DejaVu Sans Bold");
  ::testing::internal::GetCapturedStderr();
  ResetFontEngine();
  EXPECT_EQ(FaceName(FindFont(12, 700, false, "Arial Cyr")), "Liberation Sans Bold");
  ResetFontEngine();
}

// A wait for the load ahead ends while the core is busy with other work: on
// one core beside two threads that never yield, the load still gets its share.
// (A loader of the idle scheduling class waited there for as long as the
// spinning went on: seconds under a parallel build, the fatal box's start
// among the waiters: 2 s and more here, against 50 ms.) The bound is a hang's.
TEST(FontLookup, AWaitForTheLoadAheadEndsBesideABusyCore) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &all)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // threads made from here inherit it
  ResetFontEngine();
  std::atomic<bool> stop{false};
  auto spin = [&stop] {
    while (!stop.load(std::memory_order_relaxed)) {
    }
  };
  std::thread spinners[] = {std::thread(spin), std::thread(spin)};
  const auto start = std::chrono::steady_clock::now();
  LoadFontsAhead();
  FinishFontsAhead();
  const auto took = std::chrono::steady_clock::now() - start;
  stop = true;
  for (std::thread& spinner : spinners) spinner.join();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_LT(took, std::chrono::milliseconds(500))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_EQ(FaceName(FindFont(12, 700, false, "Arial Cyr")), "Liberation Sans Bold");
  ResetFontEngine();
}

struct MachineCase {
  const char* name;
  std::vector<std::string> files;
  std::vector<std::string> latinOnly;
  const char* face;  // what "Arial Cyr" bold is drawn in
  std::string said;  // the line on stderr
};

void PrintTo(const MachineCase& c, std::ostream* out) { *out << c.name; }

class FontLookupOn : public ::testing::TestWithParam<MachineCase> {};

TEST_P(FontLookupOn, AnyFaceWithTheLettersServesAndTheStandInIsSaidOnce) {
  const MachineCase& c = GetParam();
  const FontMachine machine(c.files, c.latinOnly);
  ::testing::internal::CaptureStderr();
  const SizedFont* bold12 = FindFont(12, 700, false, "Arial Cyr");
  const SizedFont* bold20 = FindFont(20, 700, false, "Arial Cyr");
  FindFont(12, 700, false, "Arial Cyr");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
  EXPECT_EQ(FaceName(bold12), c.face);
  EXPECT_EQ(FaceName(bold20), c.face);
  // Whatever was found draws the Cyrillic letters.
  std::vector<std::uint8_t> pixels(200 * 20, 0);
  const PixelTarget target{pixels.data(), 200, 200, 20, 1};
  const std::uint8_t text[] = {0xC6, 0xE8, 0xE7, 0xED, 0xFC};  // "Жизнь"
  DrawText(bold12, text, 5, 0, 0, target, 1, false, 0);
  int ink = 0;
  for (std::uint8_t p : pixels) ink += p;
  EXPECT_GT(ink, 40);
}

const char kNoLiberation[] =
    "drelk: font \"Arial Cyr\" bold: Liberation Sans with Cyrillic letters not found (Debian package "
    "fonts-liberation2); using ";
const char kNoCyrillic[] =
    "drelk: font \"Arial Cyr\" bold: no installed face has Cyrillic letters (Debian package fonts-liberation2 "
    "provides Liberation Sans); using the built-in bitmap face\n";

INSTANTIATE_TEST_SUITE_P(
    Machines, FontLookupOn,
    ::testing::Values(
        MachineCase{"OnlyDejaVuSans", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, {}, "DejaVu Sans Bold",
                    std::string(kNoLiberation) + "DejaVu Sans Bold\n"},
        MachineCase{"OnlyARegularFace", {"DejaVuSans.ttf"}, {}, "DejaVu Sans (made bold)",
                    std::string(kNoLiberation) + "DejaVu Sans (made bold)\n"},
        MachineCase{"OnlyTheSerifHasCyrillic",
                    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"},
                    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
                    "DejaVu Serif Bold",
                    std::string(kNoLiberation) + "DejaVu Serif Bold\n"},
        MachineCase{"LatinOnlyFaces", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
                    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, "the built-in bitmap face", kNoCyrillic},
        MachineCase{"NoFonts", {}, {}, "the built-in bitmap face", kNoCyrillic}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace drelk::platform
