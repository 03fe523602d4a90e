// Palette and bitmap files; see bitmap.h.
//
// Layer: system (display). Every reader of a file's bytes here checks what
// the header says against the bytes the file holds before it uses it.
#include "display/bitmap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/fatal.h"
#include "display/colors.h"
#include "display/display.h"
#include "display/screen.h"
#include "display/surface_desc.h"
#include "platform/gdi/gdi.h"

PALETTEENTRY PaletteEntries[256] = {};

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
// The platform's largest surface side.
constexpr std::int64_t kMaxSide = 16384;
// A run-length header claims any size in a few bytes: such pictures are
// capped by their pixels (the area of 4096 x 4096) before a surface is
// made. Uncompressed pixels are bounded by the file's size instead.
constexpr std::int64_t kMaxRunLengthPixels = std::int64_t{4096} * 4096;
// The largest file worth reading: the largest surface at 32 bits, with a
// header and a full table.
constexpr std::int64_t kMaxBytes = kMaxSide * kMaxSide * 4 + 64 * 1024;
// The info header, bit-field masks and a full colour table fit in this.
constexpr std::uint32_t kHeadMax = 124 + 12 + 256 * 4;
// The pixels are read in bands of about this many bytes.
constexpr std::uint32_t kBandBytes = 64 * 1024;

std::uint32_t U16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }

void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// Notes why a file is refused, for the fatal report the caller may make.
void Refuse(const char* fileName, const char* cause) { NoteFailureCause(fileName, cause); }

// The words for the last error of a failed file call.
void RefuseWithLastError(const char* fileName) {
  char words[128];
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                      words, sizeof words, nullptr))
    std::snprintf(words, sizeof words, "error %u", static_cast<unsigned>(GetLastError()));
  Refuse(fileName, words);
}

// What the header says about where things lie, offsets from the start of
// the info header (the byte after the 14-byte file header).
struct BitmapShape {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: top-down
  std::uint32_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint64_t tableAt = 0;
  std::uint64_t tableEntries = 0;
  std::uint64_t entryBytes = 4;
  std::uint64_t pixelsAt = 0;
  std::uint64_t pixelBytes = 0;  // 0 for run-length pixels, whose size the header does not bind
  std::uint64_t stride = 0;      // bytes a row, uncompressed pixels only
};

// The info header sizes the drawing code reads: OS/2's 12 bytes, the
// 40-byte header and those that extend it (masks 52, alpha 56, V4 108, V5
// 124). OS/2's 64-byte second header is not among them.
bool KnownHeaderSize(std::uint32_t size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Reads the header in the first `bytes` bytes at info. Null when it can be
// used; otherwise the cause in words, in `why` (a buffer of 64 bytes). A
// picture's header must describe pixels the drawing code draws; the palette
// file's is read only for where its table lies.
const char* ReadShape(const std::uint8_t* info, std::uint64_t bytes, BitmapShape* out, char* why, bool picture) {
  if (bytes < 12) return "truncated";
  BitmapShape s;
  const std::uint32_t size = U32(info);
  std::uint64_t colorsUsed = 0;
  if (picture ? !KnownHeaderSize(size) : size != 12 && (size < 40 || size > 124)) {
    std::snprintf(why, 64, "header size %u", static_cast<unsigned>(size));
    return why;
  }
  if (bytes < size) return "truncated";
  if (size == 12) {
    s.width = U16(info + 4);
    s.height = U16(info + 6);
    s.bitCount = U16(info + 10);
    s.entryBytes = 3;
  } else {
    s.width = static_cast<std::int32_t>(U32(info + 4));
    s.height = static_cast<std::int32_t>(U32(info + 8));
    s.bitCount = U16(info + 14);
    s.compression = U32(info + 16);
    colorsUsed = U32(info + 32);
  }
  // The bit counts a picture is drawn from; BI_RGB, the two run-length
  // forms and bit fields (JPEG, PNG and alpha bit fields are not drawn).
  const std::uint32_t b = s.bitCount;
  const std::int64_t rows = s.height < 0 ? -s.height : s.height;
  const bool runLength = s.compression == BI_RLE8 || s.compression == BI_RLE4;
  if (picture) {
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) {
      std::snprintf(why, 64, "bit count %u", static_cast<unsigned>(b));
      return why;
    }
    if (s.compression > BI_BITFIELDS) {
      std::snprintf(why, 64, "compression %u", static_cast<unsigned>(s.compression));
      return why;
    }
    if (s.width < 1 || rows < 1) return "no pixels";
    if (s.width > kMaxSide || rows > kMaxSide || (runLength && s.width * rows > kMaxRunLengthPixels))
      return "too large";
  }
  // Bit-field masks follow a 40-byte header; the larger headers hold them.
  s.tableAt = size + (size == 40 && s.compression == BI_BITFIELDS ? 12 : 0);
  s.tableEntries = colorsUsed ? colorsUsed : (s.bitCount <= 8 ? (1u << s.bitCount) : 0);
  s.pixelsAt = s.tableAt + s.tableEntries * s.entryBytes;
  if (!runLength) {
    const std::uint64_t stride = ((static_cast<std::uint64_t>(s.width < 0 ? 0 : s.width) * s.bitCount + 31) / 32) * 4;
    s.pixelBytes = stride * static_cast<std::uint64_t>(rows);
    s.stride = stride;
  }
  *out = s;
  return nullptr;
}

