/*
 * Maps a range of the running module's own file read-only: its path leads to a file handle, then a
 * mapping, then a view, each handle closed once the next step is done with it.
 */
#include "platform/common/own_file.h"

#include <windows.h>

const uint8_t* mapOwnFile(uint64_t offset, uint64_t length, const char*& why) {
    why = nullptr;
    wchar_t path[32768];
    DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    if (n == 0 || n >= sizeof path / sizeof path[0]) return nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    // The offset is tested before it is subtracted, so the difference cannot wrap; the 65536
    // leaves room for the lead-in bytes added to the view's length.
    if (!GetFileSizeEx(file, &size) || length == 0 || offset > uint64_t(size.QuadPart) ||
        length > uint64_t(size.QuadPart) - offset || length > SIZE_MAX - 65536) {
        CloseHandle(file);
        return nullptr;
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (!mapping) return nullptr;
    // A view starts at a multiple of the allocation granularity.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // With a granularity of 65536, offset 70000 gives base 65536: the view is 4464 bytes longer
    // and the result points 4464 bytes into it.
    const uint64_t base = offset - offset % info.dwAllocationGranularity;
    void* at = MapViewOfFile(mapping, FILE_MAP_READ, DWORD(base >> 32), DWORD(base & 0xFFFFFFFFu),
                             SIZE_T(length + (offset - base)));
    CloseHandle(mapping); // the view keeps the mapping alive
    if (!at) return nullptr;
    return static_cast<const uint8_t*>(at) + (offset - base);
}
