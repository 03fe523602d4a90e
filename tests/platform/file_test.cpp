// Files as the system opens them: names with backslashes as folder
// separators, only regular files, sizes, reads at and past the end, the file
// pointer, renames with and without replacing, and deletes.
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
  // The scratch folder has to be entered first, because every relative name in these tests starts
  // from the current folder. The file is written with the C library, so the setup does not depend
  // on the calls under test.
  void SetUp() override {
    scratch_.Enter();
    ASSERT_EQ(mkdir("data", 0755), 0);
    std::FILE* f = std::fopen("data/x.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("hello, file", f);  // 11 bytes
    std::fclose(f);
  }
  void TearDown() override { scratch_.Leave(); }

  // Failure is INVALID_HANDLE_VALUE, not null. The caller closes what it gets.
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
    // The size shows that every spelling reached the same file and not just some file.
    EXPECT_EQ(GetFileSize(file, nullptr), 11u);
    EXPECT_TRUE(CloseHandle(file));
  }
}

TEST_F(Files, OnlyExistingRegularFilesOpen) {
  // A folder with and without its separator, the current folder, a missing file, a missing folder
  // and an empty name: all fail in the same way for the caller.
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
  // Stands guard until the end of the test, so it covers every open below should one of them
  // block.
  const shell_test::Watchdog watchdog("CreateFileA on a pipe");
  // The two devices would open at once and without waiting, so they are refused for what they are:
  // neither is a regular file.
  for (const char* name : {"data\\pipe", "/dev/null", "/dev/zero"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenForReading(name), INVALID_HANDLE_VALUE);
  }
}

TEST_F(Files, ReadsStopAtTheEndOfTheFile) {
  HANDLE file = OpenForReading("data\\x.txt");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Not zero at first, so the check proves that the high half of the size is written.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 11u);
  EXPECT_EQ(high, 0u);

  char buffer[32] = {};
  DWORD read = 0;
  // Each read goes on where the last one stopped: 5 bytes, then the 6 that are left of 11, then
  // none.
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
  // The end of the file is told by the count alone, since the call still returns true. A loop that
  // tests only the result would never finish.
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
  // Starts at 7 to show that a failed read still sets the count to zero.
  DWORD read = 7;
  EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  // The handle's value is still held after the close, and each call must recognise it as no longer
  // open; a second CloseHandle fails as well.
  EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
}

TEST_F(Files, WrittenFileReadsBack) {
  HANDLE file = CreateFileA("data\\new.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The zero in the middle must not end the write: five bytes go out, counted by the size given
  // and not as text.
  const char bytes[] = {'B', 'M', 0, 1, 2};
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes, sizeof bytes, &written, nullptr));
  EXPECT_EQ(written, sizeof bytes);
  ASSERT_TRUE(CloseHandle(file));

  // CREATE_ALWAYS over an existing file starts it afresh.
  file = CreateFileA("data\\new.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Two bytes over a file of five: had the old contents stayed, the size below would still be 5.
  ASSERT_TRUE(WriteFile(file, bytes, 2, &written, nullptr));
  ASSERT_TRUE(CloseHandle(file));

  // Made with a backslash and opened with a slash: both name one file inside data.
  file = OpenForReading("data/new.bin");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(file, nullptr), 2u);
  EXPECT_TRUE(CloseHandle(file));
}

TEST_F(Files, FilePointerMovesFromTheStartTheCurrentPlaceOrTheEnd) {
  HANDLE file = OpenForReading("data\\x.txt");  // "hello, file"
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A move and what must follow it. The moves share one handle, so each starts from where the read
  // after the previous one left the pointer.
  struct Move {
    LONG distance;
    DWORD method;
    DWORD position;  // INVALID_SET_FILE_POINTER: refused, the place kept
    char next;       // the byte read there
  };
  // Traced: 7 reads f and leaves 8; back 3 is 5, the comma; 4 before the end at 11 is 7 again,
  // leaving 8. Back 20 would be negative and is refused, so i is read at 8. From 0 the h leaves 1,
  // where the refused -1 reads e, and the unknown method 9 leaves 2, which reads l.
  for (const Move& m : {Move{7, FILE_BEGIN, 7, 'f'}, Move{-3, FILE_CURRENT, 5, ','}, Move{-4, FILE_END, 7, 'f'},
                        Move{-20, FILE_CURRENT, INVALID_SET_FILE_POINTER, 'i'}, Move{0, FILE_BEGIN, 0, 'h'},
                        Move{-1, FILE_BEGIN, INVALID_SET_FILE_POINTER, 'e'}, Move{2, 9, INVALID_SET_FILE_POINTER, 'l'}}) {
    SCOPED_TRACE(std::to_string(m.distance) + " by " + std::to_string(m.method));
    EXPECT_EQ(SetFilePointer(file, m.distance, nullptr, m.method), m.position);
    char c = 0;
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, &c, 1, &read, nullptr));
    EXPECT_EQ(c, m.next);
  }
  // With the high part: a 64-bit move, the new position's high part back in it.
  LONG high = 0;
  // Zero in the high part and 3 in the low part is simply position 3.
  EXPECT_EQ(SetFilePointer(file, 3, &high, FILE_BEGIN), 3u);
  EXPECT_EQ(high, 0);
  high = -1;  // -1 as 64 bits: one byte back
  // Both halves together make -1, so 3 becomes 2. A high part left at 0 would have made the low
  // half a move of almost 4 GB forwards.
  EXPECT_EQ(SetFilePointer(file, -1, &high, FILE_CURRENT), 2u);
  EXPECT_EQ(high, 0);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
}