HANDLE OpenForReading(const char* fileName) {
  return CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The file's size, or -1 when it cannot be told.
std::int64_t SizeOf(HANDLE file) {
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE || high != 0) return -1;
  return low;
}

bool ReadAt(HANDLE file, std::uint32_t offset, void* buffer, std::uint32_t bytes) {
  DWORD read = 0;
  return SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == offset &&
         ReadFile(file, buffer, bytes, &read, nullptr) && read == bytes;
}

// Writes go through this: the first failure sticks, later writes are skipped.
struct Writer {
  HANDLE file;
  bool ok = true;
  void Write(const void* bytes, std::size_t count) {
    DWORD written = 0;
    ok = ok && WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count;
  }
};

// Uncompressed pixels are read a band of rows at a time, each band drawn as
// a bitmap of its own behind a copy of the header: the file is read once,
// through a buffer that stays in the cache, and no copy of the whole file is
// made. Null when drawn, else the cause.
const char* DrawInBands(HANDLE file, const std::uint8_t* head, const BitmapShape& shape, HDC dc) {
  const auto width = static_cast<int>(shape.width);
  const auto rows = static_cast<int>(shape.height < 0 ? -shape.height : shape.height);
  const bool topDown = shape.height < 0;
  const auto headerBytes = static_cast<std::uint32_t>(shape.pixelsAt);
  const auto stride = static_cast<std::uint32_t>(shape.stride);
  const int bandRows = static_cast<int>(std::clamp<std::uint32_t>(kBandBytes / stride, 1, static_cast<std::uint32_t>(rows)));
  std::unique_ptr<std::uint8_t[]> band(new (std::nothrow) std::uint8_t[headerBytes + static_cast<std::size_t>(bandRows) * stride]);
  if (!band) return "out of memory";
  std::memcpy(band.get(), head, headerBytes);
  for (int first = 0; first < rows; first += bandRows) {
    const int n = std::min(bandRows, rows - first);
    const std::uint32_t count = static_cast<std::uint32_t>(n) * stride;
    if (!ReadAt(file, static_cast<std::uint32_t>(kFileHeaderBytes + headerBytes + static_cast<std::uint64_t>(first) * stride),
                band.get() + headerBytes, count))
      return "cannot be read";
    // The band's own height, in the header's field; its place in the picture.
    if (U32(head) == 12)
      Put16(band.get() + 6, static_cast<std::uint32_t>(n));
    else
      Put32(band.get() + 8, static_cast<std::uint32_t>(topDown ? -n : n));
    const int top = topDown ? first : rows - first - n;
    if (!StretchDIBits(dc, 0, top, width, n, 0, 0, width, n, band.get() + headerBytes,
                       reinterpret_cast<const BITMAPINFO*>(band.get()), DIB_RGB_COLORS, SRCCOPY, headerBytes + count))
      return "not drawable";
  }
  return nullptr;
}

