// Files as the system opens them: names with backslashes as folder
// separators, only regular files, sizes, and reads at and past the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/win32.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_fixture.h"

namespace {

// Each test runs in a fresh folder of its own, holding data/x.txt.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.Enter();
    ASSERT_EQ(mkdir("data", 0755), 0);
    std::FILE* f = std::fopen("data/x.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("hello, file", f);  // 11 bytes
    std::fclose(f);
  }
  void TearDown() override { scratch_.Leave(); }

  static HANDLE OpenForReading(const char* name) {
    return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  drelk_test::ScratchDir scratch_;
};

TEST_F(Files, BackslashesAreFolderSeparators) {
  for (const char* name : {"data\\x.txt", "data/x.txt", ".\\data\\x.txt"}) {
    SCOPED_TRACE(name);
    HANDLE file = OpenForReading(name);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 11u);
    EXPECT_TRUE(CloseHandle(file));
  }
}

TEST_F(Files, OnlyExistingRegularFilesOpen) {
  for (const char* name : {"data", "data\\", ".", "data\\missing.txt", "missing\\x.txt", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenForReading(name), INVALID_HANDLE_VALUE);
  }
  EXPECT_EQ(OpenForReading(nullptr), INVALID_HANDLE_VALUE);
  // A folder cannot be made into a file either.
  EXPECT_EQ(CreateFileA("data", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
}

TEST_F(Files, DevicesAndPipesAreRefusedWithoutWaiting) {
  // A pipe has no writer here: opening it the ordinary way would wait for
  // one for ever.
  ASSERT_EQ(mkfifo("data/pipe", 0644), 0);
  const shell_test::Watchdog watchdog("CreateFileA on a pipe");
  for (const char* name : {"data\\pipe", "/dev/null", "/dev/zero"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenForReading(name), INVALID_HANDLE_VALUE);
  }
}

TEST_F(Files, ReadsStopAtTheEndOfTheFile) {
  HANDLE file = OpenForReading("data\\x.txt");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 11u);
  EXPECT_EQ(high, 0u);

  char buffer[32] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, 5, &read, nullptr));
  EXPECT_EQ(read, 5u);
  EXPECT_EQ(std::string(buffer, read), "hello");
  // More asked than is left: what is left, and success.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 6u);
  EXPECT_EQ(std::string(buffer, read), ", file");
  // At the end: success with nothing read.
  read = 123;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  // Reading does not change the size.
  EXPECT_EQ(GetFileSize(file, nullptr), 11u);
  EXPECT_TRUE(CloseHandle(file));
}

TEST_F(Files, ClosedOrForeignHandlesAreRefused) {
  HANDLE file = OpenForReading("data\\x.txt");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(file));
  char buffer[4];
  DWORD read = 7;
  EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
}

TEST_F(Files, WrittenFileReadsBack) {
  HANDLE file = CreateFileA("data\\new.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const char bytes[] = {'B', 'M', 0, 1, 2};
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes, sizeof bytes, &written, nullptr));
  EXPECT_EQ(written, sizeof bytes);
  ASSERT_TRUE(CloseHandle(file));

  // CREATE_ALWAYS over an existing file starts it afresh.
  file = CreateFileA("data\\new.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteFile(file, bytes, 2, &written, nullptr));
  ASSERT_TRUE(CloseHandle(file));

  file = OpenForReading("data/new.bin");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(file, nullptr), 2u);
  EXPECT_TRUE(CloseHandle(file));
}

}  // namespace