TEST_F(Files, RenamesReplaceOnlyWhenAskedAndDeletesRemove) {
  // A missing file gives an empty string just as an empty file does, so the checks that a name is
  // gone use access instead.
  auto contents = [](const char* name) {
    std::string text;
    if (std::FILE* f = std::fopen(name, "rb")) {
      // The character is kept in an int, because EOF has to stay different from every byte value.
      for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
      std::fclose(f);
    }
    return text;
  };
  auto write = [](const char* name, const char* text) {
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  };
  write("data/y.txt", "other");
  // Without the flag an existing target stays, and so does the source.
  EXPECT_FALSE(MoveFileExA("data\\x.txt", "data\\y.txt", 0));
  EXPECT_EQ(contents("data/x.txt"), "hello, file");
  EXPECT_EQ(contents("data/y.txt"), "other");
  // With it the target is replaced and the source name goes.
  EXPECT_TRUE(MoveFileExA("data\\x.txt", "data\\y.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(contents("data/y.txt"), "hello, file");
  EXPECT_EQ(access("data/x.txt", F_OK), -1);
  // Without the flag onto a free name: moved.
  EXPECT_TRUE(MoveFileExA("data\\y.txt", "data\\z.txt", 0));
  EXPECT_EQ(contents("data/z.txt"), "hello, file");
  EXPECT_EQ(access("data/y.txt", F_OK), -1);
  // The flag allows an existing target to be replaced; it does not make up for a missing source or
  // an empty name.
  EXPECT_FALSE(MoveFileExA("data\\missing.txt", "data\\w.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(MoveFileExA("", "data\\w.txt", MOVEFILE_REPLACE_EXISTING));

  EXPECT_TRUE(DeleteFileA("data\\z.txt"));
  EXPECT_EQ(access("data/z.txt", F_OK), -1);
  // The name is already gone, so a second delete reports failure.
  EXPECT_FALSE(DeleteFileA("data\\z.txt"));
  EXPECT_FALSE(DeleteFileA(""));
}

}  // namespace

namespace {

// ---- The last error a failed call leaves, and its words ---------------------

struct ErrorCase {
  // One row of the table below: how to open, the error code that must be left and the text for
  // that code. The name becomes the end of the test's name.
  const char* name;
  const char* path;
  DWORD access;
  DWORD creation;
  DWORD error;
  const char* words;
};

// Inherits the folder and data/x.txt from Files, so the rows can count on both being there.
class FileErrors : public Files, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FileErrors, FailedOpensSayWhy) {
  const ErrorCase& c = GetParam();
  // Cleared first, so the code read afterwards was left by this open and not by an earlier call.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CreateFileA(c.path, c.access, 0, nullptr, c.creation, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), c.error);
  // Filled beforehand, so text that was never written would not pass for the right words.
  char words[64] = "unchanged";
  ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                           words, sizeof words, nullptr),
            0u);
  EXPECT_STREQ(words, c.words);
}

// A missing folder gives the same error as a missing file. The path error is for a name that goes
// through a regular file as if it were a folder, as data/x.txt/y does.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileErrors,
    ::testing::Values(ErrorCase{"Missing", "data\\missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND,
                                "no such file"},
                      ErrorCase{"MissingFolder", "nothere/x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND,
                                "no such file"},
                      ErrorCase{"ThroughAFile", "data/x.txt/y", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND,
                                "no such folder"},
                      ErrorCase{"AFolder", "data", GENERIC_READ, OPEN_EXISTING, ERROR_DIRECTORY, "a folder"},
                      ErrorCase{"ADevice", "/dev/null", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_FILE_TYPE,
                                "not a regular file"},
                      ErrorCase{"NewOverAnOldOne", "data/x.txt", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS,
                                "file exists"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Files, FormatMessageRefusesUnknownCodesAndShortBuffers) {
  char words[16] = "kept";
  // A code without a text returns 0, which is how a caller tells failure from a message.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, words, sizeof words, nullptr), 0u);
  // "no such file" and its zero take 13 bytes.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, words, 12, nullptr), 0u);
  // Holds after both refusals: a buffer of 12 is one too short, and the call writes nothing into
  // it, not even a shortened text.
  EXPECT_STREQ(words, "kept");
  // The exact fit. The returned length is 12 because it leaves out the closing zero.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, words, 13, nullptr), 12u);
  EXPECT_STREQ(words, "no such file");
}

// ---- New files never through a link; final paths; a template's mode --------

TEST_F(Files, CreateNewNeverFollowsALink) {
  // A link's target is read from the folder the link is in, so x.txt here means data/x.txt.
  ASSERT_EQ(symlink("x.txt", "data/link.txt"), 0);
  // The harder case: nothing exists at the target, so a create that followed the link would
  // succeed and make a file there.
  ASSERT_EQ(symlink("absent.txt", "data/dangling.txt"), 0);
  for (const char* name : {"data/link.txt", "data/dangling.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  }
  struct stat info {};
  // Nothing appeared at the dangling link's target, and the size below shows that the other link's
  // target was not emptied.
  EXPECT_NE(lstat("data/absent.txt", &info), 0);
  HANDLE file = OpenForReading("data/x.txt");
  EXPECT_EQ(GetFileSize(file, nullptr), 11u);
  CloseHandle(file);
}

TEST_F(Files, QueryHandlesGiveTheFinalPathAndNeitherReadNorWrite) {
  ASSERT_EQ(symlink("data/x.txt", "link.txt"), 0);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The scratch folder may itself be reached through a link, and the final path has every link
  // resolved, so the expected text is built from the resolved folder. The result of realpath is
  // allocated and has to be freed.
  char* real = realpath(here, nullptr);
  ASSERT_NE(real, nullptr);
  const std::string expected = std::string(real) + "/data/x.txt";
  std::free(real);
  // An access of 0 asks for neither reading nor writing: the handle serves for questions about the
  // file, here opened through a link.
  HANDLE query = CreateFileA("link.txt", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(query, INVALID_HANDLE_VALUE);
  char path[4096];
  // On success the length leaves out the closing zero. A buffer that is too small gets the length
  // plus one instead, so a result larger than the buffer means that nothing usable was written.
  EXPECT_EQ(GetFinalPathNameByHandleA(query, path, sizeof path, FILE_NAME_NORMALIZED), expected.size());
  EXPECT_EQ(std::string(path), expected);
  // Too small: the size needed, the zero included.
  EXPECT_EQ(GetFinalPathNameByHandleA(query, path, 4, FILE_NAME_NORMALIZED), expected.size() + 1);
  char byte = 0;
  DWORD done = 0;
  EXPECT_FALSE(ReadFile(query, &byte, 1, &done, nullptr));
  EXPECT_FALSE(WriteFile(query, &byte, 1, &done, nullptr));
  // This is the error from WriteFile, the later of the two refused calls. The size can still be
  // asked, as the next check shows.
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetFileSize(query, nullptr), 11u);
  EXPECT_TRUE(CloseHandle(query));
  // Only opening what is there: a query creates nothing.
  EXPECT_EQ(CreateFileA("new.txt", 0, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(Files, ATemplateGivesANewFileItsPermissions) {
  ASSERT_EQ(chmod("data/x.txt", 0600), 0);
  // A known mask makes the plain file's mode predictable: 0666 without 0022 is 0644. The mask
  // belongs to the whole process, so the old one is kept and put back once the files are made.
  const mode_t before = umask(0022);
  HANDLE model = CreateFileA("data/x.txt", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(model, INVALID_HANDLE_VALUE);
  HANDLE copy = CreateFileA("data/copy.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, model);
  HANDLE plain = CreateFileA("data/plain.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  // Changed while model is open, so the third file shows that the permissions are read when the
  // new file is made and not when the template was opened.
  ASSERT_EQ(chmod("data/x.txt", 0664), 0);
  // The umask takes nothing a template gives.
  HANDLE wide = CreateFileA("data/wide.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, model);
  umask(before);
  ASSERT_NE(copy, INVALID_HANDLE_VALUE);
  ASSERT_NE(plain, INVALID_HANDLE_VALUE);
  ASSERT_NE(wide, INVALID_HANDLE_VALUE);
  for (HANDLE h : {model, copy, plain, wide}) CloseHandle(h);
  struct stat info {};
  ASSERT_EQ(stat("data/copy.txt", &info), 0);
  // 07777 drops the bits for the file's type and keeps the permission bits with setuid, setgid and
  // sticky.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(stat("data/plain.txt", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  ASSERT_EQ(stat("data/wide.txt", &info), 0);
  // With the mask applied this would be 0644; the group's write bit shows that it was not.
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

TEST_F(Files, SetEndOfFileCutsAtThePosition) {
  // OPEN_EXISTING keeps the 11 bytes; CREATE_ALWAYS would have emptied the file and left nothing
  // to cut.
  HANDLE file = CreateFileA("data/x.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The pointer decides where the file ends, so it has to be moved before SetEndOfFile: at 5 the
  // first five bytes stay and six go.
  EXPECT_EQ(SetFilePointer(file, 5, nullptr, FILE_BEGIN), 5u);
  EXPECT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, nullptr), 5u);
  CloseHandle(file);
}

}  // namespace