// Anything else (run-length pixels, a table past the first bytes) is read
// whole and drawn in one call. Null when drawn, else the cause.
const char* DrawWhole(HANDLE file, std::uint32_t bytes, const BitmapShape& shape, HDC dc) {
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bytes]);
  if (!buffer) return "out of memory";
  if (!ReadAt(file, kFileHeaderBytes, buffer.get(), bytes)) return "cannot be read";
  const auto width = static_cast<int>(shape.width);
  const auto rows = static_cast<int>(shape.height < 0 ? -shape.height : shape.height);
  if (!StretchDIBits(dc, 0, 0, width, rows, 0, 0, width, rows, buffer.get() + shape.pixelsAt,
                     reinterpret_cast<const BITMAPINFO*>(buffer.get()), DIB_RGB_COLORS, SRCCOPY, bytes))
    return "not drawable";
  return nullptr;
}

// A picture ready to be written: the headers, and the rows from the locked
// pixels, bottom row first, through a row buffer with its padding.
struct SavedPicture {
  const std::uint8_t* head;
  std::uint32_t headBytes;
  const std::uint8_t* pixels;
  std::int64_t pitch, x, y, w, h;
  int bytesPerPixel;
  std::uint8_t* row;
  std::uint32_t paddedRow;
};

bool WritePicture(HANDLE file, const SavedPicture& p) {
  Writer out{file};
  out.Write(p.head, p.headBytes);
  const auto rowBytes = static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.bytesPerPixel);
  for (std::int64_t r = p.y + p.h - 1; r >= p.y && out.ok; --r) {
    const std::uint8_t* in = p.pixels + r * p.pitch + p.x * p.bytesPerPixel;
    if (p.bytesPerPixel == 2) {
      // An uncompressed 16-bit file means 5:5:5: green loses its low bit.
      for (std::int64_t i = 0; i < p.w; ++i) {
        const std::uint32_t v = U16(in + 2 * i);
        Put16(p.row + 2 * i, ((v >> 1) & 0x7FE0) | (v & 0x001F));
      }
    } else {
      std::memcpy(p.row, in, rowBytes);
    }
    out.Write(p.row, p.paddedRow);
  }
  return out.ok;
}

// The file the handle is open on, every link followed; the name as given
// when that cannot be told.
std::string FinalPath(HANDLE file, const char* fileName) {
  char path[4096];
  const DWORD length = GetFinalPathNameByHandleA(file, path, sizeof path, FILE_NAME_NORMALIZED);
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string(fileName);
}

// A new file beside target, in the same folder, under a name of our own
// (target's name, ".~", a number, ".tmp"); its name in *name. The model, if
// any, gives it its permissions. INVALID_HANDLE_VALUE, with the last error
// of the refusal, when the folder takes no new file.
HANDLE CreateBeside(const std::string& target, HANDLE model, std::string* name) {
  static std::uint32_t counter = 0;
  const auto clock = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".~%08x.tmp", static_cast<unsigned>(clock * 2654435761u + ++counter));
    *name = target + suffix;
    HANDLE file = CreateFileA(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, model);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

