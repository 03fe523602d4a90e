// Files over POSIX: CreateFileA, GetFileSize, ReadFile, WriteFile,
// SetFilePointer, SetEndOfFile, CloseHandle (which closes mappings too,
// mapping.cpp), MoveFileExA, DeleteFileA, GetFinalPathNameByHandleA, and the
// last error they leave (GetLastError, FormatMessageA). Backslashes in names
// are folder separators, so "data\palette.bmp" is data/palette.bmp.
//
// Layer: platform, portable core. Only regular files open for reading or
// writing: a folder or a device gives INVALID_HANDLE_VALUE, as opening one
// for data would on the desktop this mirrors. A failed call sets the last
// error from errno.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  bool query = false;  // opened with access 0: tells about the file only
  std::string path;    // as opened, for its final path
};

thread_local DWORD g_lastError = ERROR_SUCCESS;

DWORD ErrorOf(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EISDIR: return ERROR_DIRECTORY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
  }
}

// Sets the last error from errno; for the failure results below.
void FailWithErrno() { g_lastError = ErrorOf(errno); }

// Every open file, so a stale or foreign handle is refused, never read.
std::unordered_set<FileObject*>& OpenFiles() {
  static std::unordered_set<FileObject*> files;
  return files;
}

FileObject* FileOf(HANDLE handle) {
  auto* file = static_cast<FileObject*>(handle);
  if (OpenFiles().count(file)) return file;
  g_lastError = ERROR_INVALID_HANDLE;
  return nullptr;
}

// A file opened for data: a query handle neither reads nor writes.
FileObject* DataFileOf(HANDLE handle) {
  FileObject* file = FileOf(handle);
  if (file && file->query) {
    g_lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  return file;
}

}  // namespace

int drelk::platform::FileDescriptorOf(HANDLE handle) {
  FileObject* file = DataFileOf(handle);
  return file ? file->fd : -1;
}

DWORD GetLastError() { return g_lastError; }

