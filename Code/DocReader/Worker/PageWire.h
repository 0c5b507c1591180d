#pragma once
// What the reader and its page worker ("docreader-pages") say to each other over two stream
// sockets (a side gone is an error of the call, never a signal). The worker is started with
// its address-space limit in bytes; the reader's first words name the document (a 32-bit
// length and the path's bytes), then
// the reader writes an Ask on the worker's kRequestFd, the worker answers on kAnswerFd with an
// Answer and, when the page was drawn, its width × height 32-bit rows, top-down.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace docreader::wire {

constexpr int kRequestFd = 3;
constexpr int kAnswerFd = 4;

struct Ask {
    int32_t page;
    uint32_t paper;  // COLORREF
    double scale;    // pixels per point
};

struct Answer {
    int32_t drawn;  // 0: the page cannot be drawn at that scale
    int32_t width, height;
};

inline bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool ReadAll(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace docreader::wire