LPDIRECTDRAWPALETTE CreateDirectDrawPalette(LPDIRECTDRAW7 directDraw, const char* fileName) {
  if (Palette) {
    Palette->Release();
    Palette = nullptr;
  }
  if (!directDraw || !fileName) return nullptr;
  HANDLE file = OpenForReading(fileName);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // The info header is at most 124 bytes; the table follows it (after the
  // masks of a bit-field file), 256 entries of 4 bytes, or of 3 in the
  // OS/2 header's table.
  std::uint8_t header[124] = {};
  std::uint8_t table[256 * 4];
  const std::int64_t size = SizeOf(file);
  bool ok = size >= static_cast<std::int64_t>(kFileHeaderBytes + 12);
  BitmapShape shape;
  if (ok) {
    const auto infoBytes = static_cast<std::uint32_t>(std::min<std::int64_t>(size - kFileHeaderBytes, sizeof header));
    char why[64];
    ok = ReadAt(file, kFileHeaderBytes, header, infoBytes) && !ReadShape(header, infoBytes, &shape, why, false) &&
         shape.tableEntries >= 256;
  }
  const std::uint64_t tableBytes = 256 * shape.entryBytes;
  ok = ok && kFileHeaderBytes + shape.tableAt + tableBytes <= static_cast<std::uint64_t>(size) &&
       ReadAt(file, static_cast<std::uint32_t>(kFileHeaderBytes + shape.tableAt), table,
              static_cast<std::uint32_t>(tableBytes));
  CloseHandle(file);
  if (!ok) return nullptr;
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* e = table + static_cast<std::size_t>(i) * shape.entryBytes;
    PaletteEntries[i].peRed = e[2];
    PaletteEntries[i].peGreen = e[1];
    PaletteEntries[i].peBlue = e[0];
  }
  LPDIRECTDRAWPALETTE palette = nullptr;
  if (directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, PaletteEntries, &palette, nullptr) != DD_OK)
    return nullptr;
  return palette;
}

LPDIRECTDRAWSURFACE7 LoadBitmapSurface(const char* fileName) {
  if (!fileName) return nullptr;
  HANDLE file = OpenForReading(fileName);
  if (file == INVALID_HANDLE_VALUE) {
    RefuseWithLastError(fileName);
    return nullptr;
  }
  const std::int64_t size = SizeOf(file);
  std::uint8_t head[kHeadMax];
  BitmapShape shape;
  char why[64];
  const char* cause = nullptr;
  std::uint32_t bytes = 0;
  std::uint32_t headBytes = 0;
  if (size < 0) {
    cause = "size unknown";
  } else if (size < static_cast<std::int64_t>(kFileHeaderBytes + 12)) {
    cause = "truncated";
  } else if (size > kMaxBytes) {
    cause = "too large";
  } else {
    bytes = static_cast<std::uint32_t>(size - kFileHeaderBytes);
    headBytes = std::min<std::uint32_t>(bytes, kHeadMax);
    if (!ReadAt(file, kFileHeaderBytes, head, headBytes))
      cause = "cannot be read";
    else if (!(cause = ReadShape(head, headBytes, &shape, why, true)) &&
             (shape.pixelsAt > bytes || shape.pixelBytes > bytes - shape.pixelsAt))
      cause = "truncated";
  }
  LPDIRECTDRAWSURFACE7 surface = nullptr;
  if (!cause) {
    surface = CreateSpriteSurface(static_cast<int>(shape.width),
                                  static_cast<int>(shape.height < 0 ? -shape.height : shape.height));
    if (!surface) cause = "no surface of its size";
  }
  if (surface) {
    SetSurfaceColorKey(surface);
    HDC dc = nullptr;
    if (surface->GetDC(&dc) == DD_OK) {
      cause = shape.stride && shape.pixelsAt <= headBytes ? DrawInBands(file, head, shape, dc)
                                                          : DrawWhole(file, bytes, shape, dc);
      surface->ReleaseDC(dc);
      if (cause) {
        surface->Release();
        surface = nullptr;
      }
    }
  }
  CloseHandle(file);
  if (cause) Refuse(fileName, cause);
  return surface;
}

