/*
 * Repeats the write from where the last one stopped, so a short write is completed.
 */
#include "platform/common/write_all.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

bool writeAll(int fd, const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            // The result is not looked at: after a signal or an error the next write decides.
            poll(&out, 1, -1);
            continue;
        }
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}
