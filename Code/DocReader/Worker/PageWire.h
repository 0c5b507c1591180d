#pragma once
// What the reader and its page worker ("docreader-pages") say to each other over two stream
// sockets (a side gone is an error of the call, never a signal). The worker is started with
// its address-space limit in bytes; the reader's first words name the document (a 32-bit
// length and the path's bytes), then
// the reader writes an Ask on the worker's kRequestFd, the worker answers on kAnswerFd with an
// Answer and, when the page was drawn, its width × height 32-bit rows, top-down; for a
// recognition, the text's UTF-8 bytes.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace docreader::wire {

constexpr int kRequestFd = 3;
constexpr int kAnswerFd = 4;

enum AskKind : int32_t {
    kDraw = 0,       // the page (or the part) drawn
    kRecognize = 1,  // the text recognised in the page's picture (or the part's)
};

struct Ask {
    int32_t page;
    uint32_t paper;  // COLORREF
    double scale;    // pixels per point
    int32_t kind;    // AskKind
    int32_t reserved;
    // The part of the page in points from its top-left corner; all 0: the whole page.
    double left, top, right, bottom;
};

struct Answer {
    int32_t drawn;  // 0: the page cannot be drawn at that scale (or read)
    int32_t width, height;
    uint32_t textBytes;  // a recognition's text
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
