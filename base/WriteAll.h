// WriteAll: writes a whole buffer to a file descriptor, going on after partial
// writes and interrupted calls. Any thread; false on the first real error (errno
// tells which), with an unknown part of the buffer written.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace keyloft {

inline bool WriteAll(int fd, const void* data, std::size_t length) {
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd, p, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace keyloft
