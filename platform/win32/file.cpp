// Files over POSIX: CreateFileA, GetFileSize, ReadFile, WriteFile,
// SetFilePointer, CloseHandle (which closes mappings too, mapping.cpp),
// MoveFileExA and DeleteFileA. Backslashes in names are folder separators,
// so "data\palette.bmp" is data/palette.bmp.
//
// Layer: platform, portable core. Only regular files open: a folder or a
// device gives INVALID_HANDLE_VALUE, as opening one for reading data would on
// the desktop this mirrors.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "platform/diagnostics.h"
#include "platform/replay/replay.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/win32.h"

namespace {

std::string PathOf(LPCSTR name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

struct FileObject {
  int fd = -1;
};

// Every open file, so a stale or foreign handle is refused, never read.
std::unordered_set<FileObject*>& OpenFiles() {
  static std::unordered_set<FileObject*> files;
  return files;
}

FileObject* FileOf(HANDLE handle) {
  auto* file = static_cast<FileObject*>(handle);
  return OpenFiles().count(file) ? file : nullptr;
}

}  // namespace

int drelk::platform::FileDescriptorOf(HANDLE handle) {
  FileObject* file = FileOf(handle);
  return file ? file->fd : -1;
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creation, DWORD,
                   HANDLE) {
  if (!name || !*name) return INVALID_HANDLE_VALUE;
  const std::string path = PathOf(name);
  int flags = O_CLOEXEC;
  const bool read = access & GENERIC_READ;
  const bool write = access & GENERIC_WRITE;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: return INVALID_HANDLE_VALUE;
  }
  // Non-blocking for the open itself: a pipe with no writer would otherwise
  // hold the open for ever before it could be refused. Regular files read
  // and write the same either way; the flag is cleared once that is known.
  // A file opened for reading is what a replay needs to be the same: a
  // session hears of each (platform/replay/replay.h).
  const bool reading = read && !write && creation == OPEN_EXISTING;
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0644);
  if (fd < 0) {
    if (reading) drelk::platform::ReplayFileOpened(name, false, errno, 0);
    return INVALID_HANDLE_VALUE;
  }
  struct stat info {};
  const int status = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
      ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    if (reading) drelk::platform::ReplayFileOpened(name, false, S_ISDIR(info.st_mode) ? EISDIR : ENODEV, 0);
    return INVALID_HANDLE_VALUE;
  }
  if (reading) drelk::platform::ReplayFileOpened(name, true, 0, static_cast<std::uint64_t>(info.st_size));
  auto* file = new (std::nothrow) FileObject;
  if (!file) {
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  file->fd = fd;
  OpenFiles().insert(file);
  return file;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  FileObject* file = FileOf(handle);
  struct stat info {};
  // A size that cannot be told, as tests make it: the readers must refuse.
  if (!file || drelk::platform::ShouldFail("GetFileSize") || ::fstat(file->fd, &info) != 0)
    return INVALID_FILE_SIZE;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, void*) {
  if (read) *read = 0;
  FileObject* file = FileOf(handle);
  if (!file || (!buffer && toRead)) return FALSE;
  auto* out = static_cast<std::uint8_t*>(buffer);
  DWORD done = 0;
  while (done < toRead) {
    const ssize_t n = ::read(file->fd, out + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (read) *read = done;
      return FALSE;
    }
    if (n == 0) break;  // end of file
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, void*) {
  if (written) *written = 0;
  FileObject* file = FileOf(handle);
  if (!file || (!buffer && toWrite)) return FALSE;
  // A full disk, as tests make it: nothing of this call is written.
  if (drelk::platform::ShouldFail("WriteFile")) return FALSE;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  DWORD done = 0;
  while (done < toWrite) {
    const ssize_t n = ::write(file->fd, in + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (written) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  FileObject* file = FileOf(handle);
  if (!file) return drelk::platform::CloseMappingHandle(handle) ? TRUE : FALSE;
  ::close(file->fd);
  OpenFiles().erase(file);
  delete file;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  FileObject* file = FileOf(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  std::int64_t offset = distance;
  if (distanceHigh)
    offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                                       static_cast<std::uint32_t>(distance));
  int whence = 0;
  switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return INVALID_SET_FILE_POINTER;
  }
  const off_t at = ::lseek(file->fd, static_cast<off_t>(offset), whence);
  if (at < 0) return INVALID_SET_FILE_POINTER;
  const auto position = static_cast<std::uint64_t>(at);
  if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
  return static_cast<DWORD>(position & 0xFFFFFFFFu);
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  if (!existing || !*existing || !target || !*target) return FALSE;
  if (drelk::platform::ShouldFail("MoveFileExA")) return FALSE;
  const std::string from = PathOf(existing);
  const std::string to = PathOf(target);
  if (flags & MOVEFILE_REPLACE_EXISTING) return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : FALSE;
  // No replacing: a hard link fails on an existing target, then the old name goes.
  if (::link(from.c_str(), to.c_str()) != 0) return FALSE;
  ::unlink(from.c_str());
  return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
  if (!name || !*name) return FALSE;
  return ::unlink(PathOf(name).c_str()) == 0 ? TRUE : FALSE;
}
