#pragma once

#include <cerrno>
#include <cstdint>
#include <sys/types.h>
#include <unistd.h>

namespace encoder {

// Reads exactly n bytes at offset; fewer means the file shrank or failed.
inline bool readFully(int fd, uint64_t offset, unsigned char* buf, uint64_t n)
{
    uint64_t got = 0;
    while (got < n) {
        const ssize_t r = pread(fd, buf + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += static_cast<uint64_t>(r);
    }
    return true;
}

// Writes all n bytes, or fails.
inline bool writeFully(int fd, const unsigned char* buf, uint64_t n)
{
    uint64_t put = 0;
    while (put < n) {
        const ssize_t w = write(fd, buf + put, n - put);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        put += static_cast<uint64_t>(w);
    }
    return true;
}

} // namespace encoder
