// The page's files in memory, behind the POSIX calls the DOS file services
// and the printer make. These definitions stand in for the C library's own
// in the page's build, which then links no file system of the run-time's
// (and its script is a third of the size). What they answer is what a
// POSIX host answers for the same cases: a missing file, a file made only
// with O_CREAT, a folder that is no file, the null device, no terminal.
#include "platform/page_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kNullDevice = "/dev/null";
constexpr const char* kFolders[] = {"/", "/print", "/files"};

struct PageFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

// What a descriptor stands for: a file (by its path, since a file taken
// out while open keeps its descriptor writing nowhere), a folder, or the
// null device.
enum class Kind : uint8_t { Closed, File, Folder, Null };
struct Descriptor {
    Kind kind = Kind::Closed;
    bool writes = false, appends = false;
    std::string path;
    size_t at = 0;
};

// Descriptors from 3 up: 0 to 2 are the page's own, never handed out.
constexpr int kFirstDescriptor = 3;
constexpr size_t kDescriptors = 32;

std::vector<PageFile> files;
Descriptor descriptors[kDescriptors];

PageFile* fileAt(const std::string& path) {
    for (PageFile& f : files)
        if (f.path == path) return &f;
    return nullptr;
}

// One of the folders, or a name that stands for a folder whatever comes
// before it ("." and "..").
bool isFolder(const std::string& path) {
    for (const char* folder : kFolders)
        if (path == folder) return true;
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last == "." || last == "..";
}

// The folder a path's file would be in: everything before its last '/'.
bool inFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    return isFolder(slash ? path.substr(0, slash) : std::string("/"));
}

Descriptor* descriptor(int fd) {
    if (fd < kFirstDescriptor || fd >= kFirstDescriptor + int(kDescriptors)) return nullptr;
    Descriptor* d = &descriptors[fd - kFirstDescriptor];
    return d->kind == Kind::Closed ? nullptr : d;
}

int fail(int error) {
    errno = error;
    return -1;
}

int openPath(const char* name, int flags) {
    std::string path = name;
    bool writes = (flags & O_ACCMODE) != O_RDONLY;
    Kind kind = Kind::File;
    if (path == kNullDevice) kind = Kind::Null;
    else if (isFolder(path)) {
        if (writes) return fail(EISDIR);
        kind = Kind::Folder;
    } else {
        PageFile* file = fileAt(path);
        if (file && (flags & O_CREAT) && (flags & O_EXCL)) return fail(EEXIST);
        if (!file) {
            if (!(flags & O_CREAT)) return fail(ENOENT);
            if (!inFolder(path)) return fail(ENOENT);
            files.push_back(PageFile{path, {}});
            file = &files.back();
        }
        if (writes && (flags & O_TRUNC)) file->bytes.clear();
    }
    for (size_t i = 0; i < kDescriptors; i++) {
        if (descriptors[i].kind != Kind::Closed) continue;
        descriptors[i] = Descriptor{kind, writes, (flags & O_APPEND) != 0, path, 0};
        return kFirstDescriptor + int(i);
    }
    return fail(EMFILE);
}

} // namespace

const char* pageFilePath(int fd) {
    Descriptor* d = descriptor(fd);
    return d && d->kind == Kind::File ? d->path.c_str() : nullptr;
}

const uint8_t* pageFileBytes(const char* path, size_t& size) {
    PageFile* file = fileAt(path);
    size = file ? file->bytes.size() : 0;
    return file ? file->bytes.data() : nullptr;
}

void pageFileRemove(const char* path) {
    for (size_t i = 0; i < files.size(); i++) {
        if (files[i].path != path) continue;
        files.erase(files.begin() + long(i));
        return;
    }
}

extern "C" {

int open(const char* path, int flags, ...) { return openPath(path, flags); }

int close(int fd) {
    Descriptor* d = descriptor(fd);
    if (!d) return fail(EBADF);
    *d = Descriptor{};
    return 0;
}

ssize_t write(int fd, const void* bytes, size_t n) {
    Descriptor* d = descriptor(fd);
    if (!d || !d->writes) return fail(EBADF);
    if (d->kind == Kind::Null) return ssize_t(n);
    PageFile* file = fileAt(d->path);
    if (!file) return ssize_t(n); // taken out while open: as a deleted file, it takes the bytes
    std::vector<uint8_t>& to = file->bytes;
    size_t at = d->appends ? to.size() : d->at;
    if (to.size() < at + n) to.resize(at + n);
    std::memcpy(to.data() + at, bytes, n);
    d->at = at + n;
    return ssize_t(n);
}

int fstat(int fd, struct stat* st) {
    Descriptor* d = descriptor(fd);
    if (!d) return fail(EBADF);
    std::memset(st, 0, sizeof *st);
    st->st_mode = d->kind == Kind::Folder ? S_IFDIR | 0777 : d->kind == Kind::Null ? S_IFCHR | 0666 : S_IFREG | 0666;
    if (PageFile* file = d->kind == Kind::File ? fileAt(d->path) : nullptr) st->st_size = off_t(file->bytes.size());
    return 0;
}

int isatty(int fd) {
    errno = descriptor(fd) ? ENOTTY : EBADF;
    return 0;
}

} // extern "C"
