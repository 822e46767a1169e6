// The page's files: held in memory, reached by the machine's file and
// printer services through the POSIX calls they make on any host (open,
// write, fstat, isatty, close), so that a page needs no file system of
// the run-time's. The front end takes what was written from here.
#pragma once

#include <cstddef>
#include <cstdint>

// The folders that exist: the root, "LPT1"'s folder and the reader's files.
// A file can be made in these only.
constexpr const char* kPagePrinterFile = "/print/lpt1";
constexpr const char* kPageFileRoot = "/files";

// The path of the file an open descriptor writes, or null.
const char* pageFilePath(int fd);
// The bytes of the file at path and their count; null when there is none.
const uint8_t* pageFileBytes(const char* path, size_t& size);
// Takes the file at path out of the page (a finished printer job).
void pageFileRemove(const char* path);
