#include "interpreter/port/regular_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace kestrel {
namespace {

// The C runtime's narrow functions read a path in the game's code page: a
// name with letters outside it (é under a Japanese code page, 日本語 under a
// Western one) cannot be reached, and neither can a path over 260
// characters. Ruby's own File names files in UTF-8, so a path that is valid
// UTF-8 is opened through the wide API, as Ruby would open it.

// The path as UTF-16, in a new buffer the caller frees; null when it is not
// valid UTF-8.
wchar_t* WidePath(const char* path)
{
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0)
        return nullptr;
    wchar_t* wide = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * static_cast<std::size_t>(length)));
    if (wide != nullptr && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, length) != length) {
        std::free(wide);
        wide = nullptr;
    }
    return wide;
}

// The full path, with the prefix that lifts the 260-character limit where it
// is long: \\?\C:\... or \\?\UNC\server\share\... (such a path is taken as
// it is, so it must be full, with backslashes only: GetFullPathNameW gives
// that). A path already given with the prefix is kept as it is. Null when
// there is no room.
wchar_t* OpenablePath(const wchar_t* path)
{
    if (std::wcsncmp(path, L"\\\\?\\", 4) == 0)
        return _wcsdup(path);
    DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0)
        return nullptr;
    constexpr std::size_t kPrefix = 8;  // L"\\?\UNC\" is the longest
    wchar_t* full = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * (needed + kPrefix)));
    if (full == nullptr)
        return nullptr;
    wchar_t* body = full + kPrefix;
    DWORD length = GetFullPathNameW(path, needed, body, nullptr);
    if (length == 0 || length >= needed) {
        std::free(full);
        return nullptr;
    }
    if (length < MAX_PATH)
        return static_cast<wchar_t*>(std::memmove(full, body, sizeof(wchar_t) * (length + 1)));
    const wchar_t* prefix = L"\\\\?\\";
    if (std::wcsncmp(body, L"\\\\", 2) == 0) {
        body += 1;  // \\server\share -> \\?\UNC\server\share: the UNC's first backslash gives way
        prefix = L"\\\\?\\UNC";
    }
    std::size_t prefixLength = std::wcslen(prefix);
    std::wmemmove(full + prefixLength, body, std::wcslen(body) + 1);
    std::wmemcpy(full, prefix, prefixLength);
    return full;
}

std::FILE* OpenWide(const wchar_t* path)
{
    HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // Without backup semantics a directory does not open at all; a pipe or a
    // device opens but is no file on disk.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return nullptr;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_TEXT);
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "r");
    if (file == nullptr)
        _close(descriptor);
    return file;
}

// Not UTF-8: bytes in the game's code page, opened by the C runtime as before.
std::FILE* OpenNarrow(const char* path)
{
    struct _stat64 status;
    if (_stat64(path, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
        return nullptr;
    return std::fopen(path, "r");
}

}  // namespace

std::FILE* OpenRegularFile(const char* path)
{
    wchar_t* wide = WidePath(path);
    if (wide == nullptr)
        return OpenNarrow(path);
    wchar_t* openable = OpenablePath(wide);
    std::free(wide);
    if (openable == nullptr)
        return nullptr;
    std::FILE* file = OpenWide(openable);
    std::free(openable);
    return file;
}

}  // namespace kestrel