bool SaveBitmapFile(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, LPDIRECTDRAWSURFACE7 surface,
                    const char* fileName) {
  if (!surface || !fileName || !*fileName) return false;
  const int bytesPerPixel = ColorDepth == 8 ? 1 : ColorDepth == 16 ? 2 : ColorDepth == 32 ? 4 : 0;
  if (!bytesPerPixel) return false;
  std::int32_t pitch = 0;
  std::int32_t rows = 0;
  if (!GetSurfaceSize(pitch, rows, surface)) return false;
  DDSURFACEDESC2 desc;
  ZeroSurfaceDesc(desc);
  if (surface->GetSurfaceDesc(&desc) != DD_OK) return false;
  const auto width = static_cast<std::int64_t>(desc.dwWidth);
  // Moved onto the surface, not cut, when it starts left of or above it;
  // then cut at the right and bottom edges. 64-bit sums: no overflow.
  std::int64_t cx = x < 0 ? 0 : x;
  std::int64_t cy = y < 0 ? 0 : y;
  std::int64_t cw = w;
  std::int64_t ch = h;
  if (cx + cw > width) cw = width - cx;
  if (cy + ch > rows) ch = rows - cy;
  if (cw <= 0 || ch <= 0) return false;

  const std::uint32_t rowBytes = static_cast<std::uint32_t>(cw) * bytesPerPixel;
  const std::uint32_t paddedRow = (rowBytes + 3) & ~3u;
  const std::uint32_t imageBytes = paddedRow * static_cast<std::uint32_t>(ch);
  const std::uint32_t tableBytes = bytesPerPixel == 1 ? 1024 : 0;
  const std::uint32_t offBits = 54 + tableBytes;
  std::uint8_t head[54 + 1024] = {};
  head[0] = 'B';
  head[1] = 'M';
  Put32(head + 2, offBits + imageBytes);
  Put32(head + 10, offBits);
  Put32(head + 14, 40);
  Put32(head + 18, static_cast<std::uint32_t>(cw));
  Put32(head + 22, static_cast<std::uint32_t>(ch));
  Put16(head + 26, 1);
  Put16(head + 28, ColorDepth);
  Put32(head + 34, imageBytes);
  for (std::uint32_t i = 0; tableBytes && i < 256; ++i) {
    head[54 + 4 * i] = PaletteEntries[i].peBlue;
    head[55 + 4 * i] = PaletteEntries[i].peGreen;
    head[56 + 4 * i] = PaletteEntries[i].peRed;
    head[57 + 4 * i] = PaletteEntries[i].peFlags;
  }
  std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[paddedRow]());
  if (!row) return false;

  // The pixels are taken first: a surface that cannot be read touches no file.
  const auto* pixels = static_cast<const std::uint8_t*>(LockSurface(surface));
  if (!pixels) return false;
  const SavedPicture picture{head, offBits, pixels, pitch, cx, cy, cw, ch, bytesPerPixel, row.get(), paddedRow};

  // The picture goes where the name leads, through a link to its target. It
  // is written into a new file of our own beside the target (never a name
  // another file may hold, never through a link planted there), which takes
  // the old file's permissions and is renamed over it once complete: every
  // failure leaves the old file whole. Where the folder refuses a new file,
  // an existing file is written in place, as a plain create-and-replace
  // would have written it.
  HANDLE old = CreateFileA(fileName, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool exists = old != INVALID_HANDLE_VALUE;
  const std::string target = exists ? FinalPath(old, fileName) : std::string(fileName);
  std::string temporary;
  HANDLE file = CreateBeside(target, exists ? old : nullptr, &temporary);
  const DWORD refusal = GetLastError();
  bool saved = false;
  if (file != INVALID_HANDLE_VALUE) {
    const bool written = WritePicture(file, picture);
    const bool closed = CloseHandle(file);
    saved = written && closed && MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!saved) DeleteFileA(temporary.c_str());
  } else if (exists && (refusal == ERROR_ACCESS_DENIED || refusal == ERROR_WRITE_PROTECT)) {
    file = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      const bool written = WritePicture(file, picture) && SetEndOfFile(file);
      saved = CloseHandle(file) && written;
    }
  }
  UnlockSurface(surface);
  if (exists) CloseHandle(old);
  return saved;
}
