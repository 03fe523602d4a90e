// Win32 USER, KERNEL and WinMM services as Drelk's system code calls them.
//
// Layer: platform. These are our own declarations, written from what the
// system needs: the SDK names and values stay so the system code reads as it
// was designed, but only the operations it calls exist, each with the
// behaviour it relies on. The real work is done by the backend in use
// (SDL2 for the program, headless for tests); see platform/backend/video.h.
//
// Threading: one thread. Every call here, and every window procedure it runs,
// happens on the thread that entered WinMain.
#pragma once

#include "platform/export.h"

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using SHORT = std::int16_t;
using ATOM = WORD;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using COLORREF = DWORD;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are pointers to distinct incomplete types, as in the SDK, so that a
// window cannot be passed where a device context is wanted.
struct HWND__;
struct HINSTANCE__;
struct HICON__;
struct HCURSOR__;
struct HBRUSH__;
struct HMENU__;
struct HDC__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HBRUSH = HBRUSH__*;
using HMENU = HMENU__*;
using HDC = HDC__*;
// Any GDI object converts to HGDIOBJ, as fonts and brushes do in the SDK.
using HGDIOBJ = void*;
using HANDLE = void*;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct SECURITY_ATTRIBUTES;

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
  return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
inline LPCSTR MAKEINTRESOURCEA(WORD id) {
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// Window styles and show commands.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// GetWindowLongA indices.
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE low words.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// Mouse key flags in wParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Waiting for messages (MsgWaitForMultipleObjects with no handles).
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD QS_ALLINPUT = 0x04FF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Virtual keys. Letters and digits are their ASCII capitals ('A', '0').
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

// Resources: only the arrow cursor exists; icon 101 is built into the layer.
constexpr WORD IDC_ARROW_ID = 32512;
#define IDC_ARROW MAKEINTRESOURCEA(IDC_ARROW_ID)

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;

// Message box.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr int IDOK = 1;

// Files.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
// The one form of path GetFinalPathNameByHandleA gives.
constexpr DWORD FILE_NAME_NORMALIZED = 0x0;

// The calling thread's last error, as the file calls set it on failure.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_BAD_FILE_TYPE = 222;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

// File mappings.
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;

// Windows and the message queue.
DRELK_API ATOM RegisterClassA(const WNDCLASSA* wc);
DRELK_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// Sends WM_ACTIVATE to the window procedure before it returns: with the high
// word 0 for a show command that shows the window, non-zero for a minimising one.
DRELK_API BOOL ShowWindow(HWND window, int showCommand);
DRELK_API BOOL UpdateWindow(HWND window);
// Sends WM_DESTROY before it returns; removes the window's queued messages.
DRELK_API BOOL DestroyWindow(HWND window);
// WM_CLOSE destroys the window; every other message gives 0.
DRELK_API LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Pointer-wide, so that GWL_HINSTANCE gives the instance back whole.
DRELK_API LONG_PTR GetWindowLongA(HWND window, int index);
DRELK_API BOOL IsWindow(HWND window);
// Asks the backend for its events first, so the key state is current, then
// hands out posted messages, then WM_QUIT, then due WM_TIMER messages.
DRELK_API BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits until PeekMessageA has a message to hand out: a posted one, the quit
// message, a due timer, or the desktop's (the backend's events). Returns at
// once while one waits already, taken or looked at or not. The thread
// sleeps meanwhile; a backend that cannot wait returns at once, and so does
// a wait during a replay, whose messages come from the recording (a wait
// reads no clock and takes no event, so it changes nothing a replay sees).
// It may return now and then with nothing to take.
DRELK_API BOOL WaitMessage();
// The same for at most `milliseconds` (INFINITE: no limit): WAIT_OBJECT_0
// when a message is there to take, WAIT_TIMEOUT when the time ran out. No
// handles are waited on: count must be 0 (else WAIT_FAILED); the wake mask
// is taken as QS_ALLINPUT.
DRELK_API DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                          DWORD wakeMask);
DRELK_API BOOL TranslateMessage(const MSG* msg);
DRELK_API LRESULT DispatchMessageA(const MSG* msg);
DRELK_API BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DRELK_API void PostQuitMessage(int exitCode);
DRELK_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, void* timerProc);
DRELK_API BOOL KillTimer(HWND window, UINT_PTR id);
DRELK_API int ShowCursor(BOOL show);
// Bit 0x8000 set while the key is down, for every VK_ code.
DRELK_API SHORT GetAsyncKeyState(int virtualKey);
DRELK_API HICON LoadIconA(HINSTANCE instance, LPCSTR name);
DRELK_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
DRELK_API HGDIOBJ GetStockObject(int object);
// %d %i %u %x %X %c %s %ld %lu with flags, width and precision, as the SDK
// formats them; writes at most 1024 bytes, the terminating zero included.
DRELK_API int wsprintfA(LPSTR buffer, LPCSTR format, ...);
// Shows the text (Windows-1251) and waits until it is dismissed. Returns at
// once, showing nothing, while a WM_QUIT is waiting in the queue. Where the
// backend can show no box, the text goes to stderr in UTF-8.
DRELK_API int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type);