void SetLastError(DWORD error) { g_lastError = error; }

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) return 0;
  const char* text = nullptr;
  switch (messageId) {
    case ERROR_SUCCESS: text = "no error"; break;
    case ERROR_FILE_NOT_FOUND: text = "no such file"; break;
    case ERROR_PATH_NOT_FOUND: text = "no such folder"; break;
    case ERROR_TOO_MANY_OPEN_FILES: text = "too many open files"; break;
    case ERROR_ACCESS_DENIED: text = "access denied"; break;
    case ERROR_INVALID_HANDLE: text = "not an open file"; break;
    case ERROR_NOT_ENOUGH_MEMORY: text = "out of memory"; break;
    case ERROR_WRITE_PROTECT: text = "read-only file system"; break;
    case ERROR_READ_FAULT: text = "read error"; break;
    case ERROR_GEN_FAILURE: text = "input or output error"; break;
    case ERROR_FILE_EXISTS: text = "file exists"; break;
    case ERROR_INVALID_PARAMETER: text = "invalid parameter"; break;
    case ERROR_DISK_FULL: text = "disk full"; break;
    case ERROR_INSUFFICIENT_BUFFER: text = "buffer too small"; break;
    case ERROR_NEGATIVE_SEEK: text = "position before the start"; break;
    case ERROR_FILENAME_EXCED_RANGE: text = "name too long"; break;
    case ERROR_BAD_FILE_TYPE: text = "not a regular file"; break;
    case ERROR_DIRECTORY: text = "a folder"; break;
    case ERROR_CANT_RESOLVE_FILENAME: text = "too many links"; break;
    default: return 0;
  }
  const std::size_t length = std::strlen(text);
  if (length >= size) return 0;
  std::memcpy(buffer, text, length + 1);
  return static_cast<DWORD>(length);
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creation, DWORD,
                   HANDLE templateFile) {
  if (!name || !*name) {
    g_lastError = ERROR_PATH_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = PathOf(name);
  int flags = O_CLOEXEC;
  const bool read = access & GENERIC_READ;
  const bool write = access & GENERIC_WRITE;
  const bool query = !read && !write;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: g_lastError = ERROR_INVALID_PARAMETER; return INVALID_HANDLE_VALUE;
  }
  if (query && creation != OPEN_EXISTING) {
    g_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  // A folder that refuses new files, as tests make it (they run as root,
  // whom no folder's permissions refuse).
  if (creation == CREATE_NEW && drelk::platform::ShouldFail("CreateFileA(CREATE_NEW)")) {
    g_lastError = ERROR_ACCESS_DENIED;
    return INVALID_HANDLE_VALUE;
  }
  // A new file's permissions: the template's, else readable by all.
  mode_t mode = 0644;
  const bool creates = flags & O_CREAT;
  if (creates && templateFile) {
    FileObject* model = FileOf(templateFile);
    struct stat info {};
    if (!model || ::fstat(model->fd, &info) != 0) {
      g_lastError = ERROR_INVALID_HANDLE;
      return INVALID_HANDLE_VALUE;
    }
    mode = info.st_mode & 07777;
  }
  // A file opened for reading is what a replay needs to be the same: a
  // session hears of each (platform/replay/replay.h).
  const bool reading = read && !write && creation == OPEN_EXISTING;
  int fd = -1;
  if (query) {
    // Tells about a file (through a link to its target) or a folder.
    fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  } else {
    // Non-blocking for the open itself: a pipe with no writer would
    // otherwise hold the open for ever before it could be refused. Regular
    // files read and write the same either way; the flag is cleared once
    // that is known.
    fd = ::open(path.c_str(), flags | O_NONBLOCK, mode);
  }
  if (fd < 0) {
    FailWithErrno();
    if (reading) drelk::platform::ReplayFileOpened(name, false, errno, 0);
    return INVALID_HANDLE_VALUE;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    FailWithErrno();
    ::close(fd);
    if (reading) drelk::platform::ReplayFileOpened(name, false, ENODEV, 0);
    return INVALID_HANDLE_VALUE;
  }
  if (!query) {
    const int status = ::fcntl(fd, F_GETFL);
    if (!S_ISREG(info.st_mode)) {
      g_lastError = S_ISDIR(info.st_mode) ? ERROR_DIRECTORY : ERROR_BAD_FILE_TYPE;
      ::close(fd);
      if (reading) drelk::platform::ReplayFileOpened(name, false, S_ISDIR(info.st_mode) ? EISDIR : ENODEV, 0);
      return INVALID_HANDLE_VALUE;
    }
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
      FailWithErrno();
      ::close(fd);
      if (reading) drelk::platform::ReplayFileOpened(name, false, ENODEV, 0);
      return INVALID_HANDLE_VALUE;
    }
    if (reading) drelk::platform::ReplayFileOpened(name, true, 0, static_cast<std::uint64_t>(info.st_size));
    // The umask may have taken bits the template has: a copy keeps them.
    if (creates && templateFile && (info.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
      FailWithErrno();
      ::close(fd);
      return INVALID_HANDLE_VALUE;
    }
  }
  auto* file = new (std::nothrow) FileObject;
  if (!file) {
    ::close(fd);
    g_lastError = ERROR_NOT_ENOUGH_MEMORY;
    return INVALID_HANDLE_VALUE;
  }
  file->fd = fd;
  file->query = query;
  file->path = path;
  OpenFiles().insert(file);
  return file;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  FileObject* file = FileOf(handle);
  struct stat info {};
  // A size that cannot be told, as tests make it: the readers must refuse.
  if (!file) return INVALID_FILE_SIZE;
  if (drelk::platform::ShouldFail("GetFileSize")) {
    g_lastError = ERROR_GEN_FAILURE;
    return INVALID_FILE_SIZE;
  }
  if (::fstat(file->fd, &info) != 0) {
    FailWithErrno();
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, void*) {
  if (read) *read = 0;
  FileObject* file = DataFileOf(handle);
  if (!file) return FALSE;
  if (!buffer && toRead) {
    g_lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  auto* out = static_cast<std::uint8_t*>(buffer);
  DWORD done = 0;
  while (done < toRead) {
    const ssize_t n = ::read(file->fd, out + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      FailWithErrno();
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
  FileObject* file = DataFileOf(handle);
  if (!file) return FALSE;
  if (!buffer && toWrite) {
    g_lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // A full disk, as tests make it: nothing of this call is written.
  if (drelk::platform::ShouldFail("WriteFile")) {
    g_lastError = ERROR_DISK_FULL;
    return FALSE;
  }
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  DWORD done = 0;
  while (done < toWrite) {
    const ssize_t n = ::write(file->fd, in + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0)
        FailWithErrno();
      else
        g_lastError = ERROR_DISK_FULL;
      if (written) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  auto* file = static_cast<FileObject*>(handle);
  if (!OpenFiles().count(file)) {
    if (drelk::platform::CloseMappingHandle(handle)) return TRUE;
    g_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  ::close(file->fd);
  OpenFiles().erase(file);
  delete file;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  FileObject* file = DataFileOf(handle);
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
    default: g_lastError = ERROR_INVALID_PARAMETER; return INVALID_SET_FILE_POINTER;
  }
  const off_t at = ::lseek(file->fd, static_cast<off_t>(offset), whence);
  if (at < 0) {
    g_lastError = errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorOf(errno);
    return INVALID_SET_FILE_POINTER;
  }
  const auto position = static_cast<std::uint64_t>(at);
  if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
  return static_cast<DWORD>(position & 0xFFFFFFFFu);
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  if (!existing || !*existing || !target || !*target) {
    g_lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  if (drelk::platform::ShouldFail("MoveFileExA")) {
    g_lastError = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  const std::string from = PathOf(existing);
  const std::string to = PathOf(target);
  if (flags & MOVEFILE_REPLACE_EXISTING) {
    if (::rename(from.c_str(), to.c_str()) == 0) return TRUE;
    FailWithErrno();
    return FALSE;
  }
  // No replacing: a hard link fails on an existing target, then the old name goes.
  if (::link(from.c_str(), to.c_str()) != 0) {
    FailWithErrno();
    return FALSE;
  }
  ::unlink(from.c_str());
  return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
  if (!name || !*name) {
    g_lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  if (::unlink(PathOf(name).c_str()) == 0) return TRUE;
  FailWithErrno();
  return FALSE;
}

BOOL SetEndOfFile(HANDLE handle) {
  FileObject* file = DataFileOf(handle);
  if (!file) return FALSE;
  const off_t at = ::lseek(file->fd, 0, SEEK_CUR);
  if (at >= 0 && ::ftruncate(file->fd, at) == 0) return TRUE;
  FailWithErrno();
  return FALSE;
}

DWORD GetFinalPathNameByHandleA(HANDLE handle, LPSTR path, DWORD size, DWORD flags) {
  FileObject* file = FileOf(handle);
  if (!file) return 0;
  if (flags != FILE_NAME_NORMALIZED || (!path && size)) {
    g_lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  // The path as opened, resolved now; a file renamed since gives its old
  // name's resolution, or fails when nothing is there any more.
  char* real = ::realpath(file->path.c_str(), nullptr);
  if (!real) {
    FailWithErrno();
    return 0;
  }
  const std::size_t length = std::strlen(real);
  DWORD result = 0;
  if (length >= UINT32_MAX) {
    g_lastError = ERROR_FILENAME_EXCED_RANGE;
  } else if (length + 1 > size) {
    g_lastError = ERROR_INSUFFICIENT_BUFFER;
    result = static_cast<DWORD>(length + 1);
  } else {
    std::memcpy(path, real, length + 1);
    result = static_cast<DWORD>(length);
  }
  std::free(real);
  return result;
}
