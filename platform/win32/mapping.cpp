// Read-only file mappings: CreateFileMappingA, MapViewOfFile and
// UnmapViewOfFile, with CloseHandle of a mapping.
//
// Layer: platform, portable core. A mapping is a private copy of the file's
// bytes, read once when the mapping is made into memory of its own exact
// size (from the heap, so that the address sanitizer sees its bounds and a
// reader that runs past the file's end is caught in the tests and fuzzers).
// Why not mmap the file itself: on Linux a shared or private mapping of a
// file that another process truncates raises SIGBUS on the next touch of a
// page past the new end, which would kill the program while it reads a wave
// file; catching SIGBUS would take a process-wide signal handler and a jump
// out of arbitrary reading code. The copy costs one read of the file, which
// its readers (the sound bank copies every sample into a sound buffer) pay
// anyway, and gives a view that no other process can change or take away.
// Views count references on the copy: it lives until its mapping handle is
// closed and its last view is unmapped.
//
// Known limits: read-only only; views start at any offset inside the mapping
// (no 64 KiB granularity is asked for).
#include <cerrno>
#include <cstdint>
#include <map>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "platform/win32/file_internal.h"
#include "platform/win32/win32.h"

namespace {

struct Copy {
  std::uint8_t* bytes = nullptr;  // the file's bytes, owned
  std::size_t size = 0;
  int refs = 0;  // the mapping handle and every view
};

struct MappingObject {
  Copy* copy = nullptr;
};

std::unordered_set<MappingObject*>& Mappings() {
  static std::unordered_set<MappingObject*> mappings;
  return mappings;
}

// Every view's address, with the copy it shows. Two views of one place are
// two entries; each unmap takes one.
std::multimap<const void*, Copy*>& Views() {
  static std::multimap<const void*, Copy*> views;
  return views;
}

void Drop(Copy* copy) {
  if (--copy->refs > 0) return;
  delete[] copy->bytes;
  delete copy;
}

// Reads `size` bytes from the file's start into fresh memory.
Copy* CopyOfFile(int fd, std::size_t size) {
  auto* bytes = new (std::nothrow) std::uint8_t[size];
  if (!bytes) return nullptr;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // an error, or the file became shorter meanwhile
    done += static_cast<std::size_t>(n);
  }
  auto* copy = done == size ? new (std::nothrow) Copy : nullptr;
  if (!copy) {
    delete[] bytes;
    return nullptr;
  }
  copy->bytes = bytes;
  copy->size = size;
  copy->refs = 1;
  return copy;
}

}  // namespace

bool drelk::platform::CloseMappingHandle(HANDLE handle) {
  auto* mapping = static_cast<MappingObject*>(handle);
  if (!Mappings().erase(mapping)) return false;
  Drop(mapping->copy);
  delete mapping;
  return true;
}

HANDLE CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES*, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCSTR name) {
  const int fd = drelk::platform::FileDescriptorOf(file);
  if (fd < 0 || protect != PAGE_READONLY || name) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) return nullptr;
  const std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);
  std::uint64_t size = static_cast<std::uint64_t>(sizeHigh) << 32 | sizeLow;
  if (size == 0) size = fileSize;
  // A read-only mapping cannot grow the file.
  if (size > fileSize || size > SIZE_MAX) return nullptr;
  Copy* copy = CopyOfFile(fd, static_cast<std::size_t>(size));
  if (!copy) return nullptr;
  auto* mapping = new (std::nothrow) MappingObject;
  if (!mapping) {
    Drop(copy);
    return nullptr;
  }
  mapping->copy = copy;
  Mappings().insert(mapping);
  return mapping;
}

LPVOID MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t length) {
  auto* mapping = static_cast<MappingObject*>(handle);
  if (!Mappings().count(mapping) || access != FILE_MAP_READ) return nullptr;
  Copy* copy = mapping->copy;
  const std::uint64_t offset = static_cast<std::uint64_t>(offsetHigh) << 32 | offsetLow;
  if (offset >= copy->size || length > copy->size - offset) return nullptr;
  const void* view = copy->bytes + offset;
  ++copy->refs;
  Views().emplace(view, copy);
  // A read-only view; the SDK hands it out as LPVOID all the same.
  return const_cast<void*>(view);
}

BOOL UnmapViewOfFile(LPCVOID address) {
  auto it = Views().find(address);
  if (it == Views().end()) return FALSE;
  Copy* copy = it->second;
  Views().erase(it);
  Drop(copy);
  return TRUE;
}