// The last error of a failed call, kept per thread; a call that succeeds
// may leave it as it was. The file calls set it from the system's error.
DRELK_API DWORD GetLastError();
DRELK_API void SetLastError(DWORD error);
// Words for an error code: with FORMAT_MESSAGE_FROM_SYSTEM (and
// FORMAT_MESSAGE_IGNORE_INSERTS) the code's short text, lower case and
// without a full stop ("no such file"), into buffer (size bytes, the zero
// included). The characters written, 0 when the code has no text or the
// buffer is too small.
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
DRELK_API DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                               DWORD size, void* arguments);

// Files, over POSIX. Backslashes in names are folder separators. Access 0
// opens a file, a link's target or a folder for telling about it only.
// CREATE_NEW makes a new file or fails (ERROR_FILE_EXISTS), never through
// a link. templateFile, when it is a handle from CreateFileA, gives a file
// that CREATE_NEW or CREATE_ALWAYS makes its permissions; otherwise a new
// file is readable by all and writable by its owner (less the umask).
DRELK_API HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,
                   DWORD creation, DWORD flags, HANDLE templateFile);
DRELK_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
DRELK_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
// FALSE unless every byte was written.
DRELK_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped);
// The new position (low 32 bits), or INVALID_SET_FILE_POINTER. A position
// before the start of the file is refused.
DRELK_API DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
// Files and file mappings alike.
DRELK_API BOOL CloseHandle(HANDLE object);
// Renames a file. With MOVEFILE_REPLACE_EXISTING an existing target is
// replaced in one step (rename(2)): a reader sees the old file or the new
// one, never a mixture. Without it an existing target is refused.
DRELK_API BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
DRELK_API BOOL DeleteFileA(LPCSTR name);
// Ends the file at the current position.
DRELK_API BOOL SetEndOfFile(HANDLE file);
// The file's absolute path, every link and "." or ".." resolved, into path
// (size bytes, the zero included). The path's length without the zero; 0 on
// failure; the length needed, zero included, when size is too small.
DRELK_API DWORD GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD flags);

// Read-only file mappings. The mapping holds its own copy of the file's bytes,
// taken when it is made: a view stays readable whatever later happens to the
// file (on Linux a shared mapping of a file that another process truncates
// kills the reader on its next touch of a lost page). Only PAGE_READONLY and
// FILE_MAP_READ exist. A size of 0 (both halves) maps the whole file; an empty
// file, or a size beyond the file's end, cannot be mapped. A view stays valid
// after the file and mapping handles are closed, until UnmapViewOfFile.
DRELK_API HANDLE CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES* security, DWORD protect, DWORD sizeHigh,
                          DWORD sizeLow, LPCSTR name);
// Length 0 maps from the offset to the end of the mapping.
DRELK_API LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t length);
DRELK_API BOOL UnmapViewOfFile(LPCVOID address);

// WinMM: milliseconds since the machine started, wrapping at 2^32.
DRELK_API DWORD timeGetTime();
