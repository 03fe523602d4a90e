// Read-only file mappings: whole-file views that outlive their handles, the
// sizes that cannot be mapped, and a view that stays readable when the file
// is truncated or rewritten underneath (a plain mmap of the file would kill
// the reader with SIGBUS on the truncated pages).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wave_files.h"

namespace {

class Mappings : public ::testing::Test {
 protected:
  void SetUp() override { scratch_.Enter(); }
  void TearDown() override { scratch_.Leave(); }

  static HANDLE Open(const char* name) {
    return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  }

  // The file's bytes: 64 KiB and a bit, so the view spans several pages.
  static std::vector<std::uint8_t> Pattern() {
    std::vector<std::uint8_t> bytes(65536 + 123);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return bytes;
  }

  // Maps the whole file and closes both handles, as WaveFile does.
  static const std::uint8_t* MapWhole(const char* name) {
    HANDLE file = Open(name);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, GetFileSize(file, nullptr), nullptr);
    EXPECT_TRUE(CloseHandle(file));
    if (!mapping) return nullptr;
    auto* view = static_cast<const std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    EXPECT_TRUE(CloseHandle(mapping));
    return view;
  }

  drelk_test::ScratchDir scratch_;
};

TEST_F(Mappings, ViewHoldsTheWholeFileAfterItsHandlesAreClosed) {
  const auto bytes = Pattern();
  ASSERT_TRUE(drelk_test::WriteBytes("f.bin", bytes));
  const std::uint8_t* view = MapWhole("f.bin");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::memcmp(view, bytes.data(), bytes.size()), 0);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));  // already gone
}

TEST_F(Mappings, ViewSurvivesTruncationAndRewritingUnderneath) {
  const auto bytes = Pattern();
  ASSERT_TRUE(drelk_test::WriteBytes("f.bin", bytes));
  const std::uint8_t* view = MapWhole("f.bin");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(truncate("f.bin", 10), 0);
  EXPECT_EQ(std::memcmp(view, bytes.data(), bytes.size()), 0);
  ASSERT_TRUE(drelk_test::WriteBytes("f.bin", std::vector<std::uint8_t>(bytes.size(), 0xEE)));
  EXPECT_EQ(std::memcmp(view, bytes.data(), bytes.size()), 0);
  EXPECT_TRUE(UnmapViewOfFile(view));
}

TEST_F(Mappings, SizesThatCannotBeMapped) {
  ASSERT_TRUE(drelk_test::WriteBytes("empty.bin", {}));
  ASSERT_TRUE(drelk_test::WriteBytes("ten.bin", std::vector<std::uint8_t>(10, 1)));
  struct Case {
    const char* file;
    DWORD protect;
    DWORD size;
    bool maps;
  } cases[] = {
      {"empty.bin", PAGE_READONLY, 0, false},  // nothing to map
      {"ten.bin", PAGE_READONLY, 11, false},   // past the end: a read-only mapping cannot grow it
      {"ten.bin", 0x04, 0, false},             // PAGE_READWRITE is not offered
      {"ten.bin", PAGE_READONLY, 0, true},
      {"ten.bin", PAGE_READONLY, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " size " + std::to_string(c.size));
    HANDLE file = Open(c.file);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, c.protect, 0, c.size, nullptr);
    EXPECT_EQ(mapping != nullptr, c.maps);
    EXPECT_TRUE(CloseHandle(file));
    if (mapping) {
      EXPECT_TRUE(CloseHandle(mapping));
    }
  }
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
}

TEST_F(Mappings, ViewsInsideTheMappingOnlyAndEachUnmappedOnItsOwn) {
  ASSERT_TRUE(drelk_test::WriteBytes("ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  HANDLE file = Open("ten.bin");
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  CloseHandle(file);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 10, 0), nullptr);  // offset at the end
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4, 7), nullptr);   // runs past the end
  EXPECT_EQ(MapViewOfFile(mapping, 0x0002, 0, 0, 0), nullptr);          // FILE_MAP_WRITE
  auto* tail = static_cast<const std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4, 6));
  auto* first = static_cast<const std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  auto* second = static_cast<const std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(tail, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(tail[0], 4);
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_FALSE(CloseHandle(mapping));
  EXPECT_TRUE(UnmapViewOfFile(first));
  EXPECT_TRUE(UnmapViewOfFile(tail));
  // One view of the same bytes is still out: they are still readable.
  EXPECT_EQ(second[9], 9);
  EXPECT_TRUE(UnmapViewOfFile(second));
  int local = 0;
  EXPECT_FALSE(UnmapViewOfFile(&local));
}

}  // namespace
